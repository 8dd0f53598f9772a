/*
 * Checks the editing rules of a text field. Offsets count UTF-8 bytes but settle on character
 * starts, backspace removes whole characters, and a composition is displayed without being text
 * until it is committed. The first test covers the free functions that count characters and find
 * their boundaries; the others drive fields directly. Delegates write into one log owned by the
 * fixture, so the order of calls can be compared even across two fields. Which field is active is
 * kept in a registry shared by the whole process.
 */
#include "platform/linux/EditBoxTextField.h"

#include "platform/EditBoxTextFieldRegistry.h"
#include "platform/linux/EditBoxTextFieldDelegate.h"
#include "platform/linux/EditableText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Records what a field asks and tells, under a name; refuses changes past `limit` UTF-16 units.
class FieldEventLog : public EditBoxTextFieldDelegate
{
public:
    // The log is held by reference: it has to outlive this object, and several delegates can write
    // to the same one.
    FieldEventLog(std::vector<std::string>& log, std::string name) : _log(log), _name(std::move(name)) {}

    bool textFieldShouldBeginEditing(EditBoxTextField*) override
    {
        _log.push_back(_name + " began");
        return true;
    }
    bool textFieldShouldEndEditing(EditBoxTextField*) override
    {
        _log.push_back(_name + " ended");
        return true;
    }
    bool textFieldShouldReturn(EditBoxTextField* field) override
    {
        _log.push_back(_name + " return");
        // Resigning inside the callback ends the editing at once, so "ended" follows directly
        // after "return" in the log.
        field->resignFirstResponder();
        return false;
    }
    bool textFieldShouldChangeCharacters(EditBoxTextField* field, std::size_t, std::size_t length,
                                         const std::string& replacement) override
    {
        // Size after the change in UTF-16 units: the present text, less the replaced range, plus
        // the replacement. Text that fills the limit exactly is allowed.
        return limit < 0 ||
               platform::utf16Length(field->getText()) - length + platform::utf16Length(replacement) <=
                   static_cast<std::size_t>(limit);
    }
    void textFieldTextChanged(EditBoxTextField* field) override
    {
        _log.push_back(_name + " changed " + field->getText());
    }

    // Negative means no limit.
    int limit = -1;

private:
    std::vector<std::string>& _log;
    std::string _name;
};

class EditBoxTextFieldTest : public ::testing::Test
{
protected:
    // The registry outlives the test, so no active field may carry over into the next one.
    void TearDown() override { EditBoxTextFieldRegistry::setActiveField(nullptr); }

    std::vector<std::string> log;
};

TEST(EditableText, CharactersNeverSplitASequenceAndIllFormedBytesStandAlone)
{
    struct Case
    {
        std::string text;
        std::size_t characters;
        std::size_t utf16;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {"\xC3\xA9", 1, 1},             // é
        {"\xF0\x9F\x98\x80", 1, 2},     // 😀, a surrogate pair
        {"\xE4\xBD", 2, 2},             // a cut sequence: two bytes of their own
        {"\xFF\x80z", 3, 3},            // bytes that start nothing
        {std::string("a\0b", 3), 3, 3}, // a zero byte is a character
        {"\xEF\xBF\xBD", 1, 1},         // U+FFFD written out is one character
        {"\xED\xA0\x80", 3, 3},         // an encoded surrogate is ill-formed
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.characters, platform::characterCount(c.text)) << c.text;
        EXPECT_EQ(c.utf16, platform::utf16Length(c.text)) << c.text;
        // Offsets run to two past the end, where the boundary must still stay within the text. At
        // boundary 0 the previous start can only be 0 again.
        for (std::size_t offset = 0; offset <= c.text.size() + 2; ++offset)
        {
            const std::size_t boundary = platform::characterBoundaryAtOrBefore(c.text, offset);
            EXPECT_LE(boundary, c.text.size());
            EXPECT_LE(platform::previousCharacterStart(c.text, boundary), boundary);
        }
    }
}

TEST_F(EditBoxTextFieldTest, BackspaceDeletesWholeCharactersAndStopsAtTheStart)
{
    EditBoxTextField field;
    field.setText("a\xC3\xA9\xF0\x9F\x98\x80\xE4\xBD");
    // The cut sequence at the end goes one byte at a time, then the four-byte and the two-byte
    // character each go whole. The fifth deletion empties the field and the sixth finds nothing to
    // delete.
    const std::vector<std::string> expected = {
        "a\xC3\xA9\xF0\x9F\x98\x80\xE4", "a\xC3\xA9\xF0\x9F\x98\x80", "a\xC3\xA9", "a", "", ""};
    for (const std::string& text : expected)
    {
        field.deleteBackward();
        EXPECT_EQ(text, field.getText());
    }
}

TEST_F(EditBoxTextFieldTest, BytesJoinedByAnEditLeaveTheCaretOnACharacterStart)
{
    EditBoxTextField field;
    field.setText("\xE4\xBD\xFF\x80z");
    // Offset 3 is just behind the 0xFF.
    field.setSelection(3, 0);
    field.deleteBackward(); // the lone 0xFF goes: E4 BD 80 is one character now
    EXPECT_EQ("\xE4\xBD\x80z", field.getText());
    // The deletion leaves the caret at offset 2, which is now inside the joined character, so it
    // moves back to that character's start.
    EXPECT_EQ(0u, field.getSelectionStart());
    field.setText("\x80z");
    field.setSelection(0, 0);
    field.insertText(
        "\xE4\xBD"); // typed before the 0x80: E4 BD 80 is one character, the caret goes before it
    EXPECT_EQ("\xE4\xBD\x80z", field.getText());
    EXPECT_EQ(0u, field.getSelectionStart());
    // 10 is past the four bytes of text and is cut to the end. The first deletion takes "z", the
    // second all three joined bytes.
    field.setSelection(10, 0);
    field.deleteBackward();
    field.deleteBackward();
    EXPECT_EQ("", field.getText()) << "the joined character goes whole";
}

TEST_F(EditBoxTextFieldTest, InsertionsReplaceTheSelectionWhichNeverSplitsACharacter)
{
    EditBoxTextField field;
    field.setText("x\xC3\xA9y");
    field.setSelection(2, 1); // inside "é": the selection starts at it and is empty
    EXPECT_EQ(1u, field.getSelectionStart());
    EXPECT_EQ(0u, field.getSelectionLength());
    // Offsets 1 and 2 are the two bytes of "é", so the whole character is selected and replaced.
    field.setSelection(1, 2);
    field.insertText("E");
    EXPECT_EQ("xEy", field.getText());
    field.setSelection(0, 100);
    field.deleteBackward();
    EXPECT_EQ("", field.getText());
    // Start and length both lie outside the empty text; they are cut to it and the insertion still
    // works.
    field.setSelection(50, 50);
    field.insertText("z");
    EXPECT_EQ("z", field.getText());
}

TEST_F(EditBoxTextFieldTest, ACompositionShowsAtTheCaretButIsTextOnlyWhenCommitted)
{
    EditBoxTextField field;
    FieldEventLog events(log, "f");
    field.setDelegate(&events);
    field.setText("ab");
    field.setSelection(1, 0);
    field.setMarkedText("ni");
    EXPECT_EQ("ab", field.getText());
    EXPECT_EQ("anib", field.getDisplayedText());
    // One byte before the caret plus the two bytes of the composition.
    EXPECT_EQ(3u, field.getDisplayedCaret());
    // Neither setText nor setMarkedText is reported as a change; the committed edits below are.
    EXPECT_TRUE(log.empty());
    field.insertText("\xE4\xBD\xA0"); // the commit replaces the composition
    // The literal is split because a hex escape takes in every hex digit that follows: "\xA0b"
    // would be read as one escape. An "x" after the escape, as further down, needs no split.
    EXPECT_EQ("a\xE4\xBD\xA0"
              "b",
              field.getText());
    EXPECT_EQ("", field.getMarkedText());
    field.setMarkedText("x");
    // Unmarking keeps the composition as text rather than dropping it.
    field.unmarkText();
    EXPECT_EQ("a\xE4\xBD\xA0xb", field.getText());
    EXPECT_EQ((std::vector<std::string>{"f changed a\xE4\xBD\xA0"
                                        "b",
                                        "f changed a\xE4\xBD\xA0xb"}),
              log);
}

TEST_F(EditBoxTextFieldTest, ARefusedChangeLeavesTheText)
{
    EditBoxTextField field;
    FieldEventLog events(log, "f");
    events.limit = 5;
    field.setDelegate(&events);
    // Five units fill the limit, so one more makes 5 - 0 + 1 = 6 and is refused.
    field.setText("abcde");
    field.insertText("f");
    EXPECT_EQ("abcde", field.getText());
    field.setSelection(4, 1);
    field.insertText("\xF0\x9F\x98\x80"); // two units for one: six
    EXPECT_EQ("abcde", field.getText());
    // One unit for the selected one: 5 - 1 + 1 = 5, which fits.
    field.insertText("E");
    EXPECT_EQ("abcdE", field.getText());
}

TEST_F(EditBoxTextFieldTest, AFieldTakingOverEndsThePreviousOneFirst)
{
    EditBoxTextField first;
    EditBoxTextField second;
    FieldEventLog firstEvents(log, "first");
    FieldEventLog secondEvents(log, "second");
    first.setDelegate(&firstEvents);
    second.setDelegate(&secondEvents);
    EXPECT_TRUE(first.becomeFirstResponder());
    EXPECT_TRUE(first.becomeFirstResponder()); // the active field does nothing
    EXPECT_TRUE(second.becomeFirstResponder());
    // Three calls, three entries: the repeated one adds nothing, and the first field ends before
    // the second begins.
    EXPECT_EQ((std::vector<std::string>{"first began", "first ended", "second began"}), log);
    EXPECT_EQ(&second, EditBoxTextFieldRegistry::findActiveField());
    EXPECT_FALSE(first.isFirstResponder());

    // An inserted line break acts as the return key: the delegate is asked and resigns, which
    // leaves no active field.
    second.insertText("\n");
    EXPECT_EQ(nullptr, EditBoxTextFieldRegistry::findActiveField());
    EXPECT_EQ("second ended", log.back());
    EXPECT_EQ("second return", log[log.size() - 2]);
}

TEST_F(EditBoxTextFieldTest, ADestroyedFieldLeavesTheRegistryQuietly)
{
    // Declared outside the block so that the delegate is still alive when the field is destroyed
    // and could record a call.
    FieldEventLog events(log, "f");
    {
        EditBoxTextField field;
        field.setDelegate(&events);
        field.becomeFirstResponder();
        // Drops the "began" entry, so anything found later comes from the destruction.
        log.clear();
    }
    EXPECT_EQ(nullptr, EditBoxTextFieldRegistry::findActiveField());
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace tesmo::test
