/*
 * Binds one native text field to an edit box back end. Placement and focus requests go down to the
 * field, and the field's delegate callbacks come back up as display refreshes and script events.
 * initWithFrame has to run first, because the placement and keyboard calls use the field without
 * testing for it. The edit state is switched before scripts are told, so a script that asks during
 * an event sees the new state.
 */
#include "platform/ios/CCEditBoxImplIOS_objc.h"

#include "core/Director.h"
#include "core/Scheduler.h"
#include "core/ScriptEngineManager.h"
#include "core/ScriptEngineProtocol.h"
#include "core/ScriptEvent.h"
#include "extensions/EditBox.h"
#include "platform/ios/CCCustomUITextField.h"
#include "platform/ios/CCEAGLView.h"
#include "platform/ios/EditBoxImplIOS.h"
#include "platform/ios/GLView.h"
#include "platform/linux/EditableText.h"

namespace tesmo::extension
{

namespace
{

// Together with the target pointer this key names one scheduled call, so two edit boxes can share
// the key without cancelling each other's.
constexpr const char* kAnimationKey = "CCEditBoxImplIOS_objc.animationSelector";

// Null when the director has no GL view or that view holds no native view, so callers that use the
// result test it first.
CCEAGLView* eaglView()
{
    GLView* glView = Director::getInstance()->getOpenGLView();
    return glView != nullptr ? static_cast<CCEAGLView*>(glView->getEAGLView()) : nullptr;
}

} // namespace

CCEditBoxImplIOS_objc::~CCEditBoxImplIOS_objc()
{
    // The scheduled lambda captures this object, so it has to be removed before the object goes.
    if (Scheduler* scheduler = Director::getInstance()->getScheduler())
        scheduler->unschedule(kAnimationKey, this);
    if (_textField == nullptr)
        return;
    // The box is going away: nothing may reach it or hold it any more.
    _textField->setDelegate(nullptr);
    _textField->setOwner(nullptr);
    // Resigning comes after the delegate is cleared, so ending the edit here does not call back
    // into an object under destruction.
    _textField->resignFirstResponder();
    _textField->removeFromSuperview();
}

bool CCEditBoxImplIOS_objc::initWithFrame(const Rect& frame, EditBoxImplIOS* editBox)
{
    // A second call is refused and leaves the first field, with its delegate and owner, as it was.
    if (_textField != nullptr)
        return false;
    _editState = false;
    _textField = std::make_unique<CCCustomUITextField>(frame);
    _textField->setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
    // The font takes two thirds of the frame's height: a frame 30 points high gives a size of 20.
    _textField->setFont("", frame.size.height * 2.0f / 3.0f);
    _textField->setDelegate(this);
    _textField->setHidden(true);
    _textField->setReturnKeyType(EditBoxTextField::kReturnKeyDefault);
    _editBox = editBox;
    // The owner is the edit box itself, not the back end that was passed in.
    _textField->setOwner(editBox != nullptr ? editBox->getEditBox() : nullptr);
    return true;
}

void CCEditBoxImplIOS_objc::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance)
{
    if (CCEAGLView* view = eaglView())
        view->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
}

void CCEditBoxImplIOS_objc::setPosition(const Vec2& position)
{
    // The frame is read, changed and written back whole, so a move keeps the size; setContentSize
    // keeps the origin in the same way.
    Rect frame = _textField->getFrame();
    frame.origin = position;
    _textField->setFrame(frame);
}

void CCEditBoxImplIOS_objc::setContentSize(const Size& size)
{
    Rect frame = _textField->getFrame();
    frame.size = size;
    _textField->setFrame(frame);
}

void CCEditBoxImplIOS_objc::openKeyboard()
{
    // The field joins the view before it asks for focus.
    _textField->addToView(eaglView());
    _textField->becomeFirstResponder();
}

void CCEditBoxImplIOS_objc::closeKeyboard()
{
    // The field may take the box (and this object) with it when a script frees the box.
    CCCustomUITextField* field = _textField.get();
    field->removeFromSuperview();
    field->resignFirstResponder();
}

void CCEditBoxImplIOS_objc::animationSelector()
{
    if (CCEAGLView* view = eaglView())
        view->doAnimationWhenAnotherEditBeClicked();
}

bool CCEditBoxImplIOS_objc::textFieldShouldReturn(EditBoxTextField* field)
{
    if (field == _textField.get())
        field->resignFirstResponder();
    return false;
}

bool CCEditBoxImplIOS_objc::textFieldShouldBeginEditing(EditBoxTextField* /*field*/)
{
    _editState = true;
    const CCEAGLView* view = eaglView();
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // A keyboard that is already up means the edit moved here from elsewhere. Zero interval,
    // repeat and delay make the call run once, on a scheduler update rather than inside this
    // callback.
    if (view != nullptr && view->isKeyboardShown() && scheduler != nullptr)
        scheduler->schedule([this](float) { animationSelector(); }, this, 0.0f, 0, 0.0f, false,
                            kAnimationKey);
    sendScriptEvent("began");
    return true;
}

bool CCEditBoxImplIOS_objc::textFieldShouldEndEditing(EditBoxTextField* /*field*/)
{
    _editState = false;
    _editBox->refreshInactiveText();
    sendScriptEvent("ended");
    sendScriptEvent("return");
    _editBox->onEndEditing();
    return true;
}

bool CCEditBoxImplIOS_objc::textFieldShouldChangeCharacters(EditBoxTextField* field, std::size_t /*location*/,
                                                            std::size_t length,
                                                            const std::string& replacement)
{
    // A negative limit means no limit; zero refuses any change that would leave text in the field.
    const int maxLength = _editBox->getMaxLength();
    if (maxLength < 0)
        return true;
    // Lengths count UTF-16 units, so a character outside the basic plane takes two. With a limit
    // of 5 and the text "abcd", replacing two units by "xyz" gives 4 - 2 + 3 = 5 and passes; one
    // letter more is refused.
    const std::size_t current = platform::utf16Length(field->getText());
    // The replaced length is capped at the current one, since the unsigned subtraction would
    // otherwise wrap to a huge number.
    const std::size_t kept = current - std::min(length, current);
    return kept + platform::utf16Length(replacement) <= static_cast<std::size_t>(maxLength);
}

void CCEditBoxImplIOS_objc::textFieldTextChanged(EditBoxTextField* /*field*/)
{
    sendScriptEvent("changed");
}

void CCEditBoxImplIOS_objc::textFieldDisplayChanged(EditBoxTextField* /*field*/)
{
    if (_editBox != nullptr)
        _editBox->refreshEditingDisplay();
}

void CCEditBoxImplIOS_objc::sendScriptEvent(const char* name) const
{
    EditBox* box = _editBox != nullptr ? _editBox->getEditBox() : nullptr;
    // A handler of 0 means that no script listens to this box.
    if (box == nullptr || box->getScriptEditBoxHandler() == 0)
        return;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (engine == nullptr)
        return;
    // The event only points at this local data, so it is valid no longer than the sendEvent call.
    CommonEventData data(box->getScriptEditBoxHandler(), name, box, "");
    ScriptEvent event{ScriptEventType::Common, &data};
    engine->sendEvent(&event);
}

} // namespace tesmo::extension
