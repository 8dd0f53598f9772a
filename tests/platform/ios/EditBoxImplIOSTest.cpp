// The edit box's back end over the Linux text field: SDL's text input, the keyboard's keys, one
// active field at a time, touches that end the editing, the platform values of the settings and
// the labels that show the text.

#include "platform/ios/EditBoxImplIOS.h"

#include "core/LayerColor.h"
#include "platform/ios/CCCustomUITextField.h"
#include "platform/ios/CCEditBoxImplIOS_objc.h"
#include "sprites-text-menus/Label.h"
#include "support/EditBoxFixtures.h"
#include "support/HeadlessGL.h"
#include "support/ScopedEnvironment.h"

#include <SDL.h>

#include <cstring>
#include <limits>

namespace tesmo::test
{
namespace
{

using extension::EditBox;
using Strings = std::vector<std::string>;

// Adds to the edit box fixture the way from SDL's queue to a box's text field, and a pixel count
// that shows whether text or a caret was drawn.
class EditBoxImplIOSTest : public EditBoxView
{
protected:
    // The native field sits behind two layers, the box's back end and its system control, and the
    // pointer stays theirs.
    static EditBoxTextField* fieldOf(EditBox* box)
    {
        return backEndOf(box)->getSystemControl()->getTextField();
    }

    static void pushSdlText(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // One byte less than the array, so the zeroed event keeps its terminator.
        std::strncpy(event.text.text, text, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    static void pushSdlKey(SDL_Keycode key)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // What SDL has queued reaches the field at the next frame.
    void deliver()
    {
        pump.pump();
        pass();
    }

    // Bright pixels of the box centred at the point, sampled every other pixel.
    static int brightPixels(const Vec2& centre)
    {
        // The point is the box's centre, while the pixels are read from its lower left corner.
        const int left = static_cast<int>(centre.x - kBoxWidth / 2);
        const int bottom = static_cast<int>(centre.y - kBoxHeight / 2);
        const std::vector<std::uint8_t> pixels =
            HeadlessGL::readPixels(left, bottom, static_cast<int>(kBoxWidth), static_cast<int>(kBoxHeight));
        int bright = 0;
        // A pixel is four bytes, so a step of 8 skips every second one, and i + 3 keeps the last
        // read inside a whole pixel. The red byte alone decides, which suits white text on a
        // darker box.
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 8)
            bright += pixels[i] > 128 ? 1 : 0;
        return bright;
    }
};

TEST_F(EditBoxImplIOSTest, SdlTextInputReachesTheFieldAndReturnEndsTheEditing)
{
    EditBox* box = addBox(Vec2(320, 480), 5);
    tapAt(320, 480);
    EXPECT_EQ(Strings{"5:began"}, engine->take());
    EXPECT_TRUE(pump.isTextInputActive());
    EXPECT_EQ(fieldOf(box), EditBoxTextFieldRegistry::findActiveField());
    EXPECT_EQ(eaglView->getOriginalRect(), eaglView->getFrame()) << "no keyboard notice moves the view";

    // One SDL event may carry several characters. Here the first brings two in three bytes and the
    // second one character of four bytes.
    pushSdlText("a\xC3\xA9");
    pushSdlText("\xF0\x9F\x98\x80");
    deliver();
    EXPECT_EQ("a\xC3\xA9\xF0\x9F\x98\x80", std::string(box->getText()));
    // Backspace takes off a whole character, not a byte: first the four bytes of the last one,
    // then the two bytes before it.
    pushSdlKey(SDLK_BACKSPACE);
    deliver();
    EXPECT_EQ("a\xC3\xA9", std::string(box->getText()));
    pushSdlKey(SDLK_BACKSPACE);
    deliver();
    EXPECT_EQ("a", std::string(box->getText()));
    // Two insertions and two deletions give one change each, although the first insertion held two
    // characters.
    EXPECT_EQ((Strings{"5:changed", "5:changed", "5:changed", "5:changed"}), engine->take());

    // Return closes the editing by itself: the script hears ended before return, the native field
    // hides, and the label takes over showing the text.
    pushSdlKey(SDLK_RETURN);
    deliver();
    EXPECT_EQ((Strings{"5:ended", "5:return"}), engine->take());
    EXPECT_EQ(nullptr, EditBoxTextFieldRegistry::findActiveField());
    EXPECT_FALSE(pump.isTextInputActive());
    EXPECT_TRUE(fieldOf(box)->isHidden());
    EXPECT_TRUE(backEndOf(box)->getTextLabel()->isVisible());
    EXPECT_EQ("a", backEndOf(box)->getTextLabel()->getString());
}

TEST_F(EditBoxImplIOSTest, ASecondBoxTakingOverEndsTheFirstBeforeItBegins)
{
    EditBox* first = addBox(Vec2(320, 700), 1);
    EditBox* second = addBox(Vec2(320, 300), 2);
    tapAt(320, 700);
    tapAt(320, 300); // outside the first field: it ends, and the tap opens the second box
    EXPECT_EQ((Strings{"1:began", "1:ended", "1:return", "2:began"}), engine->take());

    // Opened by the script rather than a tap, the order is the same.
    backEndOf(first)->openKeyboard();
    EXPECT_EQ((Strings{"2:ended", "2:return", "1:began"}), engine->take());
    EXPECT_FALSE(backEndOf(second)->isEditing());
    EXPECT_TRUE(backEndOf(first)->isEditing());
    // Without this rule a second call would end and restart the editing, and the script would see
    // another round of events.
    backEndOf(first)->openKeyboard(); // the active field does nothing
    EXPECT_TRUE(engine->take().empty());
}

TEST_F(EditBoxImplIOSTest, TouchesInsideKeepTheFieldAndOutsideEndItButAllReachTheEngine)
{
    EditBox* box = addBox(Vec2(320, 480), 3);
    tapAt(320, 480);
    // Takes the began event out of the log, so the emptiness checked after the next tap is about
    // that tap alone.
    engine->take();
    // The box is 200 x 40 around (320, 480), so it reaches from 220 to 420 and from 460 to 500,
    // and the point lies within it. The later tap at (20, 20) does not.
    tapAt(400, 470); // inside the box
    EXPECT_TRUE(backEndOf(box)->isEditing());
    EXPECT_TRUE(engine->take().empty());
    tapAt(20, 20);
    EXPECT_FALSE(backEndOf(box)->isEditing());
    EXPECT_EQ((Strings{"3:ended", "3:return"}), engine->take());
}

TEST_F(EditBoxImplIOSTest, OpeningABoxAtTheBottomMovesNoView)
{
    // Centred on the bottom edge, where a keyboard rising from below would cover the box and the
    // view would have to make room.
    EditBox* box = addBox(Vec2(320, 0), 4);
    backEndOf(box)->openKeyboard();
    pass();
    EXPECT_TRUE(backEndOf(box)->isEditing());
    EXPECT_EQ(eaglView->getOriginalRect(), eaglView->getFrame());
    EXPECT_EQ(0.0f, box->getAdjustHeight());
}

TEST_F(EditBoxImplIOSTest, MaxLengthCountsUtf16UnitsAndAllowsReplacingWithinIt)
{
    struct Case
    {
        int maxLength;
        std::string text;
        std::size_t selectionStart;
        std::size_t selectionLength;
        std::string typed;
        std::string expected;
    };
    // The length after the edit is what counts, in UTF-16 units. Replacing one of five letters
    // gives 5 - 1 + 1 = 5 and passes. The emoji takes two units, so after "abcd" it makes 4 + 2 =
    // 6 and is refused, while after "abc" it makes 5 and fits. A limit of -1 means none, and 0
    // refuses all typing.
    const Case cases[] = {
        {5, "abcde", 5, 0, "f", "abcde"},
        {5, "abcde", 2, 1, "X", "abXde"},
        {5, "abcd", 4, 0, "\xF0\x9F\x98\x80", "abcd"}, // two units
        {5, "abc", 3, 0, "\xF0\x9F\x98\x80", "abc\xF0\x9F\x98\x80"},
        {5, "abcd", 4, 0, "\xFF", "abcd\xFF"}, // an ill-formed byte counts one
        {-1, "abcde", 5, 0, "fghij", "abcdefghij"},
        {0, "", 0, 0, "a", ""},
    };
    EditBox* box = addBox(Vec2(320, 480), 6);
    for (const Case& c : cases)
    {
        box->setMaxLength(c.maxLength);
        box->setText(c.text.c_str());
        backEndOf(box)->openKeyboard();
        fieldOf(box)->setSelection(c.selectionStart, c.selectionLength);
        // The view passes typed text to the active field, which is why the keyboard is opened
        // before and closed again at the end of each case.
        eaglView->insertText(c.typed);
        EXPECT_EQ(c.expected, std::string(box->getText())) << c.maxLength << " " << c.text << " " << c.typed;
        backEndOf(box)->closeKeyboard();
    }
    // With max length 0 only clearing the whole text is allowed.
    box->setText("ab");
    backEndOf(box)->openKeyboard();
    // The last case left the limit at 0. Deleting one letter would still leave a length of 1,
    // above the limit, so it is refused; deleting the selected two leaves 0 and passes.
    eaglView->deleteBackward();
    EXPECT_EQ("ab", std::string(box->getText()));
    fieldOf(box)->setSelection(0, 2);
    eaglView->deleteBackward();
    EXPECT_EQ("", std::string(box->getText()));
}

TEST_F(EditBoxImplIOSTest, ModesFlagsAndReturnTypesGiveThePlatformValues)
{
    EditBox* box = addBox(Vec2(320, 480), 7);
    EditBoxTextField* field = fieldOf(box);
    EXPECT_EQ(0, field->getKeyboardType()) << "the back end starts in mode 0";
    // Each mode replaces the keyboard type of the one before, and a value outside the enumeration
    // gives 0 like the plain modes.
    const std::pair<EditBox::InputMode, int> modes[] = {
        {EditBox::InputMode::EMAIL_ADDRESS, 7}, {EditBox::InputMode::NUMERIC, 8},
        {EditBox::InputMode::PHONE_NUMBER, 5},  {EditBox::InputMode::URL, 3},
        {EditBox::InputMode::DECIMAL, 8},       {EditBox::InputMode::SINGLE_LINE, 0},
        {EditBox::InputMode::ANY, 0},           {static_cast<EditBox::InputMode>(42), 0},
    };
    for (const auto& [mode, keyboardType] : modes)
    {
        box->setInputMode(mode);
        EXPECT_EQ(keyboardType, field->getKeyboardType()) << static_cast<int>(mode);
    }
    // As with the modes, an unknown value falls back to the default key, 0.
    const std::pair<EditBox::KeyboardReturnType, int> returns[] = {
        {EditBox::KeyboardReturnType::DONE, 9},    {EditBox::KeyboardReturnType::SEND, 7},
        {EditBox::KeyboardReturnType::SEARCH, 6},  {EditBox::KeyboardReturnType::GO, 1},
        {EditBox::KeyboardReturnType::DEFAULT, 0}, {static_cast<EditBox::KeyboardReturnType>(-3), 0},
    };
    for (const auto& [type, returnKey] : returns)
    {
        box->setReturnType(type);
        EXPECT_EQ(returnKey, field->getReturnKeyType()) << static_cast<int>(type);
    }
    EXPECT_EQ(EditBox::KeyboardReturnType::DEFAULT, box->getReturnType()) << "forwarded, never stored";

    // Flags add up and are never undone.
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    box->setInputFlag(EditBox::InputFlag::SENSITIVE);
    box->setInputFlag(EditBox::InputFlag::INITIAL_CAPS_WORD);
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_EQ(1, field->getAutocorrectionType());
    EXPECT_EQ(1, field->getAutocapitalizationType());
    // The three capitalization flags share one setting, so a later one replaces an earlier one,
    // while the password and correction settings stay. The unknown flag 9 below changes nothing.
    box->setInputFlag(EditBox::InputFlag::INITIAL_CAPS_SENTENCE);
    EXPECT_EQ(2, field->getAutocapitalizationType());
    box->setInputFlag(EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS);
    EXPECT_EQ(3, field->getAutocapitalizationType());
    box->setInputFlag(static_cast<EditBox::InputFlag>(9));
    EXPECT_EQ(3, field->getAutocapitalizationType());
    EXPECT_TRUE(field->isSecureTextEntry());
}

TEST_F(EditBoxImplIOSTest, InactiveAndLiveTextsAreMaskedAndCut)
{
    EditBox* box = addBox(Vec2(320, 480), 8);
    extension::EditBoxImplIOS* backEnd = backEndOf(box);
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    box->setText("abc");
    EXPECT_EQ("\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F", backEnd->getTextLabel()->getString());
    box->setText("\xE4\xBD\xA0\xE5\xA5\xBD"); // two characters, six bytes: six masks inactive
    // The inactive label masks by bytes, the live one by characters, so the same text shows six
    // marks here and two while it is edited.
    std::string six;
    for (int i = 0; i < 6; ++i)
        six += extension::EditBoxImplIOS::kMaskCharacter;
    EXPECT_EQ(six, backEnd->getTextLabel()->getString());
    backEnd->openKeyboard();
    EXPECT_TRUE(backEnd->getEditingLabel()->isVisible());
    EXPECT_EQ("\xE2\x97\x8F\xE2\x97\x8F", backEnd->getEditingLabel()->getString())
        << "one per character live";
    backEnd->closeKeyboard();
    EXPECT_FALSE(backEnd->getEditingLabel()->isVisible());

    EditBox* plain = addBox(Vec2(320, 200), 9);
    // Eighty wide letters cannot fit the box, so the label has to be cut to the width left between
    // the insets.
    plain->setText(std::string(80, 'W').c_str());
    EXPECT_LE(backEndOf(plain)->getTextLabel()->getContentSize().width, kBoxWidth - 10.0f);
    // The literal is split because a hexadecimal escape takes in as many hex digits as follow, and
    // the b would be read as part of it.
    plain->setText("a\xEF\xBF\xBC"
                   "b\xEF\xBF\xBC");
    EXPECT_EQ("ab", std::string(plain->getText())) << "dictation placeholders are never text";
    // An empty text swaps the two labels: the placeholder shows and the text label hides.
    plain->setText("");
    EXPECT_TRUE(backEndOf(plain)->getPlaceholderLabel()->isVisible());
    EXPECT_FALSE(backEndOf(plain)->getTextLabel()->isVisible());
}

// Text from Windows: each carriage return and line feed ends one line of the label that shows it.
TEST_F(EditBoxImplIOSTest, TheLabelsShowOneLinePerWindowsLineEnd)
{
    EditBox* box = addBox(Vec2(320, 480), 11);
    extension::EditBoxImplIOS* backEnd = backEndOf(box);
    box->setPlaceHolder("one\r\ntwo");
    Label* placeholder = backEnd->getPlaceholderLabel();
    // The height of one line in the placeholder's own font, so the checks hold for whatever font
    // the system supplies. Ending a line at both the return and the feed would make the
    // placeholder three lines tall instead of two.
    const float line =
        Label::createWithSystemFont("one", placeholder->getSystemFontName(), placeholder->getSystemFontSize())
            ->getContentSize()
            .height;
    EXPECT_EQ(placeholder->getContentSize().height, 2 * line);
    EXPECT_EQ(placeholder->getStringNumLines(), 2);
    box->setText("one\r\ntwo\r\nthree");
    Label* text = backEnd->getTextLabel();
    EXPECT_EQ(text->getContentSize().height, 3 * line);
    EXPECT_EQ(text->getStringNumLines(), 3);
}

TEST_F(EditBoxImplIOSTest, TheEngineDrawsTheLiveTextAndCaretOverTheBox)
{
    const Vec2 centre(320, 480);
    EditBox* box = addBox(centre, 10);
    // White letters are what brightPixels can count.
    box->setFontColor(Color3B::WHITE);
    pass();
    // The empty box is the baseline. Later counts are compared with it and with each other, so the
    // test needs no exact number of pixels.
    const int empty = brightPixels(centre);
    backEndOf(box)->openKeyboard();
    pass();
    const int caretOnly = brightPixels(centre);
    EXPECT_GT(caretOnly, empty) << "a caret shows";
    eaglView->insertText("WWWW");
    pass();
    // The margin of 20 keeps a caret that merely moved from passing as typed text.
    EXPECT_GT(brightPixels(centre), caretOnly + 20) << "typed text shows at once";
    const Vec2 caretAfter = backEndOf(box)->getCaret()->getPosition();
    EXPECT_GT(caretAfter.x, extension::EditBoxImplIOS::kLabelInset);
}

TEST_F(EditBoxImplIOSTest, TheFieldSitsAtTheBoxTopLeftInViewPoints)
{
    EditBox* box = addBox(Vec2(320, 480), 11);
    pass();
    const Rect frame = fieldOf(box)->getFrame();
    // The left edge is 320 - 100 = 220. The field's y runs down from the top of the 960-point
    // view, so its top is 960 - (480 + 20) = 460.
    EXPECT_EQ(Rect(220, 460, 200, 40), frame);
    box->setPosition(Vec2(120, 100));
    // The field follows a move at once, without a pass in between: 120 - 100 = 20 and 960 - (100 +
    // 20) = 840.
    EXPECT_EQ(Rect(20, 840, 200, 40), fieldOf(box)->getFrame());
    const Rect text = fieldOf(box)->textRectForBounds(Rect(0, 0, 200, 40));
    // Five points are taken off on each side, leaving 200 - 10 by 40 - 10 for the text.
    EXPECT_EQ(Rect(5, 5, 190, 30), text);
}

TEST_F(EditBoxImplIOSTest, OnARetinaScreenTheFieldIsMeasuredInPoints)
{
    ScopedEnvironment retina;
    retina.set("TESMO_CONTENT_SCALE_FACTOR", "2");
    GLView* retinaView = attachView(320, 480);
    ASSERT_NE(retinaView, nullptr);
    ASSERT_EQ(2.0f, retinaView->getContentScaleFactor());
    auto* box = EditBox::create(Size(300, 60), extension::Scale9Sprite::create());
    // This box is not added to a scene that would own it, so the test keeps a reference of its own
    // and gives it back at the end.
    box->retain();
    const Rect frame = fieldOf(box)->getFrame();
    // Design size times the view's scale is pixels, and dividing by the content scale factor of 2
    // turns pixels into the field's points.
    EXPECT_FLOAT_EQ(300.0f * retinaView->getScaleX() / 2.0f, frame.size.width);
    EXPECT_FLOAT_EQ(60.0f * retinaView->getScaleY() / 2.0f, frame.size.height);
    box->release();
}

// The font size follows the box's height, whatever a script gives as the height.
TEST_F(EditBoxImplIOSTest, BoxesOfAnyHeightAreMade)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // Infinities, a NaN and sizes far beyond the range of int. A NaN compares false with
    // everything, so ordinary limit checks treat it differently from a number that is merely too
    // large.
    for (const float height : {-infinity, infinity, std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f})
    {
        SCOPED_TRACE(height);
        EditBox* box = EditBox::create(Size(kBoxWidth, height), extension::Scale9Sprite::create());
        EXPECT_NE(box, nullptr);
    }
}

} // namespace
} // namespace tesmo::test
