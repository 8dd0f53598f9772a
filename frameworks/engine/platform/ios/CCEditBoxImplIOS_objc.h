#pragma once

#include "core/math/Rect.h"
#include "platform/linux/EditBoxTextFieldDelegate.h"

#include <memory>

namespace tesmo::extension
{

class CCCustomUITextField;
class EditBoxImplIOS;

// The text field's delegate for one edit box: it places the field, opens and closes it, applies the
// max-length rule and turns the field's editing into the script events "began", "ended",
// "return" and "changed" of the box.
class CCEditBoxImplIOS_objc : public EditBoxTextFieldDelegate
{
public:
    CCEditBoxImplIOS_objc() = default;
    // Ends an editing in progress without telling the box.
    ~CCEditBoxImplIOS_objc() override;
    CCEditBoxImplIOS_objc(const CCEditBoxImplIOS_objc&) = delete;
    CCEditBoxImplIOS_objc& operator=(const CCEditBoxImplIOS_objc&) = delete;

    // A hidden field of the frame (view points), white text in the system font.
    bool initWithFrame(const Rect& frame, EditBoxImplIOS* editBox);

    CCCustomUITextField* getTextField() const { return _textField.get(); }
    EditBoxImplIOS* getEditBox() const { return _editBox; }
    bool getEditState() const { return _editState; }

    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    // The frame's top-left corner, in view points.
    void setPosition(const Vec2& position);
    void setContentSize(const Size& size);
    void visit() {}
    void openKeyboard();
    void closeKeyboard();
    void animationSelector();

    bool textFieldShouldReturn(EditBoxTextField* field) override;
    bool textFieldShouldBeginEditing(EditBoxTextField* field) override;
    bool textFieldShouldEndEditing(EditBoxTextField* field) override;
    bool textFieldShouldChangeCharacters(EditBoxTextField* field, std::size_t location, std::size_t length,
                                         const std::string& replacement) override;
    void textFieldTextChanged(EditBoxTextField* field) override;
    void textFieldDisplayChanged(EditBoxTextField* field) override;

private:
    void sendScriptEvent(const char* name) const;

    std::unique_ptr<CCCustomUITextField> _textField;
    EditBoxImplIOS* _editBox = nullptr;
    bool _editState = false;
};

} // namespace tesmo::extension
