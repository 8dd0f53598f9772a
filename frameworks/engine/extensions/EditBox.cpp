/*
 * Joins a button to a platform text field. Initialisation sets up the button first, then creates
 * the back end and registers the tap action; from then on settings and node changes made on the
 * box are passed to the back end as well. A tap leads through touchDownAction to the native
 * keyboard, and the keyboard's notices come back here to work out how far the box must move.
 * Outside initialisation the back end is tested for null before each use, because a box can exist
 * without one.
 */
#include "extensions/EditBox.h"

#include "core/ScriptEngineManager.h"
#include "core/ScriptEngineProtocol.h"
#include "core/Timer.h"
#include "core/math/AffineTransform.h"
#include "extensions/EditBoxImpl.h"
#include "extensions/Scale9Sprite.h"

namespace tesmo::extension
{

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* pressedSprite,
                         Scale9Sprite* disabledSprite)
{
    auto* box = new EditBox();
    if (!box->initWithSizeAndBackgroundSprite(size, normalSprite))
    {
        // The new box still has its first reference, and releasing that destroys it.
        box->release();
        return nullptr;
    }
    // The optional backgrounds wait until the button has been initialised with the normal one.
    if (pressedSprite != nullptr)
        box->setBackgroundSpriteForState(pressedSprite, State::HIGHLIGHTED);
    if (disabledSprite != nullptr)
        box->setBackgroundSpriteForState(disabledSprite, State::DISABLED);
    box->autorelease();
    return box;
}

EditBox::EditBox() = default;

EditBox::~EditBox()
{
    // The back end leaves the registry and closes the text input quietly: a script must not hear
    // of a box that is going away.
    _editBoxImpl.reset();
    unregisterScriptEditBoxHandler();
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite)
{
    // The back end doubles as the mark of a finished initialisation. It is tested first, so a
    // second run is refused before the button is touched.
    if (_editBoxImpl != nullptr || !ControlButton::initWithBackgroundSprite(normalSprite))
        return false;
    // The caller owns what the factory returns, so it goes straight into the unique pointer.
    _editBoxImpl.reset(__createSystemEditBox(this));
    _editBoxImpl->initWithSize(size);
    _editBoxImpl->setInputMode(static_cast<int>(InputMode::ANY));
    setZoomOnTouchDown(false);
    // The size and position are set once the back end exists, so that the overrides below can
    // forward them to it.
    setPreferredSize(size);
    setPosition(Vec2(0.0f, 0.0f));
    // Despite its name, the action runs when the finger lifts inside the box, so a press that
    // slides off does not open the keyboard.
    addTargetWithActionForControlEvents(this, controlHandler(&EditBox::touchDownAction),
                                        Control::EventType::TOUCH_UP_INSIDE);
    return true;
}

// ---- Text and fonts ----

void EditBox::setText(const char* text)
{
    if (text == nullptr)
        return;
    // Records only what was set from code; text typed by the user does not reach this field.
    _text = text;
    if (_editBoxImpl != nullptr)
        _editBoxImpl->setText(text);
}

const char* EditBox::getText() const
{
    // Asks the back end rather than _text, so that typed text is included, and turns a null answer
    // into an empty string so that callers get a usable pointer.
    if (_editBoxImpl == nullptr)
        return "";
    const char* text = _editBoxImpl->getText();
    return text != nullptr ? text : "";
}

void EditBox::setPlaceHolder(const char* placeholder)
{
    if (placeholder == nullptr)
        return;
    _placeHolder = placeholder;
    if (_editBoxImpl != nullptr)
        _editBoxImpl->setPlaceHolder(placeholder);
}

void EditBox::setFont(const char* fontName, int fontSize)
{
    if (fontName == nullptr)
        return;
    _fontName = fontName;
    _fontSize = fontSize;
    if (_editBoxImpl != nullptr)
        _editBoxImpl->setFont(fontName, fontSize);
}

void EditBox::setFontName(const char* fontName)
{
    if (fontName == nullptr)
        return;
    _fontName = fontName;
    // The back end takes name and size together, and -1 marks a size not set yet.
    // setFontName("Body") followed by setFontSize(24) stores the name first, then sends both in
    // the second call.
    if (_editBoxImpl != nullptr && _fontSize != -1)
        _editBoxImpl->setFont(_fontName.c_str(), _fontSize);
}

void EditBox::setFontSize(int fontSize)
{
    _fontSize = fontSize;
    // The mirror of setFontName: without a name the size is only stored, and a later setFontName
    // sends the pair.
    if (_editBoxImpl != nullptr && !_fontName.empty())
        _editBoxImpl->setFont(_fontName.c_str(), _fontSize);
}

void EditBox::setFontColor(const Color3B& colour)
{
    _colText = colour;
    if (_editBoxImpl != nullptr)
        _editBoxImpl->setFontColor(colour);
}

void EditBox::setPlaceholderFont(const char* fontName, int fontSize)
{
    if (fontName == nullptr)
        return;
    _placeholderFontName = fontName;
    _placeholderFontSize = fontSize;
    if (_editBoxImpl != nullptr)
        _editBoxImpl->setPlaceholderFont(fontName, fontSize);
}

void EditBox::setPlaceholderFontName(const char* fontName)
{
    if (fontName == nullptr)
        return;
    _placeholderFontName = fontName;
    // Follows the same rule as the text font, with its own name and size: nothing is sent until
    // both are known.
    if (_editBoxImpl != nullptr && _placeholderFontSize != -1)
        _editBoxImpl->setPlaceholderFont(_placeholderFontName.c_str(), _placeholderFontSize);
}

void EditBox::setPlaceholderFontSize(int fontSize)
{
    _placeholderFontSize = fontSize;
    if (_editBoxImpl != nullptr && !_placeholderFontName.empty())
        _editBoxImpl->setPlaceholderFont(_placeholderFontName.c_str(), _placeholderFontSize);
}

void EditBox::setPlaceholderFontColor(const Color3B& colour)
{
    _colPlaceHolder = colour;
    if (_editBoxImpl != nullptr)
        _editBoxImpl->setPlaceholderFontColor(colour);
}

// ---- Keyboard settings ----

void EditBox::setInputMode(InputMode inputMode)
{
    _editBoxInputMode = inputMode;
    if (_editBoxImpl != nullptr)
        _editBoxImpl->setInputMode(static_cast<int>(inputMode));
}

void EditBox::setInputFlag(InputFlag inputFlag)
{
    _editBoxInputFlag = inputFlag;
    if (_editBoxImpl != nullptr)
        _editBoxImpl->setInputFlag(static_cast<int>(inputFlag));
}

void EditBox::setReturnType(KeyboardReturnType returnType)
{
    if (_editBoxImpl != nullptr)
        _editBoxImpl->setReturnType(static_cast<int>(returnType));
}

void EditBox::setMaxLength(int maxLength)
{
    _maxLength = maxLength;
    if (_editBoxImpl != nullptr)
        _editBoxImpl->setMaxLength(maxLength);
}

// ---- Node overrides ----

void EditBox::setPosition(const Vec2& position)
{
    // The button is updated first in this and the next overrides, so the back end hears of a
    // change when the node already has it.
    ControlButton::setPosition(position);
    if (_editBoxImpl != nullptr)
        _editBoxImpl->setPosition(position);
}

void EditBox::setAnchorPoint(const Vec2& anchorPoint)
{
    ControlButton::setAnchorPoint(anchorPoint);
    if (_editBoxImpl != nullptr)
        _editBoxImpl->setAnchorPoint(anchorPoint);
}

void EditBox::setContentSize(const Size& size)
{
    ControlButton::setContentSize(size);
    if (_editBoxImpl != nullptr)
        _editBoxImpl->setContentSize(size);
}

void EditBox::setVisible(bool visible)
{
    ControlButton::setVisible(visible);
    if (_editBoxImpl != nullptr)
        _editBoxImpl->setVisible(visible);
}

void EditBox::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    ControlButton::visit(renderer, parentTransform, parentFlags);
    if (_editBoxImpl != nullptr)
        _editBoxImpl->visit();
}

void EditBox::onEnter()
{
    ControlButton::onEnter();
    if (_editBoxImpl != nullptr)
        _editBoxImpl->onEnter();
    // Moving a parent does not call this box's setPosition, so the native field is placed again at
    // a fixed interval, starting without delay.
    schedule(static_cast<ScheduleSelector>(&EditBox::updatePosition), kPositionUpdateInterval, kRepeatForever,
             0.0f);
}

void EditBox::onExit()
{
    ControlButton::onExit();
    // The native field is outside the scene graph, so leaving the scene has to close the keyboard
    // explicitly.
    if (_editBoxImpl != nullptr)
        _editBoxImpl->closeKeyboard();
}

void EditBox::updatePosition(float dt)
{
    if (_editBoxImpl != nullptr)
        _editBoxImpl->updatePosition(dt);
}

void EditBox::touchDownAction(Ref* /*sender*/, Control::EventType /*controlEvent*/)
{
    if (_editBoxImpl != nullptr)
        _editBoxImpl->openKeyboard();
}

// ---- Script handler ----

void EditBox::registerScriptEditBoxHandler(int handler)
{
    // The earlier handler must go back to the engine before its id is overwritten, or it could no
    // longer be removed.
    unregisterScriptEditBoxHandler();
    _scriptEditBoxHandler = handler;
}

void EditBox::unregisterScriptEditBoxHandler()
{
    // Zero stands for no handler, which makes a repeated call harmless, including the one from the
    // destructor.
    if (_scriptEditBoxHandler == 0)
        return;
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        engine->removeScriptHandler(_scriptEditBoxHandler);
    // Cleared even when there is no script engine to take the handler back.
    _scriptEditBoxHandler = 0;
}

// ---- Keyboard notices ----

void EditBox::keyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    // The box's own rectangle is carried into world space, where it is compared with the
    // keyboard's final rectangle.
    Rect rect = RectApplyAffineTransform(Rect(0.0f, 0.0f, _contentSize.width, _contentSize.height),
                                         getNodeToWorldAffineTransform());
    // Lowering the rectangle puts the margin into both the overlap test and the distance. With the
    // box's bottom at 100 and the keyboard's top at 300, the bottom becomes 96 and the distance
    // 204, so the lifted box ends at 304, 4 above the keyboard.
    rect.origin.y -= kKeyboardMargin;
    if (!rect.intersectsRect(info.end))
        return;
    // Kept in a field because keyboardWillHide needs the same distance to undo the move.
    _adjustHeight = info.end.getMaxY() - rect.getMinY();
    if (_editBoxImpl != nullptr)
        _editBoxImpl->doAnimationWhenKeyboardMove(info.duration, _adjustHeight);
}

void EditBox::keyboardDidShow(IMEKeyboardNotificationInfo& /*info*/) {}

void EditBox::keyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    // The negative distance moves down by what keyboardWillShow stored, over the hiding keyboard's
    // own duration.
    if (_editBoxImpl != nullptr)
        _editBoxImpl->doAnimationWhenKeyboardMove(info.duration, -_adjustHeight);
}

void EditBox::keyboardDidHide(IMEKeyboardNotificationInfo& /*info*/) {}

} // namespace tesmo::extension
