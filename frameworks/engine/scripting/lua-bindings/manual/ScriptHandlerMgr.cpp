/*
 * Keeps a list of handler type and function id pairs for each object address, and gives function
 * ids back to the Lua engine when they are detached. The Ref overloads first record the object
 * with Lua and then share the untyped path. Releasing a function may call back into this registry,
 * so entries leave the map before their functions are released.
 */
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

#include "core/Ref.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <algorithm>

namespace tesmo
{

ScriptHandlerMgr* ScriptHandlerMgr::s_instance = nullptr;

ScriptHandlerMgr* ScriptHandlerMgr::getInstance()
{
    if (s_instance == nullptr)
        s_instance = new ScriptHandlerMgr();
    return s_instance;
}

void ScriptHandlerMgr::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

void ScriptHandlerMgr::releaseHandler(int handler)
{
    // Asks only for an existing engine, so a late release does not create one; without an engine
    // there is nothing to release.
    if (LuaEngine* engine = LuaEngine::getInstanceIfCreated())
        engine->removeScriptHandler(handler);
}

void ScriptHandlerMgr::recordForScripts(Ref* object)
{
    LuaEngine* engine = LuaEngine::getInstanceIfCreated();
    if (object == nullptr || engine == nullptr)
        return;
    toluafix_record_ccobject(engine->getLuaStack()->getLuaState(), static_cast<int>(object->_ID),
                             &object->_luaID, object, "cc.Ref");
}

int ScriptHandlerMgr::getObjectHandler(const void* object, HandlerType handlerType) const
{
    if (object == nullptr)
        return 0;
    const auto found = _mapObjectHandlers.find(object);
    if (found == _mapObjectHandlers.end())
        return 0;
    for (const HandlerPair& pair : found->second)
        if (pair.first == handlerType)
            return pair.second;
    return 0;
}

void ScriptHandlerMgr::addObjectHandler(Ref* object, int handler, HandlerType handlerType)
{
    if (object == nullptr)
        return;
    recordForScripts(object);
    // The cast selects the untyped overload; without it this function would call itself forever.
    // The key is the Ref address, so later lookups must pass that same address.
    addObjectHandler(static_cast<void*>(object), handler, handlerType);
}

void ScriptHandlerMgr::addObjectHandler(void* object, int handler, HandlerType handlerType)
{
    if (object == nullptr)
        return;
    // Removing first keeps at most one entry per type. The map is indexed only afterwards, since
    // the release may change it.
    removeObjectHandler(object, handlerType);
    _mapObjectHandlers[object].emplace_back(handlerType, handler);
}

void ScriptHandlerMgr::removeObjectHandler(const void* object, HandlerType handlerType)
{
    if (object == nullptr)
        return;
    const auto found = _mapObjectHandlers.find(object);
    if (found == _mapObjectHandlers.end())
        return;
    HandlerList& handlers = found->second;
    const auto pair =
        std::find_if(handlers.begin(), handlers.end(),
                     [handlerType](const HandlerPair& entry) { return entry.first == handlerType; });
    if (pair == handlers.end())
        return;
    // Erased before the release: releasing may run code that looks the object up again.
    const int handler = pair->second;
    handlers.erase(pair);
    releaseHandler(handler);
}

void ScriptHandlerMgr::removeObjectAllHandlers(const void* object)
{
    if (object == nullptr)
        return;
    const auto found = _mapObjectHandlers.find(object);
    if (found == _mapObjectHandlers.end())
        return;
    // The list is moved out and its entry erased, so that code run by a release can attach or
    // detach handlers without disturbing this loop.
    const HandlerList handlers = std::move(found->second);
    _mapObjectHandlers.erase(found);
    for (const HandlerPair& pair : handlers)
        releaseHandler(pair.second);
}

ScriptHandlerMgr::HandlerType ScriptHandlerMgr::addCustomHandler(Ref* object, int handler)
{
    // Does nothing for null, which the untyped overload then answers with type 0.
    recordForScripts(object);
    return addCustomHandler(static_cast<void*>(object), handler);
}

ScriptHandlerMgr::HandlerType ScriptHandlerMgr::addCustomHandler(void* object, int handler)
{
    if (object == nullptr)
        return HandlerType::Node;
    HandlerList& handlers = _mapObjectHandlers[object];
    int type = static_cast<int>(HandlerType::CustomFirst);
    // An object with only type 30 gets 10000, as 31 is lower; one with 10000 and 10001 gets 10002.
    // Once the highest custom type is removed, its number can be handed out again.
    for (const HandlerPair& pair : handlers)
        type = std::max(type, static_cast<int>(pair.first) + 1);
    const auto customType = static_cast<HandlerType>(type);
    handlers.emplace_back(customType, handler);
    return customType;
}

} // namespace tesmo
