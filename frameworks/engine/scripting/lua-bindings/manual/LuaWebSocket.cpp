/*
 * Carries a socket's events into Lua by looking up the handler registered for this object and the
 * event's type. Open, close and error share notifyScript, which sends a common event through the
 * script engine, while a message is pushed on the engine's stack and its handler called directly.
 */
#include "scripting/lua-bindings/manual/LuaWebSocket.h"

#include "core/ScriptEngineManager.h"
#include "core/ScriptEngineProtocol.h"
#include "core/ScriptEvent.h"
#include "scripting/lua-bindings/manual/LuaByteTable.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

namespace tesmo
{

using HandlerType = ScriptHandlerMgr::HandlerType;

namespace
{

// Gives null unless a script engine is set and the Lua engine's stack has a state, so callers need
// one test.
LuaStack* engineStack()
{
    if (ScriptEngineManager::getInstance()->getScriptEngine() == nullptr)
        return nullptr;
    LuaEngine* engine = LuaEngine::getInstanceIfCreated();
    LuaStack* stack = engine != nullptr ? engine->getLuaStack() : nullptr;
    return stack != nullptr && stack->getLuaState() != nullptr ? stack : nullptr;
}

} // namespace

LuaWebSocket::~LuaWebSocket()
{
    // Handlers are keyed by this address, so none may outlast the object.
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
    close();
    detachDelegate();
}

void LuaWebSocket::onOpen(network::WebSocket* socket)
{
    // An event of another socket fails the comparison and is dropped.
    if (dynamic_cast<LuaWebSocket*>(socket) == this)
        notifyScript(static_cast<int>(HandlerType::WebSocketOpen));
}

void LuaWebSocket::onClose(network::WebSocket* socket)
{
    if (dynamic_cast<LuaWebSocket*>(socket) == this)
        notifyScript(static_cast<int>(HandlerType::WebSocketClose));
}

void LuaWebSocket::onError(network::WebSocket* socket, const network::WebSocket::ErrorCode&)
{
    if (dynamic_cast<LuaWebSocket*>(socket) == this)
        notifyScript(static_cast<int>(HandlerType::WebSocketError));
}

void LuaWebSocket::onMessage(network::WebSocket* socket, const network::WebSocket::Data& data)
{
    if (dynamic_cast<LuaWebSocket*>(socket) != this)
        return;
    const int handler =
        ScriptHandlerMgr::getInstance()->getObjectHandler(this, HandlerType::WebSocketMessage);
    LuaStack* stack = engineStack();
    if (handler <= 0 || stack == nullptr || data.bytes == nullptr)
        return;
    if (data.isBinary)
    {
        // When the table can't be pushed, the handler is not called, as its argument would be
        // missing.
        if (!pushByteTable(stack->getLuaState(), data.bytes, static_cast<size_t>(data.len)))
            return;
    }
    else
        stack->pushString(data.bytes, static_cast<int>(data.len));
    stack->executeFunctionByHandler(handler, 1);
}

void LuaWebSocket::notifyScript(int handlerType)
{
    const int handler =
        ScriptHandlerMgr::getInstance()->getObjectHandler(this, static_cast<HandlerType>(handlerType));
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (handler == 0 || engine == nullptr)
        return;
    CommonEventData data(handler, "");
    // The event only points to the local data, which is valid until this method returns.
    ScriptEvent event{ScriptEventType::Common, &data};
    engine->sendEvent(&event);
}

} // namespace tesmo
