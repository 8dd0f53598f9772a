/*
 * Keeps a native text field and a set of engine labels in step for one edit box. initWithSize
 * creates both; before it, setters at most record the call and store the value. The field's hidden
 * flag decides what is seen: refreshInactiveText and onEndEditing fill the idle labels while it is
 * hidden, and refreshEditingDisplay draws live text and caret while it is shown. Sizes and
 * positions come in design units and are turned into view points before they reach the field.
 */
#include "platform/ios/EditBoxImplIOS.h"

#include "core/Director.h"
#include "core/LayerColor.h"
#include "core/math/AffineTransform.h"
#include "extensions/EditBox.h"
#include "platform/ios/CCCustomUITextField.h"
#include "platform/ios/CCEAGLView.h"
#include "platform/ios/CCEditBoxImplIOS_objc.h"
#include "platform/ios/GLView.h"
#include "platform/linux/EditableText.h"
#include "sprites-text-menus/Label.h"

#include <algorithm>
#include <cmath>

namespace tesmo::extension
{

namespace
{

// The UTF-8 form of U+FFFC, three bytes long; getText strips it from what the field holds.
constexpr std::string_view kObjectReplacement = "\xEF\xBF\xBC";
// Past this a label's glyphs would outgrow any texture.
constexpr float kLargestFontSize = 1024.0f;

GLView* glView()
{
    return Director::getInstance()->getOpenGLView();
}

// Adds one mask per character step, not per byte, so "aé", which is three bytes, gives two masks.
// The caret can then be measured on a masked prefix.
std::string masked(std::string_view text)
{
    std::string mask;
    for (std::size_t offset = 0; offset < text.size(); offset = platform::nextCharacterEnd(text, offset))
        mask += EditBoxImplIOS::kMaskCharacter;
    return mask;
}

std::string withoutObjectReplacements(std::string text)
{
    // The search resumes at the erased place, not behind it, because the rest of the text has
    // moved up; two marks in a row are therefore both removed.
    for (std::size_t found = text.find(kObjectReplacement); found != std::string::npos;
         found = text.find(kObjectReplacement, found))
        text.erase(found, kObjectReplacement.size());
    return text;
}

// Recorded as the text field records its numbers.
constexpr auto numberText = &EditBoxTextField::recordedNumber;

// Numbers that match no listed mode, including ones outside the enumeration, get the default
// keyboard. NUMERIC shares the decimal pad with DECIMAL.
int keyboardTypeOfMode(int inputMode)
{
    switch (static_cast<EditBox::InputMode>(inputMode))
    {
    case EditBox::InputMode::EMAIL_ADDRESS:
        return EditBoxTextField::kKeyboardTypeEmailAddress;
    case EditBox::InputMode::NUMERIC:
    case EditBox::InputMode::DECIMAL:
        return EditBoxTextField::kKeyboardTypeDecimalPad;
    case EditBox::InputMode::PHONE_NUMBER:
        return EditBoxTextField::kKeyboardTypePhonePad;
    case EditBox::InputMode::URL:
        return EditBoxTextField::kKeyboardTypeURL;
    default:
        return EditBoxTextField::kKeyboardTypeDefault;
    }
}

// A return type without a case of its own falls back to the default key.
int returnKeyOfType(int returnType)
{
    switch (static_cast<EditBox::KeyboardReturnType>(returnType))
    {
    case EditBox::KeyboardReturnType::DONE:
        return EditBoxTextField::kReturnKeyDone;
    case EditBox::KeyboardReturnType::SEND:
        return EditBoxTextField::kReturnKeySend;
    case EditBox::KeyboardReturnType::SEARCH:
        return EditBoxTextField::kReturnKeySearch;
    case EditBox::KeyboardReturnType::GO:
        return EditBoxTextField::kReturnKeyGo;
    default:
        return EditBoxTextField::kReturnKeyDefault;
    }
}

} // namespace

// The caller receives a new object to own, and it has no field or labels until initWithSize
// succeeds.
EditBoxImpl* __createSystemEditBox(EditBox* editBox)
{
    return new EditBoxImplIOS(editBox);
}

EditBoxImplIOS::EditBoxImplIOS(EditBox* editBox) : EditBoxImpl(editBox)
{
    // Read once, so the GL view should exist before the box is made. Only a factor of exactly 2
    // turns on the halving used in the conversions below; without a view it stays off.
    const GLView* view = glView();
    _inRetinaMode = view != nullptr && view->getContentScaleFactor() == 2.0f;
}

// The labels are the box's children and go with it.
EditBoxImplIOS::~EditBoxImplIOS() = default;

bool EditBoxImplIOS::initWithSize(const Size& size)
{
    record("initWithSize " + numberText(size.width) + " " + numberText(size.height));
    // A repeated call is recorded but changes nothing, so the labels are not added to the box
    // twice.
    if (_systemControl != nullptr)
        return false;
    auto control = std::make_unique<CCEditBoxImplIOS_objc>();
    // The field starts at the origin; adjustTextFieldPosition moves it over the box later.
    if (!control->initWithFrame(Rect(Vec2::ZERO, pointsOfDesignSize(size)), this))
        return false;
    // The control is stored before the labels are made, because initInactiveLabels reads the
    // field's font name through it and setFont returns early without it.
    _systemControl = std::move(control);
    // The labels have to exist before setContentSize, which places them without a null test.
    initInactiveLabels(size);
    setContentSize(size);
    return true;
}

// The box owns the labels and the caret as its children; the members here only point at them. Of
// the four only the placeholder starts visible, as a new box has no text.
void EditBoxImplIOS::initInactiveLabels(const Size& size)
{
    _label = Label::create();
    _label->setAnchorPoint(Vec2(0.0f, 0.5f));
    _label->setColor(Color3B::WHITE);
    _label->setVisible(false);
    _editBox->addChild(_label, kLabelZOrder);

    _labelPlaceHolder = Label::create();
    _labelPlaceHolder->setAnchorPoint(Vec2(0.0f, 0.5f));
    _labelPlaceHolder->setColor(Color3B::GRAY);
    _editBox->addChild(_labelPlaceHolder, kLabelZOrder);

    _editingLabel = Label::create();
    _editingLabel->setAnchorPoint(Vec2(0.0f, 0.5f));
    _editingLabel->setColor(Color3B::WHITE);
    _editingLabel->setVisible(false);
    _editBox->addChild(_editingLabel, kLabelZOrder);
    // The height of zero is provisional; refreshEditingDisplay sets it from the font whenever the
    // caret is shown.
    _caret = LayerColor::create(Color4B::WHITE, kCaretWidth, 0.0f);
    _caret->setVisible(false);
    _editBox->addChild(_caret, kLabelZOrder);

    const std::string fontName = _systemControl->getTextField()->getFontName();
    // Two thirds of the box's height, for any height a script gives: infinite and huge heights
    // take the largest size, a height that is not a number none.
    const float wantedSize = std::clamp(size.height * 2.0f / 3.0f, -kLargestFontSize, kLargestFontSize);
    // A NaN passes through the clamp unchanged, and converting it to int would be undefined, so it
    // is caught here. A height of 60 gives size 40, and a height of 6000 stops at 1024.
    const int fontSize = std::isnan(wantedSize) ? 0 : static_cast<int>(wantedSize);
    // Called after all four nodes exist, because setFont loops over the labels and then refreshes
    // the caret.
    setFont(fontName.c_str(), fontSize);
    setPlaceholderFont(fontName.c_str(), fontSize);
}

void EditBoxImplIOS::placeInactiveLabels()
{
    // The labels are anchored at the middle of their left edge, so half the box's height centres
    // them: a box 40 high places them at (5, 20).
    const Vec2 place(kLabelInset, _contentSize.height / 2.0f);
    _label->setPosition(place);
    _labelPlaceHolder->setPosition(place);
    _editingLabel->setPosition(place);
}

void EditBoxImplIOS::setFont(const char* fontName, int fontSize)
{
    const std::string name = fontName != nullptr ? fontName : "";
    record("setFont " + name + " " + std::to_string(fontSize));
    if (_systemControl == nullptr)
        return;
    const GLView* view = glView();
    const float scaleX = view != nullptr ? view->getScaleX() : 1.0f;
    // The field's size is in view points while the labels keep design units. Size 24 at a scale of
    // 1.5 is 36 for the field, or 18 in retina mode, and the labels still get 24.
    _systemControl->getTextField()->setFont(name, scaleX * static_cast<float>(fontSize) /
                                                      (_inRetinaMode ? 2.0f : 1.0f));
    for (Label* label : {_label, _labelPlaceHolder, _editingLabel})
    {
        label->setSystemFontName(name);
        label->setSystemFontSize(static_cast<float>(fontSize));
    }
    // Text width and caret height both follow the font, so the live display is laid out again.
    refreshEditingDisplay();
}

void EditBoxImplIOS::setFontColor(const Color3B& colour)
{
    record("setFontColor " + std::to_string(colour.r) + " " + std::to_string(colour.g) + " " +
           std::to_string(colour.b));
    if (_systemControl == nullptr)
        return;
    // The field takes components from 0 to 1, so 255 becomes 1 and 51 becomes 0.2; the labels take
    // the bytes as they are.
    _systemControl->getTextField()->setTextColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f,
                                                 1.0f);
    _label->setColor(colour);
    _editingLabel->setColor(colour);
    _caret->setColor(colour);
}

void EditBoxImplIOS::setPlaceholderFont(const char* fontName, int fontSize)
{
    // The placeholder keeps the text's font.
    record(std::string("setPlaceholderFont ") + (fontName != nullptr ? fontName : "") + " " +
           std::to_string(fontSize));
}

void EditBoxImplIOS::setPlaceholderFontColor(const Color3B& colour)
{
    record("setPlaceholderFontColor " + std::to_string(colour.r) + " " + std::to_string(colour.g) + " " +
           std::to_string(colour.b));
    if (_labelPlaceHolder != nullptr)
        _labelPlaceHolder->setColor(colour);
}

void EditBoxImplIOS::setInputMode(int inputMode)
{
    record("setInputMode " + std::to_string(inputMode));
    // A mode set before initWithSize is recorded but not kept, so it has to be set again once the
    // field exists.
    if (_systemControl != nullptr)
        _systemControl->getTextField()->setKeyboardType(keyboardTypeOfMode(inputMode));
}

void EditBoxImplIOS::setInputFlag(int inputFlag)
{
    record("setInputFlag " + std::to_string(inputFlag));
    if (_systemControl == nullptr)
        return;
    // A flag is never undone: a later flag leaves secure entry on.
    CCCustomUITextField* field = _systemControl->getTextField();
    switch (static_cast<EditBox::InputFlag>(inputFlag))
    {
    case EditBox::InputFlag::PASSWORD:
        field->setSecureTextEntry(true);
        break;
    case EditBox::InputFlag::SENSITIVE:
        field->setAutocorrectionType(EditBoxTextField::kAutocorrectionNo);
        break;
    case EditBox::InputFlag::INITIAL_CAPS_WORD:
        field->setAutocapitalizationType(EditBoxTextField::kAutocapitalizationWords);
        break;
    case EditBox::InputFlag::INITIAL_CAPS_SENTENCE:
        field->setAutocapitalizationType(EditBoxTextField::kAutocapitalizationSentences);
        break;
    case EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS:
        field->setAutocapitalizationType(EditBoxTextField::kAutocapitalizationAllCharacters);
        break;
    default:
        break;
    }
}

void EditBoxImplIOS::setMaxLength(int maxLength)
{
    record("setMaxLength " + std::to_string(maxLength));
    // The limit is only stored. The field's delegate reads it for each proposed change, so
    // lowering it does not shorten text already present.
    _maxTextLength = maxLength;
}

void EditBoxImplIOS::setReturnType(int returnType)
{
    record("setReturnType " + std::to_string(returnType));
    if (_systemControl != nullptr)
        _systemControl->getTextField()->setReturnKeyType(returnKeyOfType(returnType));
}

bool EditBoxImplIOS::isEditing()
{
    return _systemControl != nullptr && _systemControl->getEditState();
}

void EditBoxImplIOS::setText(const char* text)
{
    const std::string value = text != nullptr ? text : "";
    record("setText " + value);
    if (_systemControl == nullptr)
        return;
    CCCustomUITextField* field = _systemControl->getTextField();
    // Text equal to the field's own is not written again, which leaves the field untouched.
    if (value != field->getText())
        field->setText(value);
    refreshInactiveText();
}

const char* EditBoxImplIOS::getText()
{
    // The copy keeps the returned pointer alive. It holds until the next getText call or the end
    // of this object, so a caller that needs the text longer must copy it.
    _textCopy =
        _systemControl != nullptr ? withoutObjectReplacements(_systemControl->getTextField()->getText()) : "";
    return _textCopy.c_str();
}

void EditBoxImplIOS::setPlaceHolder(const char* placeholder)
{
    const std::string value = placeholder != nullptr ? placeholder : "";
    record("setPlaceHolder " + value);
    if (_systemControl == nullptr)
        return;
    _systemControl->getTextField()->setPlaceholder(value);
    _labelPlaceHolder->setString(value);
}

void EditBoxImplIOS::doAnimationWhenKeyboardMove(float duration, float distance)
{
    record("doAnimationWhenKeyboardMove " + numberText(duration) + " " + numberText(distance));
    // An upward or zero move is passed on only by the box being edited, so idle boxes do not shift
    // the view. A negative distance passes without an edit too.
    if (_systemControl != nullptr && (isEditing() || distance < 0.0f))
        _systemControl->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
}

void EditBoxImplIOS::openKeyboard()
{
    record("openKeyboard");
    if (_systemControl == nullptr)
        return;
    // The idle labels go before the field appears, or both texts would show on top of each other.
    _label->setVisible(false);
    _labelPlaceHolder->setVisible(false);
    _systemControl->getTextField()->setHidden(false);
    // Last: a script hearing "began" may free the box and this back end with it.
    _systemControl->openKeyboard();
}

void EditBoxImplIOS::closeKeyboard()
{
    record("closeKeyboard");
    if (_systemControl != nullptr)
        _systemControl->closeKeyboard();
}

void EditBoxImplIOS::setPosition(const Vec2& position)
{
    record("setPosition " + numberText(position.x) + " " + numberText(position.y));
    // The stored value is used only when setAnchorPoint repeats this call. The field's place comes
    // from the box's world transform instead.
    _position = position;
    adjustTextFieldPosition();
}

void EditBoxImplIOS::setVisible(bool visible)
{
    record(visible ? "setVisible 1" : "setVisible 0");
}

void EditBoxImplIOS::setContentSize(const Size& size)
{
    record("setContentSize " + numberText(size.width) + " " + numberText(size.height));
    // The size is kept even without a control; label placing and the caret's height offset read it
    // from here.
    _contentSize = size;
    if (_systemControl == nullptr)
        return;
    placeInactiveLabels();
    _systemControl->setContentSize(pointsOfDesignSize(size));
    refreshEditingDisplay();
}

void EditBoxImplIOS::setAnchorPoint(const Vec2& anchorPoint)
{
    record("setAnchorPoint " + numberText(anchorPoint.x) + " " + numberText(anchorPoint.y));
    _anchorPoint = anchorPoint;
    // Going through setPosition moves the field and also adds a second entry, "setPosition", to
    // the recorded calls.
    setPosition(_position);
}

// Works from the box's current world transform, so movement of a parent node reaches the field as
// well. It is not recorded.
void EditBoxImplIOS::updatePosition(float /*dt*/)
{
    if (_systemControl != nullptr)
        adjustTextFieldPosition();
}

void EditBoxImplIOS::visit() {}

void EditBoxImplIOS::onEnter()
{
    record("onEnter");
    adjustTextFieldPosition();
    // Updates the label's string without changing which label is visible. Before initWithSize
    // there is no label and the call returns at once.
    setInactiveText(getText());
}

void EditBoxImplIOS::refreshInactiveText()
{
    // While the field is shown the idle labels must stay hidden; onEndEditing brings them up to
    // date afterwards.
    if (_systemControl == nullptr || !_systemControl->getTextField()->isHidden())
        return;
    const std::string text = getText();
    setInactiveText(text.c_str());
    _label->setVisible(!text.empty());
    _labelPlaceHolder->setVisible(text.empty());
}

void EditBoxImplIOS::onEndEditing()
{
    if (_systemControl == nullptr)
        return;
    // Hiding the field marks the box as idle, so later refreshInactiveText calls take effect
    // again.
    _systemControl->getTextField()->setHidden(true);
    const std::string text = getText();
    _label->setVisible(!text.empty());
    _labelPlaceHolder->setVisible(text.empty());
    // With empty text the label keeps its old string, which is not seen because the label was
    // hidden just above.
    if (!text.empty())
        setInactiveText(text.c_str());
}

void EditBoxImplIOS::setInactiveText(const char* text)
{
    // This test also covers the control used below: the label is only created once the control is
    // in place.
    if (_label == nullptr || text == nullptr)
        return;
    const bool secure = _systemControl->getTextField()->isSecureTextEntry();
    if (secure)
    {
        std::string mask;
        for (const char* byte = text; *byte != '\0'; ++byte)
            mask += kMaskCharacter;
        _label->setString(mask);
    }
    else
    {
        _label->setString(text);
    }
    // The inset is taken off on both sides, so a box 200 wide leaves 190 for the text.
    const float maxWidth = _editBox->getContentSize().width - 2.0f * kLabelInset;
    const Size labelSize = _label->getContentSize();
    // A label that is too wide is held to the free width at its present height: 250 by 24 becomes
    // 190 by 24. The test for a positive width also keeps a negative number out of the unsigned
    // conversion.
    if (maxWidth > 0.0f && labelSize.width > maxWidth)
        _label->setDimensions(static_cast<unsigned int>(maxWidth),
                              static_cast<unsigned int>(labelSize.height));
}

void EditBoxImplIOS::refreshEditingDisplay()
{
    if (_systemControl == nullptr || _editingLabel == nullptr)
        return;
    const CCCustomUITextField* field = _systemControl->getTextField();
    const bool shown = !field->isHidden();
    _editingLabel->setVisible(shown);
    _caret->setVisible(shown);
    if (!shown)
        return;
    const std::string text = field->getDisplayedText();
    // The caret is a byte offset into the displayed text, capped so that the prefix cut below
    // stays in range.
    const std::size_t caret = std::min(field->getDisplayedCaret(), text.size());
    const bool secure = field->isSecureTextEntry();
    const std::string drawn = secure ? masked(text) : text;
    // With the caret at 0, or in empty text, neither width is added and it stands at the inset. If
    // "ab" is 18 wide, a caret after it in "abcd" stands at 5 + 18 = 23.
    float caretX = kLabelInset;
    // The usual caret stands after the text: one layout measures both. Inside the text the part
    // before it is laid out once more to measure it.
    if (caret > 0 && caret < text.size())
    {
        const std::string_view before = std::string_view(text).substr(0, caret);
        _editingLabel->setString(secure ? masked(before) : std::string(before));
        caretX += _editingLabel->getContentSize().width;
    }
    // Set after the prefix was measured, since measuring leaves only the prefix in the label.
    _editingLabel->setString(drawn);
    if (caret > 0 && caret == text.size())
        caretX += _editingLabel->getContentSize().width;
    // At least one unit high, so a font size of 0 still leaves a visible caret.
    const float caretHeight = std::max(1.0f, _editingLabel->getSystemFontSize());
    _caret->setContentSize(Size(kCaretWidth, caretHeight));
    // The caret is placed by its lower edge, so it is centred by hand: a height of 40 in a box of
    // 60 puts it at y 10.
    _caret->setPosition(Vec2(caretX, (_contentSize.height - caretHeight) / 2.0f));
}

// Turns the box's top-left corner into view points. With a bottom at y 100 and a height of 50 the
// top is 150; a scale of 2 makes it 300, a viewport origin of 20 makes it 320, and in a view 960
// high that is 640 from the top, or 320 in retina mode.
void EditBoxImplIOS::adjustTextFieldPosition()
{
    const GLView* view = glView();
    if (_systemControl == nullptr || _editBox == nullptr || view == nullptr)
        return;
    const Size& boxSize = _editBox->getContentSize();
    const Rect rect = RectApplyAffineTransform(Rect(0.0f, 0.0f, boxSize.width, boxSize.height),
                                               _editBox->getNodeToWorldAffineTransform());
    // World y grows upwards, so the top edge is the origin plus the height.
    const Vec2 design(rect.origin.x, rect.origin.y + rect.size.height);
    const Vec2 visible(design.x * view->getScaleX(), design.y * view->getScaleY());
    const Vec2 gl = visible + view->getViewPortRect().origin;
    const auto* eagl = static_cast<const CCEAGLView*>(view->getEAGLView());
    const float viewHeight = eagl != nullptr ? static_cast<float>(eagl->getHeight()) : 0.0f;
    // The field's frame counts y downwards from the top, hence the flip against the view's height.
    Vec2 screen(gl.x, viewHeight - gl.y);
    if (_inRetinaMode)
        screen = screen * 0.5f;
    _systemControl->setPosition(screen);
}

// Scales a size without the viewport offset, which matters only for positions: 100 by 40 at a
// scale of 1.5 is 150 by 60, or 75 by 30 in retina mode. Without a GL view the scale counts as 1.
Size EditBoxImplIOS::pointsOfDesignSize(const Size& size) const
{
    const GLView* view = glView();
    Size points(size.width * (view != nullptr ? view->getScaleX() : 1.0f),
                size.height * (view != nullptr ? view->getScaleY() : 1.0f));
    if (_inRetinaMode)
        points = Size(points.width / 2.0f, points.height / 2.0f);
    return points;
}

} // namespace tesmo::extension
