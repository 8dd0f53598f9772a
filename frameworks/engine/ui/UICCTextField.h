#pragma once

#include "sprites-text-menus/TextFieldDelegate.h"
#include "sprites-text-menus/TextFieldTTF.h"

#include <cstddef>
#include <string>

namespace tesmo::ui
{

// The text field behind TextField: a keyboard text field with a length limit in UTF-8
// characters, a password mask, and four flags that record what the keyboard did, for the widget
// to report on its next frame. It is its own delegate.
class UICCTextField : public TextFieldTTF, public TextFieldDelegate
{
public:
    static UICCTextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);

    // Only makes the field its own delegate: the node's entering is not run.
    void onEnter() override;

    bool onTextFieldAttachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(TextFieldTTF* sender) override;
    // Records the insertion; refuses it once the length limit is reached. A lone line feed is let through.
    bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t nLen) override;
    bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* delText, size_t nLen) override;

    // Text beyond the length limit is cut at a character boundary inside the len bytes given.
    void insertText(const char* text, size_t len) override;
    void deleteBackward() override;

    void setMaxLengthEnabled(bool enabled) { _maxLengthEnabled = enabled; }
    bool isMaxLengthEnabled() const { return _maxLengthEnabled; }
    // In UTF-8 characters; a negative length counts as 0.
    void setMaxLength(int length);
    int getMaxLength() const { return _maxLength; }

    void setPasswordEnabled(bool enabled) { _passwordEnabled = enabled; }
    bool isPasswordEnabled() const { return _passwordEnabled; }
    // Only one printable ASCII character other than space is taken; anything else keeps the mask.
    void setPasswordStyleText(const std::string& styleText);
    const std::string& getPasswordStyleText() const { return _passwordStyleText; }
    // Shows the mask once per character of the text (up to the length limit); the input text is
    // left as it is.
    void setPasswordText(const std::string& text);

    void setAttachWithIME(bool attach) { _attachWithIME = attach; }
    bool getAttachWithIME() const { return _attachWithIME; }
    void setDetachWithIME(bool detach) { _detachWithIME = detach; }
    bool getDetachWithIME() const { return _detachWithIME; }
    void setInsertText(bool insert) { _insertText = insert; }
    bool getInsertText() const { return _insertText; }
    void setDeleteBackward(bool deleteBackward) { _deleteBackward = deleteBackward; }
    bool getDeleteBackward() const { return _deleteBackward; }

    // The bytes of the first `characters` UTF-8 characters of the len bytes, never past len.
    static size_t prefixLength(const char* bytes, size_t len, int characters);

protected:
    UICCTextField();
    ~UICCTextField() override;

    bool _maxLengthEnabled = false;
    int _maxLength = 0;
    bool _passwordEnabled = false;
    std::string _passwordStyleText = "*";
    bool _attachWithIME = false;
    bool _detachWithIME = false;
    bool _insertText = false;
    bool _deleteBackward = false;
};

} // namespace tesmo::ui
