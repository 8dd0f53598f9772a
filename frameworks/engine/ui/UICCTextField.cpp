/*
 * Implements a keyboard text field that cuts input at a limit counted in UTF-8 characters and can
 * show a mask in place of the text. Inserted text is trimmed first, then handed to TextFieldTTF,
 * and the mask is drawn again over whatever the base class showed. The delegate methods raise
 * flags, which stay up until a setter clears them.
 */
#include "ui/UICCTextField.h"

#include <algorithm>
#include <string>

namespace tesmo::ui
{

namespace
{

bool startsCharacter(char byte)
{
    // Compared as unsigned, since plain char may be signed. In the two bytes of an accented e, C3
    // A9, C3 starts the character and A9 continues it.
    const auto value = static_cast<unsigned char>(byte);
    return value < 0x80 || value > 0xBF;
}

int characterCount(const std::string& text)
{
    return TextFieldTTF::countCharacters(text.data(), text.size());
}

} // namespace

UICCTextField* UICCTextField::create(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    auto* field = new UICCTextField();
    // Starts with an empty placeholder; a real one is set after init has succeeded.
    if (!field->initWithPlaceHolder("", fontName, fontSize))
    {
        delete field;
        return nullptr;
    }
    field->autorelease();
    if (!placeholder.empty())
        field->setPlaceHolder(placeholder);
    return field;
}

UICCTextField::UICCTextField() = default;

UICCTextField::~UICCTextField() = default;

void UICCTextField::onEnter()
{
    setDelegate(this);
}

bool UICCTextField::onTextFieldAttachWithIME(TextFieldTTF* /*sender*/)
{
    _attachWithIME = true;
    return false;
}

bool UICCTextField::onTextFieldDetachWithIME(TextFieldTTF* /*sender*/)
{
    _detachWithIME = true;
    return false;
}

bool UICCTextField::onTextFieldInsertText(TextFieldTTF* /*sender*/, const char* text, size_t nLen)
{
    // A lone line feed passes without raising the insertion flag.
    if (nLen == 1 && text[0] == '\n')
        return false;
    _insertText = true;
    return _maxLengthEnabled && getCharCount() >= _maxLength;
}

bool UICCTextField::onTextFieldDeleteBackward(TextFieldTTF* /*sender*/, const char* /*delText*/, size_t /*nLen*/)
{
    _deleteBackward = true;
    return false;
}

size_t UICCTextField::prefixLength(const char* bytes, size_t len, int characters)
{
    if (characters <= 0)
        return 0;
    int started = 0;
    for (size_t i = 0; i < len; ++i)
    {
        // The cut falls where one character too many starts. For the bytes 61 C3 A9 62 and a limit
        // of 2, the third start is at index 3, so 3 bytes are kept.
        if (startsCharacter(bytes[i]) && ++started > characters)
            return i;
    }
    return len;
}

void UICCTextField::insertText(const char* text, size_t len)
{
    if (text == nullptr)
        return;
    // The limit counts what is typed before a line end, which still ends the input; a carriage
    // return left before the line feed is dropped with it.
    std::string inserted(text, len);
    // Without a line feed, find gives the largest size_t and the minimum is the whole length.
    const size_t typed = std::min(inserted.find('\n'), inserted.size());
    if (typed > 0 && _maxLengthEnabled)
    {
        const int count = characterCount(getString());
        const size_t kept =
            count >= _maxLength ? 0 : prefixLength(inserted.data(), typed, _maxLength - count);
        if (kept == 0 && typed == inserted.size())
        {
            if (_passwordEnabled)
                setPasswordText(getString());
            return;
        }
        // Example: with a limit of 5 and 3 characters present, "abcd" and a line feed become "ab"
        // and the line feed.
        inserted.erase(kept, typed - kept);
    }
    TextFieldTTF::insertText(inserted.data(), inserted.size());
    // Skipped for an empty field, where an empty mask would wipe the placeholder.
    if (_passwordEnabled && getCharCount() > 0)
        setPasswordText(getString());
}

void UICCTextField::deleteBackward()
{
    TextFieldTTF::deleteBackward();
    if (_passwordEnabled && getCharCount() > 0)
        setPasswordText(getString());
}

void UICCTextField::setMaxLength(int length)
{
    _maxLength = std::max(length, 0);
}

void UICCTextField::setPasswordStyleText(const std::string& styleText)
{
    if (styleText.size() != 1)
        return;
    const auto character = static_cast<unsigned char>(styleText[0]);
    if (character < 33 || character > 126)
        return;
    _passwordStyleText = styleText;
}

void UICCTextField::setPasswordText(const std::string& text)
{
    int shown = characterCount(text);
    if (_maxLengthEnabled)
        shown = std::min(shown, _maxLength);
    std::string mask;
    mask.reserve(static_cast<size_t>(shown) * _passwordStyleText.size());
    for (int i = 0; i < shown; ++i)
        mask += _passwordStyleText;
    Label::setString(mask);
}

} // namespace tesmo::ui
