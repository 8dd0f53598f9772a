#pragma once

#include "extensions/EditBoxImpl.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tesmo
{
class Label;
class LayerColor;
} // namespace tesmo

namespace tesmo::extension
{

class CCEditBoxImplIOS_objc;

// The edit box's back end over the platform's text field. While the box is not edited the field is
// hidden and two labels of the box show its text (masked for passwords) or its placeholder; while
// it is edited the field lies over the box, at its top-left corner, and the engine draws the field's
// live text with a caret in the field's font and colour. Every forwarded call is recorded, for
// tests.
class EditBoxImplIOS : public EditBoxImpl
{
public:
    // The masking character of a secure text.
    static constexpr const char* kMaskCharacter = "\xE2\x97\x8F";
    // Design units between the box's left edge and its labels.
    static constexpr float kLabelInset = 5.0f;
    static constexpr int kLabelZOrder = 9999;
    static constexpr float kCaretWidth = 2.0f;

    explicit EditBoxImplIOS(EditBox* editBox);
    ~EditBoxImplIOS() override;

    bool initWithSize(const Size& size) override;
    void setFont(const char* fontName, int fontSize) override;
    void setFontColor(const Color3B& colour) override;
    void setPlaceholderFont(const char* fontName, int fontSize) override;
    void setPlaceholderFontColor(const Color3B& colour) override;
    void setInputMode(int inputMode) override;
    void setInputFlag(int inputFlag) override;
    void setMaxLength(int maxLength) override;
    int getMaxLength() override { return _maxTextLength; }
    void setReturnType(int returnType) override;
    bool isEditing() override;
    void setText(const char* text) override;
    const char* getText() override;
    void setPlaceHolder(const char* placeholder) override;
    void doAnimationWhenKeyboardMove(float duration, float distance) override;
    void openKeyboard() override;
    void closeKeyboard() override;
    void setPosition(const Vec2& position) override;
    void setVisible(bool visible) override;
    void setContentSize(const Size& size) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void updatePosition(float dt) override;
    void visit() override;
    void onEnter() override;

    virtual void refreshInactiveText();
    virtual void onEndEditing();

    // Redraws the field's live text and caret, shown while the field is.
    void refreshEditingDisplay();

    CCEditBoxImplIOS_objc* getSystemControl() const { return _systemControl.get(); }
    Label* getTextLabel() const { return _label; }
    Label* getPlaceholderLabel() const { return _labelPlaceHolder; }
    Label* getEditingLabel() const { return _editingLabel; }
    LayerColor* getCaret() const { return _caret; }
    const std::vector<std::string>& getRecordedCalls() const { return _calls; }
    void clearRecordedCalls() { _calls.clear(); }

private:
    void initInactiveLabels(const Size& size);
    void placeInactiveLabels();
    void setInactiveText(const char* text);
    void adjustTextFieldPosition();
    Size pointsOfDesignSize(const Size& size) const;
    void record(std::string_view call) { _calls.emplace_back(call); }

    Label* _label = nullptr;
    Label* _labelPlaceHolder = nullptr;
    Size _contentSize;
    Vec2 _position;
    Vec2 _anchorPoint{0.5f, 0.5f};
    std::unique_ptr<CCEditBoxImplIOS_objc> _systemControl;
    int _maxTextLength = -1;
    bool _inRetinaMode = false;
    // The field as the engine draws it.
    Label* _editingLabel = nullptr;
    LayerColor* _caret = nullptr;
    // What getText last returned.
    std::string _textCopy;
    std::vector<std::string> _calls;
};

} // namespace tesmo::extension
