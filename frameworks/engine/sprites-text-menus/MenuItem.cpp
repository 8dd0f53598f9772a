/*
 * Implements the basic clickable node: creation, its rectangle, the selected flag and activation.
 * A Menu calls selected and unselected as the finger moves, then activate, which runs the callback
 * first and the script event second.
 */
#include "sprites-text-menus/MenuItem.h"

#include "core/ScriptEngineManager.h"
#include "core/ScriptEngineProtocol.h"
#include "core/ScriptEvent.h"
#include "core/StringUtils.h"

namespace tesmo
{

MenuItem* MenuItem::create()
{
    return create(nullptr);
}

MenuItem* MenuItem::create(const ccMenuCallback& callback)
{
    auto* item = new MenuItem();
    if (!item->initWithCallback(callback))
    {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

MenuItem::~MenuItem()
{
    // Balances the reference held on the target.
    if (_target != nullptr)
        _target->release();
}

bool MenuItem::initWithCallback(const ccMenuCallback& callback)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

Rect MenuItem::rect() const
{
    // The size is unscaled. Position (100, 50), size 40 by 20 and a centred anchor give an origin
    // of (80, 40).
    const Size& size = getContentSize();
    const Vec2& anchor = getAnchorPoint();
    return Rect(_position.x - size.width * anchor.x, _position.y - size.height * anchor.y, size.width,
                size.height);
}

void MenuItem::selected()
{
    _selected = true;
}

void MenuItem::unselected()
{
    _selected = false;
}

void MenuItem::activate()
{
    // A disabled item ignores direct calls too, not just touches.
    if (!_enabled)
        return;
    // The callback or the script handler may remove the item or its menu; it stays alive
    // until both have run.
    retain();
    if (_callback)
        _callback(this);
    if (_scriptType != ScriptType::None)
    {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        {
            // The record and event live on the stack, so they are valid only during sendEvent.
            ObjectEventData record{static_cast<Node*>(this), nullptr};
            ScriptEvent event{ScriptEventType::MenuItemClicked, &record};
            engine->sendEvent(&event);
        }
    }
    release();
}

std::string MenuItem::getDescription() const
{
    return StringUtils::format("<MenuItem | tag = %d>", _tag);
}

} // namespace tesmo
