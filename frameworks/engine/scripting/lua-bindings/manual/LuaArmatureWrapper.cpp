/*
 * Turns the progress of an armature data load into an event for the script function registered
 * under this object, if there is one.
 */
#include "scripting/lua-bindings/manual/LuaArmatureWrapper.h"

#include "core/ScriptEvent.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

namespace tesmo::bindings
{

void LuaArmatureWrapper::addArmatureFileInfoAsyncCallback(float percent)
{
    constexpr auto type = ScriptHandlerMgr::HandlerType::ArmatureEvent;
    if (ScriptHandlerMgr::getInstance()->getObjectHandler(this, type) == 0)
        return;
    // The event points at the parameter, so percent must be read before handleEvent returns.
    ArmatureEventData event{ArmatureEventKind::AsyncLoad, &percent};
    ObjectEventData data{this, &event};
    LuaEngine::getInstance()->handleEvent(type, &data);
}

} // namespace tesmo::bindings
