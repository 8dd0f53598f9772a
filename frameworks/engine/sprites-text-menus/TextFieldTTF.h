#pragma once

#include "core/Colors.h"
#include "core/IMEDelegate.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/TextFieldDelegate.h"

#include <cstddef>
#include <string>

namespace tesmo
{

// A system-font label that edits one line of text through the keyboard. Once attached to
// the IMEDispatcher it takes the inserted text and backward deletions, and shows the text
// (as bullets in secure mode) or, while the text is empty, a placeholder in its own colour.
// Inserted bytes are taken as given: any bytes, counted by length, never past it.
class TextFieldTTF : public Label, public IMEDelegate
{
public:
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                  float fontSize);
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                  TextHAlignment alignment, const std::string& fontName,
                                                  float fontSize);

    bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);
    bool initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextHAlignment alignment,
                             const std::string& fontName, float fontSize);

    // Not retained; it must outlive the field or be cleared.
    TextFieldDelegate* getDelegate() const { return _delegate; }
    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }

    int getCharCount() const { return _charCount; }

    void setString(const std::string& text) override;
    const std::string& getString() const override { return _inputText; }
    void setTextColor(const Color4B& color) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    bool attachWithIME() override;
    bool detachWithIME() override;
    virtual const Color4B& getColorSpaceHolder() const { return _colorSpaceHolder; }
    // Neither redraws: the colour shows the next time the placeholder does.
    virtual void setColorSpaceHolder(const Color3B& color);
    virtual void setColorSpaceHolder(const Color4B& color);
    virtual void setPlaceHolder(const std::string& text);
    virtual const std::string& getPlaceHolder() const { return _placeHolder; }
    virtual void setSecureTextEntry(bool secure);
    virtual bool isSecureTextEntry() const { return _secureTextEntry; }

    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void insertText(const char* text, size_t len) override;
    void deleteBackward() override;
    const std::string& getContentText() override { return _inputText; }

    // UTF-8 characters: bytes that are not continuation bytes.
    static int countCharacters(const char* bytes, size_t length);

protected:
    TextFieldTTF();
    ~TextFieldTTF() override;

    void showPlaceHolder();

    TextFieldDelegate* _delegate = nullptr;
    int _charCount = 0;
    std::string _inputText;
    std::string _placeHolder;
    Color4B _colorSpaceHolder = Color4B(127, 127, 127, 255);
    Color4B _colorText = Color4B::WHITE;
    bool _secureTextEntry = false;
};

} // namespace tesmo
