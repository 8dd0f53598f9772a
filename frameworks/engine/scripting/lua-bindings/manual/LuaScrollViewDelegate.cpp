/*
 * Forwards a view's scroll and zoom callbacks to the script function registered for that view and
 * event type. Both go through one helper that looks the handler up on every event, so the delegate
 * itself keeps no state.
 */
#include "scripting/lua-bindings/manual/LuaScrollViewDelegate.h"

#include "core/ScriptEvent.h"
#include "extensions/ScrollView.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

namespace tesmo
{
namespace
{

void sendViewEvent(extension::ScrollView* view, ScriptHandlerMgr::HandlerType type)
{
    LuaEngine* engine = LuaEngine::getInstanceIfCreated();
    if (view == nullptr || engine == nullptr)
        return;
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(static_cast<Ref*>(view), type);
    // An id of 0 means the script registered nothing for this event, which is then dropped.
    if (handler == 0)
        return;
    CommonEventData data(handler, "");
    ScriptEvent event{ScriptEventType::Common, &data};
    engine->sendEvent(&event);
}

} // namespace

LuaScrollViewDelegate* LuaScrollViewDelegate::create()
{
    // Autoreleased: a caller that keeps it must retain it.
    auto* delegate = new LuaScrollViewDelegate();
    delegate->autorelease();
    return delegate;
}

void LuaScrollViewDelegate::scrollViewDidScroll(extension::ScrollView* view)
{
    sendViewEvent(view, ScriptHandlerMgr::HandlerType::ScrollViewScroll);
}

void LuaScrollViewDelegate::scrollViewDidZoom(extension::ScrollView* view)
{
    sendViewEvent(view, ScriptHandlerMgr::HandlerType::ScrollViewZoom);
}

} // namespace tesmo
