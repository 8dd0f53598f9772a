/*
 * Checks a text input widget together with its inner renderer and the on-screen keyboard. Text
 * enters through the keyboard dispatcher, as real typing would, and passes the length limit and
 * the mask before it is stored. The keyboard opens and closes at once, but attach, detach, insert
 * and delete are only noted and reach the listener on the next frame, so tests type first, run a
 * pass and then compare the digits gathered. The first tests are tables of small cases; the later
 * ones cover line ends at the limit, broken UTF-8, touches, event order and a field removed by its
 * own callback.
 */
#include "ui/TextField.h"

#include "core/IMEDispatcher.h"
#include "platform/linux/ScreenKeyboard.h"
#include "ui/UICCTextField.h"
#include "ui/UiFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// A named check for the table test; the name shows up in the trace when a check fails.
struct TextFieldCase
{
    const char* name;
    std::function<void()> check;
};

// What the field shows: the placeholder, the text or its mask.
std::string fieldShows(ui::TextField* field)
{
    // Naming Label's version bypasses virtual dispatch and gives the string being drawn.
    // getStringValue gives the typed text instead: for a password these differ, as "####" against
    // the real characters.
    return field->getTextFieldRenderer()->Label::getString();
}

// The whole string goes out as one insert, which matters for the limit and for line ends. It
// reaches whichever field is attached to the keyboard.
void typeText(const std::string& text)
{
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
}

void typeDelete()
{
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

// Text fields on stage in a 640 x 960 view; each test starts with the keyboard closed.
class TextFieldTest : public UiViewTest
{
protected:
    // Each field gives up the keyboard before its reference is released, so that the next test
    // finds it closed. The base tears the stage down last.
    void TearDown() override
    {
        for (ui::TextField* field : fields)
        {
            field->didNotSelectSelf();
            field->release();
        }
        fields.clear();
        UiViewTest::TearDown();
    }

    // A field of 200 x 40 with its bottom-left corner at (100, 100), shown, attached to the keyboard
    // and with its events recorded as digits.
    ui::TextField* shownField(bool attach = true)
    {
        ui::TextField* field = ui::TextField::create();
        // Matches the release in TearDown and keeps the pointer valid after a test takes the field
        // off its parent.
        field->retain();
        fields.push_back(field);
        // Must be off before the size is set, so that the field keeps 200 x 40 rather than the
        // size of its text.
        field->ignoreContentAdaptWithSize(false);
        field->setContentSize(Size(200, 40));
        field->setAnchorPoint(Vec2::ZERO);
        field->setPosition(Vec2(100, 100));
        // The digits are 0 for attach, 1 for detach, 2 for insert and 3 for delete.
        field->addEventListener([this](Ref*, ui::TextField::EventType type)
                                { events += std::to_string(static_cast<int>(type)); });
        show(field);
        if (attach)
        {
            // The pass delivers the attach event and the clear drops it, so a test that asked for
            // an attached field starts with no events.
            field->attachWithIME();
            pass();
            events.clear();
        }
        return field;
    }

    // The cases share one fixture: fields of earlier cases are held until TearDown, and an ASSERT
    // that fails ends its own case but not the loop.
    static void runCases(const std::vector<TextFieldCase>& cases)
    {
        for (const TextFieldCase& entry : cases)
        {
            SCOPED_TRACE(entry.name);
            entry.check();
        }
    }

    // Holds one reference for each entry, given back in TearDown.
    std::vector<ui::TextField*> fields;
    // The events of all fields from shownField in order of delivery; tests clear it to leave out
    // their own preparation.
    std::string events;
};

TEST_F(TextFieldTest, EdgeCases)
{
    runCases({
        {"a fresh field shows its placeholder in Thonburi at 20 with the mask *",
         [this]
         {
             ui::TextField* field = shownField(false);
             EXPECT_EQ(fieldShows(field), "input words here");
             EXPECT_EQ(field->getPlaceHolder(), "input words here");
             EXPECT_EQ(field->getFontName(), "Thonburi");
             EXPECT_EQ(field->getFontSize(), 20);
             EXPECT_EQ(field->getTextFieldRenderer()->getPasswordStyleText(), "*");
             EXPECT_EQ(field->getDescription(), "TextField");
             // Nothing has been typed, so the 16 is the length of the placeholder "input words
             // here".
             EXPECT_EQ(field->getStringLength(), 16);
         }},
        {"with max length 5 and three typed, four more typed at once insert their first two",
         [this]
         {
             ui::TextField* field = shownField();
             field->setMaxLengthEnabled(true);
             field->setMaxLength(5);
             typeText("abc");
             // Three of five places are taken, so "de" goes in and "fg" is dropped; the insert is
             // not refused as a whole.
             typeText("defg");
             EXPECT_EQ(field->getStringValue(), "abcde");
         }},
        {"at max length typing inserts nothing and reports nothing; in password mode the mask is redrawn",
         [this]
         {
             ui::TextField* field = shownField();
             field->setMaxLengthEnabled(true);
             field->setMaxLength(5);
             field->setPasswordEnabled(true);
             typeText("abcde");
             pass();
             events.clear();
             // Puts a wrong string into the label behind the field's back. Seeing five stars
             // afterwards proves that the refused insert redrew the mask.
             field->getTextFieldRenderer()->Label::setString("x");
             typeText("f");
             pass();
             EXPECT_EQ(field->getStringValue(), "abcde");
             EXPECT_EQ(fieldShows(field), "*****");
             EXPECT_EQ(events, "");
         }},
        {"max length 2 keeps two 3-byte characters of three typed at once",
         [this]
         {
             ui::TextField* field = shownField();
             field->setMaxLengthEnabled(true);
             field->setMaxLength(2);
             // The literal is split because a hex escape would otherwise swallow the letter "a" as
             // one more digit. The limit counts characters, so two of them keep six bytes.
             typeText("\xE4\xB8\xAD\xE6\x96\x87" "a");
             EXPECT_EQ(field->getStringValue(), "\xE4\xB8\xAD\xE6\x96\x87");
         }},
        {"a smaller max length cuts the text at once",
         [this]
         {
             ui::TextField* field = shownField();
             field->setMaxLengthEnabled(true);
             field->setMaxLength(10);
             typeText("abcdef");
             // The cut happens in the setter, with no further typing and no pass.
             field->setMaxLength(3);
             EXPECT_EQ(field->getStringValue(), "abc");
         }},
        {"setText counts only the new text against the limit",
         [this]
         {
             ui::TextField* field = shownField();
             field->setMaxLengthEnabled(true);
             field->setMaxLength(5);
             typeText("abc");
             // Added to "abc" this would make seven characters and be cut at five; as a
             // replacement its four fit.
             field->setText("wxyz");
             EXPECT_EQ(field->getStringValue(), "wxyz");
         }},
        {"a password shows one mask character per typed character",
         [this]
         {
             ui::TextField* field = shownField();
             field->setPasswordEnabled(true);
             field->setPasswordStyleText("#");
             // Five bytes but four characters, as the two bytes C3 A9 form one; the mask must
             // count characters.
             typeText("ab\xC3\xA9" "d");
             EXPECT_EQ(fieldShows(field), "####");
             EXPECT_EQ(field->getStringValue(), "ab\xC3\xA9" "d");
         }},
        {"a refused mask stays out of the field but is kept by the widget",
         [this]
         {
             ui::TextField* field = shownField();
             field->setPasswordEnabled(true);
             // Refused are two characters, a space, a character of more than one byte, and no
             // character at all.
             for (const char* refused : {"ab", " ", "\xC3\xA9", ""})
             {
                 field->setPasswordStyleText(refused);
                 EXPECT_EQ(field->getTextFieldRenderer()->getPasswordStyleText(), "*");
                 // The widget's getter returns what was last asked for, so it can differ from the
                 // mask in use.
                 EXPECT_STREQ(field->getPasswordStyleText(), refused);
             }
         }},
        {"a line feed inserts nothing and detaches the keyboard, reported on the next frame",
         [this]
         {
             ui::TextField* field = shownField();
             typeText("\n");
             // The keyboard has already closed, yet the listener hears of it only after the pass.
             EXPECT_EQ(events, "");
             EXPECT_FALSE(platform::ScreenKeyboard::isShown());
             pass();
             EXPECT_EQ(events, "1");
             EXPECT_EQ(field->getStringValue(), "");
         }},
        {"a carriage return and line feed end the input as a line feed does and take no room at max length",
         [this]
         {
             ui::TextField* field = shownField();
             field->setMaxLengthEnabled(true);
             field->setMaxLength(3);
             typeText("a");
             // There is room for two more characters. "bc" fills it, the line end still counts,
             // and the "d" after it is dropped.
             typeText("bc\r\nd");
             EXPECT_EQ(field->getStringValue(), "abc");
             EXPECT_FALSE(platform::ScreenKeyboard::isShown());
             pass();
             EXPECT_EQ(events, "12") << "detached and inserted, in the order of one frame";
         }},
        {"the field's own entering only makes it its delegate, while its leaving runs the node's",
         [this]
         {
             // Not attached, as the case is about entering and leaving the stage.
             ui::TextField* field = shownField(false);
             ui::UICCTextField* renderer = field->getTextFieldRenderer();
             EXPECT_TRUE(field->isRunning());
             // The field runs while its renderer does not, because the renderer's entering does
             // not go on to the node's. Code that relies on the renderer running would not work
             // here.
             EXPECT_FALSE(renderer->isRunning());
             EXPECT_EQ(renderer->getDelegate(), static_cast<TextFieldDelegate*>(renderer));
             field->removeFromParent();
             EXPECT_FALSE(renderer->isRunning());
         }},
        {"a clone has the model's text and placeholder",
         [this]
         {
             ui::TextField* field = shownField();
             field->setPlaceHolder("your name");
             field->setText("Ann");
             auto* copy = static_cast<ui::TextField*>(field->clone());
             EXPECT_EQ(copy->getStringValue(), "Ann");
             EXPECT_EQ(copy->getPlaceHolder(), "your name");
         }},
        {"a negative max length counts as 0",
         [this]
         {
             ui::TextField* field = shownField();
             field->setMaxLengthEnabled(true);
             field->setMaxLength(-4);
             // The getter gives the corrected 0, not the -4 that was passed.
             EXPECT_EQ(field->getMaxLength(), 0);
             typeText("abc");
             // A limit of 0 lets nothing in by either way, typing or setText.
             field->setText("abc");
             EXPECT_EQ(field->getStringValue(), "");
         }},
        {"area sizes and the fitting step's sizes become whole points after clamping",
         [this]
         {
             ui::TextField* field = shownField(false);
             ui::UICCTextField* renderer = field->getTextFieldRenderer();
             // NaN and negative sizes are clamped to 0 first, since converting them straight to an
             // unsigned integer is undefined.
             field->setTextAreaSize(Size(std::numeric_limits<float>::quiet_NaN(), -8.0f));
             EXPECT_EQ(renderer->getDimensions(), Size::ZERO);
             // 120.9 is cut to 120, and 1e20 stops at the largest 32-bit unsigned value, here
             // compared as a float.
             field->setTextAreaSize(Size(120.9f, 1e20f));
             EXPECT_EQ(renderer->getDimensions(),
                       Size(120.0f, static_cast<float>(std::numeric_limits<uint32_t>::max())));
             field->setContentSize(Size(std::numeric_limits<float>::quiet_NaN(), 30.5f));
             // The fitting step runs during the pass. 30.5 becomes 30, the NaN width becomes 0,
             // and the scale stays 1 instead of turning into NaN.
             pass();
             EXPECT_EQ(renderer->getDimensions(), Size(0.0f, 30.0f));
             EXPECT_FLOAT_EQ(renderer->getScaleX(), 1.0f);
         }},
    });
}

// One keyboard insert (or a few, one after another) into a field with max length 3 that already
// holds `before`: what is kept, and whether the line end still closes the keyboard.
struct LimitInsertCase
{
    const char* name;
    const char* before;
    // Each entry is a separate insert, so a carriage return and its line feed can be sent together
    // or apart.
    std::vector<std::string> inserts;
    // Also makes the test compare the drawn mask with the length of the kept text.
    bool password;
    // What getStringValue gives after the last insert. A lone carriage return that fitted is part
    // of it.
    std::string text;
    // The keyboard is closed and the detach event (1) comes on the next frame.
    bool closes;
    // The events of that frame after the inserts.
    std::string events;
};

// Worked out by hand: the limit counts only what comes before the line end, and a line end with
// no room left for anything before it still ends the input. A carriage return sent alone is a
// character like any other; only one right before its line feed in the same insert is part of it.
const std::vector<LimitInsertCase> kLimitInserts = {
    {"at the limit, a character and a line feed", "abc", {"d\n"}, false, "abc", true, "1"},
    {"at the limit, a carriage return and line feed", "abc", {"\r\n"}, false, "abc", true, "1"},
    {"at the limit, two characters and a CR LF", "abc", {"de\r\n"}, false, "abc", true, "1"},
    {"at the limit, text after the line end", "abc", {"de\r\nf"}, false, "abc", true, "1"},
    {"at the limit, a line feed alone", "abc", {"\n"}, false, "abc", true, "1"},
    {"at the limit, a character alone", "abc", {"d"}, false, "abc", false, ""},
    {"at the limit, a CR, then its LF in a second insert", "abc", {"\r", "\n"}, false, "abc", true, "1"},
    {"at the limit in password mode, a character and a line feed", "abc", {"d\n"}, true, "abc", true, "1"},
    {"one under, a character and a line feed", "ab", {"d\n"}, false, "abd", true, "12"},
    {"one under, two characters and a CR LF", "ab", {"de\r\n"}, false, "abd", true, "12"},
    {"one under, a carriage return and line feed", "ab", {"\r\n"}, false, "ab", true, "1"},
    {"one under, a line feed alone", "ab", {"\n"}, false, "ab", true, "1"},
    {"one under, two characters", "ab", {"de"}, false, "abd", false, "2"},
    {"one under, a CR, then its LF in a second insert", "ab", {"\r", "\n"}, false, "ab\r", true, "12"},
    {"two under, three characters and a line feed", "a", {"bcd\n"}, false, "abc", true, "12"},
    {"two under, a line end within the room", "a", {"b\r\nc"}, false, "ab", true, "12"},
};

// Take "ab" with "de\r\n": there is one place left, so "d" is kept and "e" dropped. The line end
// is still seen, which closes the keyboard and gives detach and insert, "12". From "abc" nothing
// is inserted, so only "1" comes.
TEST_F(TextFieldTest, ALineEndAtOrNearTheLengthLimitStillClosesTheKeyboard)
{
    for (const LimitInsertCase& c : kLimitInserts)
    {
        SCOPED_TRACE(c.name);
        ui::TextField* field = shownField();
        field->setMaxLengthEnabled(true);
        field->setMaxLength(3);
        field->setPasswordEnabled(c.password);
        // Typed with the limit already on; no starting text is longer than three characters, so it
        // goes in whole.
        typeText(c.before);
        pass();
        // Drops the insert event of the starting text, leaving the events of the case itself.
        events.clear();
        // Without an open keyboard the check for closing below would prove nothing.
        ASSERT_TRUE(platform::ScreenKeyboard::isShown());
        for (const std::string& insert : c.inserts)
            typeText(insert);
        EXPECT_EQ(field->getStringValue(), c.text);
        EXPECT_EQ(platform::ScreenKeyboard::isShown(), !c.closes);
        if (c.password)
        {
            // The expected texts are plain ASCII here, so their size in bytes is also the number
            // of stars.
            EXPECT_EQ(fieldShows(field), std::string(c.text.size(), '*'));
        }
        pass();
        EXPECT_EQ(events, c.events);
        // Some cases leave the keyboard open. It is closed here and the detach event thrown away,
        // so that the next case starts afresh.
        field->didNotSelectSelf();
        pass();
        events.clear();
    }
}

// The length limit and the mask read only the bytes they are given, whatever the UTF-8: a limit
// that falls among continuation bytes, or text that ends inside a character, cuts within the bytes.
TEST_F(TextFieldTest, TheLimitAndTheMaskStayInsideTheGivenBytes)
{
    ui::TextField* field = shownField();
    field->setMaxLengthEnabled(true);
    field->setMaxLength(3);
    field->setPasswordEnabled(true);
    // Longer than what is passed on, so reading past the given length would pick up the next
    // continuation byte and show in the result. The literals are split so that no letter joins a
    // hex escape.
    const std::string buffer = "\x80\x80" "a\xE4\xB8" "bcdef";
    // Only the first four bytes are the typed text: two stray continuation bytes, 'a' and a lead byte.
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(buffer.data(), 4);
    EXPECT_EQ(field->getStringValue(), std::string("\x80\x80" "a\xE4", 4));
    // Continuation bytes do not count as characters, so only "a" and the lead byte E4 do: two
    // stars for four bytes.
    EXPECT_EQ(fieldShows(field), "**");
    typeText("\xB8\xB8\xB8" "xyz");
    // The three continuation bytes belong to the character begun by E4 and take no room. One place
    // is left, which "x" fills, making eight bytes and three characters.
    EXPECT_EQ(field->getStringValue(), std::string("\x80\x80" "a\xE4\xB8\xB8\xB8" "x", 8));
    EXPECT_EQ(fieldShows(field), "***");
    // A limit beyond the text gives its whole length, and a negative one gives 0.
    EXPECT_EQ(ui::UICCTextField::prefixLength("ab", 2, 5), 2u);
    EXPECT_EQ(ui::UICCTextField::prefixLength("abc", 3, -1), 0u);
}

TEST_F(TextFieldTest, ATouchOpensTheKeyboardAndTheAttachEventFollowsOnTheNextFrame)
{
    ui::TextField* field = shownField(false);
    ASSERT_FALSE(platform::ScreenKeyboard::isShown());
    // The field covers x 100 to 300 and y 100 to 140, so (20, 20) misses it and (150, 120) hits
    // it.
    touchBegin(20, 20);
    EXPECT_FALSE(platform::ScreenKeyboard::isShown());
    touchEnd(20, 20);
    touchBegin(150, 120);
    // The keyboard opens at the begin of the touch, before the release.
    EXPECT_TRUE(platform::ScreenKeyboard::isShown());
    EXPECT_EQ(events, "");
    touchEnd(150, 120);
    pass();
    EXPECT_EQ(events, "0");
    // The renderer's attach flag is down again after the frame that reported it, so the event is
    // not sent twice.
    EXPECT_TRUE(field->getTextFieldRenderer()->getAttachWithIME() == false);
}

// The actions happen as attach, insert, delete, detach, yet arrive as 0123: within a frame the
// order is fixed and does not follow the typing.
TEST_F(TextFieldTest, EventsOfOneFrameArriveInTheOrderAttachDetachInsertDelete)
{
    ui::TextField* field = shownField(false);
    field->attachWithIME();
    typeText("ab");
    typeDelete();
    typeText("\n");
    EXPECT_EQ(events, "");
    pass();
    EXPECT_EQ(events, "0123");
    EXPECT_EQ(field->getStringValue(), "a");
    // A second frame adds nothing, so each event was used up when it was delivered.
    pass();
    EXPECT_EQ(events, "0123");
}

TEST_F(TextFieldTest, AFieldRemovedByItsCallbackLivesUntilTheUpdateReturns)
{
    // Made by hand because shownField keeps a reference of its own, which would hide a field that
    // dies too early.
    ui::TextField* field = ui::TextField::create();
    int calls = 0;
    field->addEventListener(
        [&calls](Ref* sender, ui::TextField::EventType)
        {
            ++calls;
            // Runs for each of the three events; from the second on the field no longer has a
            // parent.
            static_cast<ui::TextField*>(sender)->removeFromParent();
        });
    show(field);
    field->attachWithIME();
    typeText("a");
    field->didNotSelectSelf();
    // The first event removes the field, its last owner; the others of the frame still come.
    pass();
    // Attach, detach and insert make three. Only the counter is read here, since the field may be
    // gone once the pass returns.
    EXPECT_EQ(calls, 3);
}

} // namespace
} // namespace tesmo::test
