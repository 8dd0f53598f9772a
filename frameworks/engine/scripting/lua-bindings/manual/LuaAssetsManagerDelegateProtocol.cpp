/*
 * Turns an updater's progress, success and error reports into script events that each carry one
 * int, all sent through one helper.
 */
#include "scripting/lua-bindings/manual/LuaAssetsManagerDelegateProtocol.h"

#include "core/ScriptEvent.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

namespace tesmo::bindings
{

namespace
{

using HandlerType = ScriptHandlerMgr::HandlerType;

void send(LuaAssetsManagerDelegateProtocol* delegate, HandlerType type, int value)
{
    // Each type is looked up separately: with only a progress handler registered, success and
    // errors stop here.
    if (ScriptHandlerMgr::getInstance()->getObjectHandler(delegate, type) == 0)
        return;
    AssetsManagerEventData event{value};
    ObjectEventData data{delegate, &event};
    LuaEngine::getInstance()->handleEvent(type, &data);
}

} // namespace

void LuaAssetsManagerDelegateProtocol::onProgress(int percent)
{
    send(this, HandlerType::AssetsManagerProgress, percent);
}

void LuaAssetsManagerDelegateProtocol::onSuccess()
{
    // Success has no value of its own; 0 just fills the event's field.
    send(this, HandlerType::AssetsManagerSuccess, 0);
}

void LuaAssetsManagerDelegateProtocol::onError(extension::AssetsManager::ErrorCode errorCode)
{
    send(this, HandlerType::AssetsManagerError, static_cast<int>(errorCode));
}

} // namespace tesmo::bindings
