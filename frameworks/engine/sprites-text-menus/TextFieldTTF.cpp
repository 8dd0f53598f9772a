/*
 * Turns a label into an editable text field fed by the input method. The typed text lives in
 * _inputText, while the label underneath holds only what is shown: that text, bullets or the
 * placeholder. Edits arrive through insertText and deleteBackward, are offered to the delegate
 * first, and normally end in setString, which refreshes the display, colour and character count
 * together. Attaching and detaching also open and close the on-screen keyboard.
 */
#include "sprites-text-menus/TextFieldTTF.h"

#include "core/Director.h"
#include "core/IMEDispatcher.h"
#include "core/StringUtils.h"
#include "platform/GLViewProtocol.h"
#include "platform/ios/GLView.h"

#include <algorithm>

namespace tesmo
{

namespace
{

// Takes three bytes, which the reserve in setString counts on.
constexpr char kBullet[] = "\xE2\x80\xA2";

bool isContinuationByte(char byte)
{
    // Plain char may be signed, and these bytes would then compare as negative numbers.
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x80 && value <= 0xBF;
}

void setKeyboardOpen(bool open)
{
    // Uses the director only if it already exists, so destroying a field late in shutdown does not
    // create a new one.
    Director* director = Director::getInstanceIfCreated();
    if (director == nullptr)
        return;
    if (GLView* view = director->getOpenGLView())
        view->setIMEKeyboardState(open);
}

} // namespace

TextFieldTTF::TextFieldTTF() : Label(nullptr, TextHAlignment::LEFT, TextVAlignment::TOP, false, false) {}

// This body runs before the IMEDelegate base is destroyed, so the dispatcher can still report the
// field as attached. It closes the keyboard directly instead of calling detachWithIME, so the
// delegate is not asked and cannot refuse.
TextFieldTTF::~TextFieldTTF()
{
    // The dispatcher forgets the field with its IMEDelegate part; the keyboard it opened
    // would otherwise stay up with nobody to take its text.
    if (IMEDispatcher::sharedDispatcher()->getAttachedDelegate() == static_cast<IMEDelegate*>(this))
        setKeyboardOpen(false);
}

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                     float fontSize)
{
    auto* field = new TextFieldTTF();
    if (!field->initWithPlaceHolder(placeholder, fontName, fontSize))
    {
        delete field;
        return nullptr;
    }
    // The caller receives an autoreleased field and must retain it or add it to a parent to keep
    // it.
    field->autorelease();
    return field;
}

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                     TextHAlignment alignment, const std::string& fontName,
                                                     float fontSize)
{
    auto* field = new TextFieldTTF();
    if (!field->initWithPlaceHolder(placeholder, dimensions, alignment, fontName, fontSize))
    {
        delete field;
        return nullptr;
    }
    field->autorelease();
    return field;
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize)
{
    _placeHolder = placeholder;
    setSystemFontName(fontName);
    setSystemFontSize(fontSize);
    // These calls name Label on purpose. The field's own setTextColor and setString would store
    // the placeholder's colour and words as if they belonged to the typed text.
    Label::setTextColor(_colorSpaceHolder);
    Label::setString(_placeHolder);
    return true;
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                       TextHAlignment alignment, const std::string& fontName, float fontSize)
{
    // Converting a negative float to unsigned is undefined, so a width of -5 becomes 0 first.
    // Fractions are cut off: 100.7 becomes 100.
    setDimensions(static_cast<unsigned int>(std::max(0.0f, dimensions.width)),
                  static_cast<unsigned int>(std::max(0.0f, dimensions.height)));
    setAlignment(alignment, TextVAlignment::TOP);
    return initWithPlaceHolder(placeholder, fontName, fontSize);
}

// Counts the bytes that start a character: the three bytes 61 C3 A9 hold two, since A9 only
// continues C3. Malformed bytes outside the continuation range count as one each.
int TextFieldTTF::countCharacters(const char* bytes, size_t length)
{
    int count = 0;
    for (size_t i = 0; i < length; ++i)
        count += isContinuationByte(bytes[i]) ? 0 : 1;
    return count;
}

void TextFieldTTF::showPlaceHolder()
{
    Label::setTextColor(_colorSpaceHolder);
    Label::setString(_placeHolder);
}

void TextFieldTTF::setString(const std::string& text)
{
    std::string displayText;
    if (!text.empty())
    {
        _inputText = text;
        if (_secureTextEntry)
        {
            displayText.reserve(_inputText.size() * 3);
            for (size_t i = 0; i < _inputText.size(); ++i)
                displayText += kBullet;
        }
        else
        {
            displayText = _inputText;
        }
    }
    else
    {
        _inputText.clear();
    }

    // The placeholder goes to the label only, so getString still returns an empty string while it
    // shows.
    if (_inputText.empty())
    {
        showPlaceHolder();
    }
    else
    {
        Label::setTextColor(_colorText);
        Label::setString(displayText);
    }
    // Counted from the typed text, so neither bullets nor the placeholder affect the result.
    _charCount = countCharacters(_inputText.data(), _inputText.size());
}

void TextFieldTTF::setTextColor(const Color4B& color)
{
    // Kept apart from the label's colour, which showPlaceHolder overwrites; setString restores it
    // once there is text.
    _colorText = color;
    Label::setTextColor(color);
}

void TextFieldTTF::setColorSpaceHolder(const Color3B& color)
{
    _colorSpaceHolder = Color4B(color);
}

void TextFieldTTF::setColorSpaceHolder(const Color4B& color)
{
    _colorSpaceHolder = color;
}

void TextFieldTTF::setPlaceHolder(const std::string& text)
{
    _placeHolder = text;
    // With text typed in, the new placeholder is only stored and appears when the field next
    // becomes empty.
    if (_inputText.empty())
        showPlaceHolder();
}

void TextFieldTTF::setSecureTextEntry(bool secure)
{
    if (_secureTextEntry == secure)
        return;
    _secureTextEntry = secure;
    // Passes the unchanged text through setString to rebuild what is shown in the new mode.
    setString(_inputText);
}

bool TextFieldTTF::attachWithIME()
{
    const bool attached = IMEDelegate::attachWithIME();
    // Opens only after the base call succeeds, so a refused attach leaves the keyboard as it was.
    if (attached)
        setKeyboardOpen(true);
    return attached;
}

bool TextFieldTTF::detachWithIME()
{
    const bool detached = IMEDelegate::detachWithIME();
    if (detached)
        setKeyboardOpen(false);
    return detached;
}

bool TextFieldTTF::canAttachWithIME()
{
    // The delegate answers true to refuse, hence the negation; without a delegate attaching is
    // allowed.
    return _delegate == nullptr || !_delegate->onTextFieldAttachWithIME(this);
}

bool TextFieldTTF::canDetachWithIME()
{
    return _delegate == nullptr || !_delegate->onTextFieldDetachWithIME(this);
}

// Text before the first line feed is inserted, and the rest is dropped. For "ab\ncd" the delegate
// is offered "ab", then "\n", and "cd" is lost. Accepting the line feed detaches the field;
// refusing either piece returns at once, so a refused "ab" also leaves the field attached.
void TextFieldTTF::insertText(const char* text, size_t len)
{
    if (text == nullptr || len == 0)
        return;
    // A carriage return before the line feed is part of the line end that ends the input.
    std::string inserted = StringUtils::joinCarriageReturnLineFeeds(std::string(text, len));
    const size_t lineFeed = inserted.find('\n');
    const bool endsInput = lineFeed != std::string::npos;
    if (endsInput)
        inserted.resize(lineFeed);

    if (!inserted.empty())
    {
        if (_delegate != nullptr && _delegate->onTextFieldInsertText(this, inserted.data(), inserted.size()))
            return;
        _charCount += countCharacters(inserted.data(), inserted.size());
        setString(_inputText + inserted);
    }

    if (!endsInput)
        return;
    if (_delegate != nullptr && _delegate->onTextFieldInsertText(this, "\n", 1))
        return;
    detachWithIME();
}

void TextFieldTTF::deleteBackward()
{
    if (_inputText.empty())
        return;
    // Steps back from the last byte to the start of its character, so a multibyte character is
    // deleted whole. For the bytes 61 C3 A9, start moves from 2 to 1, the piece is two bytes long
    // and 61 remains. The start > 0 test ends the walk when the text holds nothing but
    // continuation bytes.
    size_t start = _inputText.size() - 1;
    while (start > 0 && isContinuationByte(_inputText[start]))
        --start;
    const size_t pieceLength = _inputText.size() - start;

    // Asked before anything changes. The pointer leads into _inputText, so the delegate must copy
    // the bytes if it wants them after the call.
    if (_delegate != nullptr && _delegate->onTextFieldDeleteBackward(this, _inputText.data() + start, pieceLength))
        return;

    if (pieceLength == _inputText.size())
    {
        _inputText.clear();
        _charCount = 0;
        showPlaceHolder();
        return;
    }
    setString(_inputText.substr(0, start));
}

void TextFieldTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A delegate that returns true replaces the whole label visit, so Label::visit does not run
    // for that call.
    if (_delegate != nullptr && _delegate->onVisit(this, renderer, parentTransform, parentFlags))
        return;
    Label::visit(renderer, parentTransform, parentFlags);
}

} // namespace tesmo
