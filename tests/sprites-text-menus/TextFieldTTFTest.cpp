/*
 * Checks a text field that takes its typed bytes through the shared input dispatcher. A test
 * usually attaches a field, sends text to the dispatcher, and compares the text the field stores
 * with the text its label draws, since a placeholder or bullets make the two differ. The fixture
 * keeps a reference to each field it hands out and detaches and releases them all in teardown. The
 * second fixture starts one step earlier, at the SDL event queue, where input has to pass through
 * the event pump and a frame before the field changes.
 */
#include "sprites-text-menus/TextFieldTTF.h"

#include "LabelFixtures.h"
#include "core/AutoreleasePool.h"
#include "core/IMEDispatcher.h"
#include "core/PoolManager.h"
#include "platform/ios/CCEAGLView.h"
#include "platform/ios/GLView.h"
#include "platform/linux/EventPump.h"
#include "platform/linux/RunLoop.h"
#include "support/ViewEventPump.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{

namespace
{

// Refuses what it is told to, and remembers the insertions it was asked about.
class VetoingFieldDelegate : public TextFieldDelegate
{
public:
    // Returning true makes the field drop the insertion. The text is copied by its length, so zero
    // bytes inside it survive.
    bool onTextFieldInsertText(TextFieldTTF*, const char* text, size_t length) override
    {
        asked.emplace_back(text, length);
        return refuseInsertion;
    }
    bool onTextFieldDeleteBackward(TextFieldTTF*, const char* text, size_t length) override
    {
        // Recorded before the answer is given, so a refused deletion is listed too.
        deleted.emplace_back(text, length);
        return refuseDeletion;
    }

    bool refuseInsertion = false;
    bool refuseDeletion = false;
    std::vector<std::string> asked;
    std::vector<std::string> deleted;
};

std::string shownText(TextFieldTTF* field)
{
    // The qualified call takes the label's own string, which is the placeholder or the bullets
    // while those are drawn; field->getString() gives the typed text.
    return field->Label::getString();
}

void typeInto(TextFieldTTF* field, const std::string& text)
{
    // The text goes to whichever delegate is attached, not to the field passed in, so a detached
    // field receives nothing.
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
    (void)field;
}

} // namespace

class TextFieldTTFTest : public LabelTest
{
protected:
    void TearDown() override
    {
        for (TextFieldTTF* field : fields)
        {
            // Detached while it is certainly alive; the release then pairs with the retain in
            // attachedField.
            field->detachWithIME();
            field->release();
        }
        LabelTest::TearDown();
    }

    TextFieldTTF* attachedField(const std::string& placeholder = "name")
    {
        TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder(placeholder, "DejaVu Sans", 40);
        // The factory leaves its reference to the autorelease pool, so the test needs one of its
        // own until teardown.
        field->retain();
        fields.push_back(field);
        EXPECT_TRUE(field->attachWithIME());
        return field;
    }

    // The brightest red channel and whether its pixel is grey, over the field's area.
    std::array<int, 3> brightest(TextFieldTTF* field)
    {
        field->setAnchorPoint(Vec2::ZERO);
        const std::vector<std::uint8_t> rgba = drawAndRead(field, 0, 0, 300, 80);
        std::array<int, 3> best{0, 0, 0};
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        {
            // Green and blue come from the same pixel as the red, so callers can compare the three
            // for greyness. If nothing is drawn, all three stay 0.
            if (rgba[i] > best[0])
                best = {rgba[i], rgba[i + 1], rgba[i + 2]};
        }
        return best;
    }

    std::vector<TextFieldTTF*> fields;
};

TEST_F(TextFieldTTFTest, ThePlaceholderShowsGreyUntilTextIsTypedAndAgainWhenItIsDeleted)
{
    TextFieldTTF* field = attachedField("MMM");
    std::array<int, 3> pixel = brightest(field);
    EXPECT_NEAR(pixel[0], 127, 3);
    EXPECT_EQ(pixel[0], pixel[1]);
    EXPECT_EQ(pixel[0], pixel[2]);
    EXPECT_EQ(field->getString(), "");

    typeInto(field, "a");
    EXPECT_EQ(field->getString(), "a");
    EXPECT_EQ(field->getCharCount(), 1);
    pixel = brightest(field);
    EXPECT_GE(pixel[0], 250) << "typed text is white";

    field->deleteBackward();
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(shownText(field), "MMM");
    EXPECT_EQ(field->getCharCount(), 0);
    EXPECT_NEAR(brightest(field)[0], 127, 3);
}

// A carriage return before the line feed belongs to the line end; alone it is typed text.
TEST_F(TextFieldTTFTest, ALineFeedEndsTheInputAndDetachesTheField)
{
    // The text is cut at the first line feed, and at most one carriage return goes with it:
    // "ab\r\r\n" keeps "ab\r", while the lone one in "a\rb\r\ncd" stays inside the text.
    const std::pair<std::string, std::string> cases[] = {
        {"ab\ncd", "ab"}, {"ab\r\ncd", "ab"}, {"\r\ncd", ""}, {"a\rb\r\ncd", "a\rb"}, {"ab\r\r\n", "ab\r"}};
    for (const auto& [typed, kept] : cases)
    {
        SCOPED_TRACE(typed);
        // Each case needs a new field because the line feed detached the one before.
        TextFieldTTF* field = attachedField();
        typeInto(field, typed);
        EXPECT_EQ(field->getString(), kept);
        EXPECT_NE(IMEDispatcher::sharedDispatcher()->getAttachedDelegate(), static_cast<IMEDelegate*>(field));
        typeInto(field, "ef");
        EXPECT_EQ(field->getString(), kept) << "a detached field takes no text";
    }
}

TEST_F(TextFieldTTFTest, DeletionRemovesOneWholeCharacterAndNeverStepsOutsideTheText)
{
    TextFieldTTF* field = attachedField();
    // The last three bytes are one euro sign, so the count is 2 for four bytes, and one deletion
    // must take all three.
    typeInto(field, "a\xE2\x82\xAC");
    EXPECT_EQ(field->getCharCount(), 2);
    field->deleteBackward();
    EXPECT_EQ(field->getString(), "a");
    EXPECT_EQ(field->getCharCount(), 1);

    // Ill-formed text: continuation bytes alone, a zero byte, a cut sequence.
    field->setString("");
    // The explicit length keeps the zero byte from ending the string. Continuation bytes are not
    // counted, so only 00 and E2 make the count of 2. Deletions then remove E2 82, next 00, and
    // last both 80 bytes together, as no lead byte stands before them.
    const std::string odd("\x80\x80\x00\xE2\x82", 5);
    field->insertText(odd.data(), odd.size());
    EXPECT_EQ(field->getString(), odd);
    EXPECT_EQ(field->getCharCount(), 2);
    field->deleteBackward();
    EXPECT_EQ(field->getString(), std::string("\x80\x80\x00", 3));
    field->deleteBackward();
    EXPECT_EQ(field->getString(), std::string("\x80\x80", 2));
    field->deleteBackward();
    EXPECT_EQ(field->getString(), "") << "walking back stops at the start";
    EXPECT_EQ(field->getCharCount(), 0);
    // Deleting from an empty field, a null text with a length, and a zero length must all change
    // nothing.
    field->deleteBackward();
    field->insertText(nullptr, 3);
    field->insertText("xyz", 0);
    EXPECT_EQ(field->getString(), "");
}

TEST_F(TextFieldTTFTest, SecureEntryShowsOneBulletPerByte)
{
    TextFieldTTF* field = attachedField();
    typeInto(field, "abc");
    field->setSecureTextEntry(true);
    // Three one-byte letters become three bullets of three bytes each, while getString() still
    // returns the letters.
    EXPECT_EQ(shownText(field), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    EXPECT_EQ(field->getString(), "abc");
    field->setSecureTextEntry(false);
    EXPECT_EQ(shownText(field), "abc");
}

TEST_F(TextFieldTTFTest, ADelegateThatRefusesKeepsTheTextAndTheFieldAttached)
{
    TextFieldTTF* field = attachedField();
    VetoingFieldDelegate delegate;
    field->setDelegate(&delegate);
    typeInto(field, "ok");
    delegate.refuseInsertion = true;
    // The delegate is asked about "no" without its line feed, and its refusal also stops the line
    // feed from detaching the field.
    typeInto(field, "no\n");
    EXPECT_EQ(field->getString(), "ok");
    EXPECT_EQ(IMEDispatcher::sharedDispatcher()->getAttachedDelegate(), static_cast<IMEDelegate*>(field));
    EXPECT_EQ(delegate.asked, (std::vector<std::string>{"ok", "no"}));

    delegate.refuseInsertion = false;
    // With no text before it, the line feed itself is offered to the delegate, and accepting it
    // ends the input.
    typeInto(field, "\n");
    EXPECT_EQ(delegate.asked.back(), "\n");
    EXPECT_NE(IMEDispatcher::sharedDispatcher()->getAttachedDelegate(), static_cast<IMEDelegate*>(field));

    delegate.refuseDeletion = true;
    // Called directly, so it reaches the delegate although the field is already detached.
    field->deleteBackward();
    EXPECT_EQ(field->getString(), "ok");
    EXPECT_EQ(delegate.deleted, (std::vector<std::string>{"k"}));
    // The delegate lives on this test's stack, while teardown still uses the field afterwards.
    field->setDelegate(nullptr);
}

TEST_F(TextFieldTTFTest, ANewPlaceholderColourShowsTheNextTimeThePlaceholderDoes)
{
    TextFieldTTF* field = attachedField();
    field->setColorSpaceHolder(Color3B(10, 200, 30));
    EXPECT_EQ(field->getTextColor(), Color4B(127, 127, 127, 255)) << "not redrawn at once";
    EXPECT_EQ(field->getColorSpaceHolder(), Color4B(10, 200, 30, 255));
    // Typing and deleting brings the placeholder back, which is when the new colour is applied.
    typeInto(field, "x");
    field->deleteBackward();
    EXPECT_EQ(field->getTextColor(), Color4B(10, 200, 30, 255));

    // Set while the field is empty, this colour must outlast the placeholder and return with the
    // next typed character.
    field->setTextColor(Color4B(1, 2, 3, 255));
    field->setPlaceHolder("other");
    EXPECT_EQ(shownText(field), "other");
    typeInto(field, "y");
    EXPECT_EQ(field->getTextColor(), Color4B(1, 2, 3, 255));
}

TEST_F(TextFieldTTFTest, AFieldDestroyedWhileAttachedClosesTheKeyboard)
{
    auto* eaglView = static_cast<CCEAGLView*>(view->getEAGLView());
    TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder("name", "DejaVu Sans", 20);
    field->retain();
    // Drops the pool's reference, so the release below is the last one and destroys the field. For
    // the same reason the field stays out of the fixture's list, which teardown would otherwise
    // touch.
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(eaglView->isFirstResponder());
    field->release();
    EXPECT_FALSE(eaglView->isFirstResponder());
    EXPECT_EQ(IMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);
}

// ---- Typed through SDL ----

class TextFieldTTFInputTest : public TextFieldTTFTest
{
protected:
    void SetUp() override
    {
        TextFieldTTFTest::SetUp();
        eaglView = static_cast<CCEAGLView*>(view->getEAGLView());
        // A failure here ends the setup, and the test body is then not run.
        ASSERT_TRUE(pumpEventsOf(pump, eaglView));
        pass();
    }

    void TearDown() override
    {
        // The main run loop outlives this fixture, so it must let go of the pump before that
        // member is destroyed.
        platform::RunLoop::main().setEventPump(nullptr);
        TextFieldTTFTest::TearDown();
    }

    // SDL copies the event into its queue, so the address of a local is enough; 1 means it was
    // queued.
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }

    CCEAGLView* eaglView = nullptr;
    platform::EventPump pump;
};

TEST_F(TextFieldTTFInputTest, SdlTextReachesTheAttachedFieldAtTheNextFrameAndBackspaceDeletesOnce)
{
    TextFieldTTF* field = attachedField();
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The zeroed event and the length one short of the buffer keep the text terminated.
    std::strncpy(text.text.text, "hey", SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
    push(text);
    SDL_Event backspace{};
    backspace.type = SDL_KEYDOWN;
    backspace.key.keysym.sym = SDLK_BACKSPACE;
    push(backspace);

    pump.pump();
    EXPECT_EQ(field->getString(), "") << "input waits for the frame";
    pass();
    // The text arrives before the key: "hey" less one character is "he", and a backspace handled
    // twice would leave "h".
    EXPECT_EQ(field->getString(), "he");
}

} // namespace tesmo::test
