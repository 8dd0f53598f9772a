#include "scripting/lua-bindings/manual/LuaWebSocketBindings.h"

#include "core/__Array.h"
#include "core/__String.h"
#include "scripting/lua-bindings/manual/HandlerNumberRules.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaWebSocket.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/ToluaValueRoot.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <cmath>
#include <lua.hpp>
#include <optional>
#include <string>
#include <tolua++.h>
#include <vector>

namespace
{

using tesmo::LuaWebSocket;

constexpr const char* kType = "cc.WebSocket";

// A string or number argument; nil and every other value are refused.
bool isText(lua_State* L, int index, tolua_Error* error)
{
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER)
        return true;
    error->index = index;
    error->array = 0;
    error->type = "string";
    return false;
}

std::string textAt(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
}

int raise(lua_State* L, const char* message, tolua_Error* error)
{
    tolua_error(L, message, error);
    return 0;
}

// Position 1: the class table for the creators.
bool isClass(lua_State* L, tolua_Error* error)
{
    return tolua_isusertable(L, 1, kType, 0, error) != 0;
}

// About what a socket holds natively while its connection lives: the library's context and
// buffers, its service thread's helper and the stack that thread touches.
constexpr int kNativeKibibytesPerSocket = 16;

// Position 1: a socket or nil.
bool isSocketOrNil(lua_State* L, tolua_Error* error)
{
    return tolua_isusertype(L, 1, kType, 0, error) != 0;
}

LuaWebSocket* socketAt(lua_State* L)
{
    return static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr));
}

int pushNewSocket(lua_State* L, const std::string& url, const std::vector<std::string>* protocols)
{
    // The collector sees a socket's small value, not what it holds natively: told of that, it
    // collects the sockets a script dropped as often as their memory calls for, rather than
    // letting hundreds wait (each with its share of the heap) for a cycle that little else in
    // a reconnecting script starts.
    lua_gc(L, LUA_GCSTEP, kNativeKibibytesPerSocket);
    auto* socket = new LuaWebSocket();
    socket->init(*socket, url, protocols);
    tolua_pushusertype_checked(L, socket, kType);
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

// The finalised value stays in tolua's pointer box until the next cycle: it is taken out, so an
// object made later at the same address gets a value of its own.
void forgetValue(lua_State* L, void* socket)
{
    tolua_push_ubox(L, kType);
    if (lua_istable(L, -1))
    {
        lua_pushlightuserdata(L, socket);
        lua_rawget(L, -2);
        const bool ours = lua_rawequal(L, -1, 1) != 0;
        lua_pop(L, 1);
        if (ours)
        {
            lua_pushlightuserdata(L, socket);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);
    *static_cast<void**>(lua_touserdata(L, 1)) = nullptr;
}

// True for a value made by this binding: the collector is reachable from scripts as the class's
// ".collector" and may be handed anything.
bool isSocketValue(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TUSERDATA || !lua_getmetatable(L, 1))
        return false;
    luaL_getmetatable(L, kType);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

int collectWebSocket(lua_State* L)
{
    if (!isSocketValue(L))
        return 0;
    auto* socket = static_cast<LuaWebSocket*>(*static_cast<void**>(lua_touserdata(L, 1)));
    if (socket == nullptr)
        return 0;
    forgetValue(L, socket);
    socket->destroyWhenIdle();
    return 0;
}

int create(lua_State* L)
{
    tolua_Error error;
    if (!isClass(L, &error) || !isText(L, 2, &error) || !tolua_isnoobj(L, 3, &error))
        return raise(L, "#ferror in function 'create'.", &error);
    return pushNewSocket(L, textAt(L, 2), nullptr);
}

int createByAProtocol(lua_State* L)
{
    tolua_Error error;
    if (!isClass(L, &error) || !isText(L, 2, &error) || !isText(L, 3, &error) || !tolua_isnoobj(L, 4, &error))
        return raise(L, "#ferror in function 'createByAProtocol'.", &error);
    const std::vector<std::string> protocols{textAt(L, 3)};
    return pushNewSocket(L, textAt(L, 2), &protocols);
}

// The array's strings up to its first null; nothing when an element is no string.
std::optional<std::vector<std::string>> protocolTexts(const tesmo::__Array& array)
{
    std::vector<std::string> protocols;
    for (ssize_t i = 0; i < array.count(); ++i)
    {
        tesmo::Ref* element = array.getObjectAtIndex(i);
        if (element == nullptr)
            break;
        const auto* text = dynamic_cast<const tesmo::__String*>(element);
        if (text == nullptr)
            return std::nullopt;
        protocols.emplace_back(text->getCString());
    }
    return protocols;
}

int createByProtocolArray(lua_State* L)
{
    tolua_Error error;
    if (!isClass(L, &error) || !isText(L, 2, &error) || lua_isnil(L, 3) ||
        !tolua_isusertype(L, 3, "CCArray", 0, &error) || !tolua_isnoobj(L, 4, &error))
    {
        if (lua_isnil(L, 3))
            error = tolua_Error{3, 0, "CCArray"};
        return raise(L, "#ferror in function 'createByProtocolArray'.", &error);
    }
    const auto* array = static_cast<const tesmo::__Array*>(tolua_tousertype(L, 3, nullptr));
    std::optional<std::vector<std::string>> protocols =
        array != nullptr ? protocolTexts(*array) : std::optional<std::vector<std::string>>();
    if (!protocols)
    {
        error = tolua_Error{3, 0, "CCArray of strings"};
        return raise(L, "#ferror in function 'createByProtocolArray'.", &error);
    }
    return pushNewSocket(L, textAt(L, 2), &*protocols);
}

int getReadyState(lua_State* L)
{
    tolua_Error error;
    if (!isSocketOrNil(L, &error) || !tolua_isnoobj(L, 2, &error))
        return raise(L, "#ferror in function 'getReadyState'.", &error);
    LuaWebSocket* socket = socketAt(L);
    lua_pushinteger(L, socket != nullptr ? static_cast<int>(socket->getReadyState()) : -1);
    return 1;
}

int close(lua_State* L)
{
    tolua_Error error;
    if (!isSocketOrNil(L, &error) || !tolua_isnoobj(L, 2, &error))
        return raise(L, "#ferror in function 'close'.", &error);
    if (LuaWebSocket* socket = socketAt(L))
        socket->close();
    return 0;
}

int sendString(lua_State* L)
{
    tolua_Error error;
    if (!isSocketOrNil(L, &error) || !tolua_isstring(L, 2, 0, &error) || !tolua_isnoobj(L, 3, &error))
        return raise(L, "#ferror in function 'sendString'.", &error);
    LuaWebSocket* socket = socketAt(L);
    if (socket == nullptr || lua_isnil(L, 2))
        return 0;
    const std::string text = textAt(L, 2);
    if (text.find('\0') == std::string::npos)
        socket->send(text);
    else
        socket->send(reinterpret_cast<const unsigned char*>(text.data()),
                     static_cast<unsigned int>(text.size()));
    return 0;
}

// The handler type of the number at the call's position, when it names one of the four events.
std::optional<tesmo::ScriptHandlerMgr::HandlerType> eventType(lua_State* L,
                                                              tesmo::bindings::HandlerNumberCall call)
{
    int number = 0;
    if (!tesmo::bindings::HandlerNumberRules::read(L, call, &number))
        return std::nullopt;
    return tesmo::bindings::HandlerNumberRules::typeOf(call, number);
}

// A handler is kept in the socket's own peer table (its userdata's environment), which only the
// socket reaches, and the handler registry gets a stand-in that reaches it weakly: a handler naming
// its socket (an upvalue "ws" that sends on open) then keeps nothing alive that collecting the socket
// would not free. Held in the registry itself, such a handler would keep the dropped socket, its
// service thread and the library's context (about 700 KB) until the end of the run.
char kHandlersKey = 0;

// Pushes the socket's table of handlers (at index 1), made on first use.
void pushSocketHandlers(lua_State* L)
{
    lua_getfenv(L, 1);
    if (lua_rawequal(L, -1, TOLUA_NOPEER) || !lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfenv(L, 1);
    }
    lua_pushlightuserdata(L, &kHandlersKey);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, &kHandlersKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
}

// The stand-in: calls the handler its weak table still holds, with its own arguments.
int callHeldHandler(lua_State* L)
{
    lua_rawgeti(L, lua_upvalueindex(1), 1);
    if (!lua_isfunction(L, -1))
        return 0;
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Leaves on the stack a stand-in for the function at `index`, which it reaches through a table
// with weak values.
void pushStandIn(lua_State* L, int index)
{
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, index);
    lua_rawseti(L, -2, 1);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, callHeldHandler, 1);
}

int registerScriptHandler(lua_State* L)
{
    tolua_Error error;
    if (!isSocketOrNil(L, &error) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &error) ||
        !tolua_isnumber(L, 3, 0, &error) || !tolua_isnoobj(L, 4, &error))
        return raise(L, "#ferror in function 'registerScriptHandler'.", &error);
    LuaWebSocket* socket = socketAt(L);
    if (socket == nullptr)
        return 0;
    const std::optional<tesmo::ScriptHandlerMgr::HandlerType> type =
        eventType(L, tesmo::bindings::HandlerNumberCall::WebSocketRegister);
    if (!type)
        return 0;
    pushSocketHandlers(L);
    lua_pushvalue(L, 2);
    lua_rawseti(L, -2, static_cast<int>(*type));
    lua_pop(L, 1);
    pushStandIn(L, 2);
    const int handler = toluafix_ref_function(L, lua_gettop(L), 0);
    lua_pop(L, 1);
    tesmo::ScriptHandlerMgr::getInstance()->addObjectHandler(static_cast<void*>(socket), handler, *type);
    return 0;
}

int unregisterScriptHandler(lua_State* L)
{
    tolua_Error error;
    if (!isSocketOrNil(L, &error) || !tolua_isnumber(L, 2, 0, &error) || !tolua_isnoobj(L, 3, &error))
        return raise(L, "#ferror in function 'unregisterScriptHandler'.", &error);
    LuaWebSocket* socket = socketAt(L);
    if (socket == nullptr)
        return 0;
    const std::optional<tesmo::ScriptHandlerMgr::HandlerType> type =
        eventType(L, tesmo::bindings::HandlerNumberCall::WebSocketUnregister);
    if (!type)
        return 0;
    tesmo::ScriptHandlerMgr::getInstance()->removeObjectHandler(static_cast<void*>(socket), *type);
    pushSocketHandlers(L);
    lua_pushnil(L);
    lua_rawseti(L, -2, static_cast<int>(*type));
    lua_pop(L, 1);
    return 0;
}

} // namespace

int tolua_web_socket_open(lua_State* L)
{
    using tesmo::bindings::guarded;
    tolua_open(L);
    tolua_usertype(L, kType);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    tolua_cclass(L, "WebSocket", kType, "", collectWebSocket);
    tolua_beginmodule(L, "WebSocket");
    tolua_function(L, "create", guarded<create>);
    tolua_function(L, "createByAProtocol", guarded<createByAProtocol>);
    tolua_function(L, "createByProtocolArray", guarded<createByProtocolArray>);
    tolua_function(L, "getReadyState", guarded<getReadyState>);
    tolua_function(L, "close", guarded<close>);
    tolua_function(L, "sendString", guarded<sendString>);
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

int register_web_socket_manual(lua_State* L)
{
    if (L == nullptr)
        return 0;
    tesmo::bindings::addStaticFunctions(L, kType,
                                        {{"registerScriptHandler", tesmo::bindings::guarded<registerScriptHandler>},
                                         {"unregisterScriptHandler", tesmo::bindings::guarded<unregisterScriptHandler>}});
    return 1;
}
