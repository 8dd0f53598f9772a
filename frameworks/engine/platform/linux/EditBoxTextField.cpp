/*
 * Keeps a text field's content, selection and uncommitted (marked) text, and tells its delegate as
 * they change. Typed input flows through insertText and deleteBackward to replaceRange, which asks
 * the delegate, edits and then reports; setText skips the question. Selection offsets count bytes
 * of the text, whereas the delegate is given UTF-16 units. becomeFirstResponder and
 * resignFirstResponder share the active-field registry and the event pump's text input, so a field
 * that starts editing first asks the active one to stop.
 */
#include "platform/linux/EditBoxTextField.h"

#include "core/Ref.h"
#include "platform/EditBoxTextFieldRegistry.h"
#include "platform/linux/EditBoxTextFieldDelegate.h"
#include "platform/linux/EditableText.h"
#include "platform/linux/EventPump.h"
#include "platform/linux/FontLocator.h"
#include "platform/linux/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace tesmo
{

namespace
{

platform::EventPump* textInputPump()
{
    return platform::RunLoop::main().getEventPump();
}

// Clamping comes before the cast because converting an out-of-range float to int is undefined;
// infinities and NaN become 0.
int toWhole(float value)
{
    return std::isfinite(value) ? static_cast<int>(std::clamp(value, -1.0e9f, 1.0e9f)) : 0;
}

} // namespace

// to_string gives six decimals: "12.500000" becomes "12.5", and "100.000000" becomes "100." and
// then "100", the point having protected the zeros before it.
std::string EditBoxTextField::recordedNumber(float value)
{
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// Holds the owner for one call that reaches the delegate: the delegate may free the owner, and the
// owner owns this field. Declared first in such a call, it is the last thing the call touches.
class EditBoxTextField::OwnerHold
{
public:
    explicit OwnerHold(Ref* owner) : _owner(owner)
    {
        if (_owner != nullptr)
            _owner->retain();
    }
    ~OwnerHold()
    {
        if (_owner != nullptr)
            _owner->release();
    }
    // A copy would release a reference it never took.
    OwnerHold(const OwnerHold&) = delete;
    OwnerHold& operator=(const OwnerHold&) = delete;

private:
    Ref* _owner;
};

EditBoxTextField::EditBoxTextField(const Rect& frame) : _frame(frame) {}

EditBoxTextField::~EditBoxTextField()
{
    EditBoxTextFieldRegistry::clearActiveField(this);
    // Text input is switched off only if no other field has become active, as that one would still
    // need it.
    if (_firstResponder && EditBoxTextFieldRegistry::findActiveField() == nullptr)
        if (platform::EventPump* pump = textInputPump())
            pump->setTextInputActive(false);
}

void EditBoxTextField::setText(const std::string& text)
{
    record("setText " + text);
    _text = text;
    _markedText.clear();
    // Old offsets mean nothing in the new text, so the caret goes to its end.
    _selectionStart = _text.size();
    _selectionLength = 0;
    displayChanged();
}

void EditBoxTextField::setPlaceholder(const std::string& placeholder)
{
    record("setPlaceholder " + placeholder);
    _placeholder = placeholder;
}

void EditBoxTextField::setFont(const std::string& family, float size)
{
    const bool known = !family.empty() && !platform::FontLocator::findFontFile(family).empty();
    // An empty family or one without a font file becomes the default, and the record shows the
    // name in use, not the one asked for.
    _fontName = known ? family : platform::FontLocator::kDefaultFamily;
    _fontSize = size;
    record("setFont " + _fontName + " " + recordedNumber(size));
    displayChanged();
}

void EditBoxTextField::setTextColor(float red, float green, float blue, float alpha)
{
    _textColor = {red, green, blue, alpha};
    record("setTextColor " + recordedNumber(red) + " " + recordedNumber(green) + " " + recordedNumber(blue) +
           " " + recordedNumber(alpha));
    displayChanged();
}

void EditBoxTextField::setFrame(const Rect& frame)
{
    if (frame == _frame)
        return;
    _frame = frame;
    record("setFrame " + recordedNumber(frame.origin.x) + " " + recordedNumber(frame.origin.y) + " " +
           recordedNumber(frame.size.width) + " " + recordedNumber(frame.size.height));
    // The pump was given the old rectangle, so it is sent again while editing.
    if (_firstResponder)
        openTextInput();
}

bool EditBoxTextField::containsPoint(const Vec2& point) const
{
    return _frame.containsPoint(point);
}

void EditBoxTextField::setHidden(bool hidden)
{
    record(hidden ? "setHidden 1" : "setHidden 0");
    _hidden = hidden;
    displayChanged();
}

void EditBoxTextField::addToView(const void* view)
{
    record("addToView");
    _superview = view;
}

void EditBoxTextField::removeFromSuperview()
{
    record("removeFromSuperview");
    _superview = nullptr;
}

void EditBoxTextField::setKeyboardType(int type)
{
    record("setKeyboardType " + std::to_string(type));
    _keyboardType = type;
}

void EditBoxTextField::setReturnKeyType(int type)
{
    record("setReturnKeyType " + std::to_string(type));
    _returnKeyType = type;
}

void EditBoxTextField::setSecureTextEntry(bool secure)
{
    record(secure ? "setSecureTextEntry 1" : "setSecureTextEntry 0");
    _secureTextEntry = secure;
    displayChanged();
}

void EditBoxTextField::setAutocorrectionType(int type)
{
    record("setAutocorrectionType " + std::to_string(type));
    _autocorrectionType = type;
}

void EditBoxTextField::setAutocapitalizationType(int type)
{
    record("setAutocapitalizationType " + std::to_string(type));
    _autocapitalizationType = type;
}

bool EditBoxTextField::becomeFirstResponder()
{
    if (_firstResponder)
        return true;
    OwnerHold hold(_owner);
    record("becomeFirstResponder");
    // The field taking over ends the other one first, so its owner hears "ended" before this
    // one's "began".
    EditBoxTextField* previous = EditBoxTextFieldRegistry::findActiveField();
    if (previous != nullptr && previous != this)
        previous->resignFirstResponder();
    // Set before asking, so a delegate that opens this field again does not begin twice.
    _firstResponder = true;
    if (_delegate != nullptr && !_delegate->textFieldShouldBeginEditing(this))
    {
        _firstResponder = false;
        return false;
    }
    if (!_firstResponder) // the delegate ended the editing meanwhile
        return false;
    // The field registers and turns text input on only once the delegate has agreed.
    EditBoxTextFieldRegistry::setActiveField(this);
    _markedText.clear();
    _selectionStart = _text.size();
    _selectionLength = 0;
    openTextInput();
    displayChanged();
    return true;
}

void EditBoxTextField::resignFirstResponder()
{
    if (!_firstResponder)
        return;
    OwnerHold hold(_owner);
    record("resignFirstResponder");
    // Cleared before asking, so a delegate that ends the editing again does not end it twice.
    _firstResponder = false;
    if (_delegate != nullptr && !_delegate->textFieldShouldEndEditing(this))
    {
        _firstResponder = true;
        return;
    }
    // Marked text is dropped here, not inserted; to keep it, unmarkText must come first.
    _markedText.clear();
    EditBoxTextFieldRegistry::clearActiveField(this);
    // The delegate may have started another field while being asked, and that one keeps text input
    // on.
    if (EditBoxTextFieldRegistry::findActiveField() == nullptr)
        if (platform::EventPump* pump = textInputPump())
            pump->setTextInputActive(false);
    displayChanged();
}

void EditBoxTextField::insertText(const std::string& text)
{
    OwnerHold hold(_owner);
    _markedText.clear();
    // A lone newline stands for the return key: it goes to the delegate and not into the text, and
    // the delegate's answer is not used. Longer text that contains a newline is inserted like any
    // other.
    if (text == "\n")
    {
        displayChanged();
        if (_delegate != nullptr)
            _delegate->textFieldShouldReturn(this);
        return;
    }
    replaceRange(_selectionStart, _selectionLength, text);
}

void EditBoxTextField::deleteBackward()
{
    OwnerHold hold(_owner);
    _markedText.clear();
    if (_selectionLength > 0)
    {
        replaceRange(_selectionStart, _selectionLength, "");
        return;
    }
    if (_selectionStart == 0)
    {
        displayChanged();
        return;
    }
    // A character can take several bytes: with the caret at 3 in "aé", the start found is 1 and
    // two bytes go.
    const std::size_t start = platform::previousCharacterStart(_text, _selectionStart);
    replaceRange(start, _selectionStart - start, "");
}

// Marked text stays apart from _text, so the delegate hears only of a display change until it is
// committed.
void EditBoxTextField::setMarkedText(const std::string& text)
{
    OwnerHold hold(_owner);
    _markedText = text;
    displayChanged();
}

// Committing goes through insertText, so the delegate can still refuse it, and a selection is
// replaced as by typing.
void EditBoxTextField::unmarkText()
{
    if (_markedText.empty())
        return;
    const std::string text = std::move(_markedText);
    _markedText.clear();
    insertText(text);
}

// Both ends are limited to the text and moved back to a character boundary. In ten ASCII bytes,
// start 8 with length 5 leaves room for 2 and selects 8 to 10. Limiting the length before adding
// also prevents overflow.
void EditBoxTextField::setSelection(std::size_t start, std::size_t length)
{
    const std::size_t first = platform::characterBoundaryAtOrBefore(_text, std::min(start, _text.size()));
    const std::size_t room = _text.size() - first;
    const std::size_t last = platform::characterBoundaryAtOrBefore(_text, first + std::min(length, room));
    _selectionStart = first;
    _selectionLength = last - first;
    displayChanged();
}

std::string EditBoxTextField::getDisplayedText() const
{
    if (_markedText.empty())
        return _text;
    // Marked text is shown in place of the selection: "hello" with 3 bytes selected from 1 and
    // "XY" marked shows "hXYo".
    std::string shown = _text.substr(0, _selectionStart);
    shown += _markedText;
    shown += _text.substr(_selectionStart + _selectionLength);
    return shown;
}

// The caret follows the marked text, or the selection's end when there is none: start 1 with "XY"
// marked gives 3.
std::size_t EditBoxTextField::getDisplayedCaret() const
{
    return _markedText.empty() ? _selectionStart + _selectionLength : _selectionStart + _markedText.size();
}

void EditBoxTextField::replaceRange(std::size_t start, std::size_t length, const std::string& replacement)
{
    const std::string_view text(_text);
    // Bytes are turned into UTF-16 units for the question: in "aé", start 1 and length 2 are asked
    // as 1 and 1. A refusal still refreshes the display, because the caller may already have
    // dropped marked text.
    if (_delegate != nullptr && !_delegate->textFieldShouldChangeCharacters(
                                    this, platform::utf16Length(text.substr(0, start)),
                                    platform::utf16Length(text.substr(start, length)), replacement))
    {
        displayChanged();
        return;
    }
    // The delegate may have changed the text meanwhile: the range is taken anew within it.
    start = std::min(start, _text.size());
    length = std::min(length, _text.size() - start);
    _text.replace(start, length, replacement);
    // Bytes on either side of the change may now form one character: the caret never lands inside it.
    _selectionStart = platform::characterBoundaryAtOrBefore(_text, start + replacement.size());
    _selectionLength = 0;
    displayChanged();
    // Reported last, when the text and the caret already agree.
    if (_delegate != nullptr)
        _delegate->textFieldTextChanged(this);
}

void EditBoxTextField::displayChanged()
{
    if (_delegate != nullptr)
        _delegate->textFieldDisplayChanged(this);
}

// Does nothing without an event pump. The frame is cut to whole numbers, so an origin of 10.7 is
// sent as 10.
void EditBoxTextField::openTextInput() const
{
    platform::EventPump* pump = textInputPump();
    if (pump == nullptr)
        return;
    pump->setTextInputActive(true);
    pump->setTextInputRect(toWhole(_frame.origin.x), toWhole(_frame.origin.y), toWhole(_frame.size.width),
                           toWhole(_frame.size.height));
}

} // namespace tesmo
