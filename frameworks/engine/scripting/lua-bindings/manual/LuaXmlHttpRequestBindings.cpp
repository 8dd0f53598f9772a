/*
 * Exposes an HTTP request object to Lua. Methods find their native object through methodSelf and
 * property accessors through propertySelf, and a null from either ends the call without a result.
 * Arguments start at stack index 2 and pass through textArgument or truncatedNumber before they
 * reach the request, and at most one value is pushed back. The ready-state callback goes to
 * ScriptHandlerMgr, attached to the request object. Scripts can use the class once
 * register_xml_http_request has run on their Lua state.
 */
#include "scripting/lua-bindings/manual/LuaXmlHttpRequestBindings.h"

#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaByteTable.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaMinXmlHttpRequest.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>

namespace
{

using tesmo::LuaMinXmlHttpRequest;

// This one name serves the tolua type, the self checks and the type maps, so these must keep
// sharing it.
constexpr const char* kType = "cc.XMLHttpRequest";

LuaMinXmlHttpRequest* methodSelf(lua_State* L)
{
    return tesmo::bindings::selfObject<LuaMinXmlHttpRequest>(L, kType);
}

// Property accessors are called by tolua without the closure the methods have.
LuaMinXmlHttpRequest* propertySelf(lua_State* L)
{
    // The address is untyped, so it is first read as the common base Ref; the dynamic_cast then
    // turns an object of another Ref class into null instead of a wrongly typed pointer.
    void* address = tesmo::bindings::checkedSelfAddress(L, kType);
    return address != nullptr ? dynamic_cast<LuaMinXmlHttpRequest*>(static_cast<tesmo::Ref*>(address))
                              : nullptr;
}

// Strings and numbers as their text; anything else, nil included, as "".
std::string textArgument(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return {};
    // lua_tolstring changes a number on the stack into a string in place, so it works on a pushed
    // copy and the caller's argument keeps its type.
    lua_pushvalue(L, index);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    // Copied before the pop, as Lua may collect the text once it leaves the stack; the explicit
    // length keeps embedded zero bytes.
    std::string copy(text, length);
    lua_pop(L, 1);
    return copy;
}

// The number with its fraction dropped, clamped into the integer type.
template<class Integer>
Integer truncatedNumber(lua_State* L, int index)
{
    // Range checks come before the cast because converting an out-of-range double to an integer is
    // undefined. For unsigned, 2.9 gives 2, -5 gives 0 and 5e9 gives 4294967295. NaN and both
    // infinities give the type's minimum, as does a value that is not a number when that minimum
    // is 0.
    const double number = lua_tonumber(L, index);
    if (!std::isfinite(number) || number <= static_cast<double>(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    if (number >= static_cast<double>(std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(std::trunc(number));
}

int xhrNew(lua_State* L)
{
    // The single expected value is the class table that the colon call passes; with more arguments
    // nothing is created.
    if (lua_gettop(L) != 1)
        return 0;
    auto* request = new LuaMinXmlHttpRequest();
    request->autorelease();
    // The Lua id is passed by address, so that the push can record it in the object itself.
    toluafix_pushusertype_ccobject(L, static_cast<int>(request->_ID), &request->_luaID, request, kType);
    return 1;
}

int xhrOpen(lua_State* L)
{
    LuaMinXmlHttpRequest* self = methodSelf(L);
    const int argc = lua_gettop(L) - 1;
    if (self == nullptr || argc < 2)
        return 0;
    // An omitted third argument means asynchronous, but an explicit nil still counts as an
    // argument and reads as false.
    const bool isAsync = argc >= 3 ? lua_toboolean(L, 4) != 0 : true;
    self->open(textArgument(L, 2), textArgument(L, 3), isAsync);
    return 0;
}

int xhrSend(lua_State* L)
{
    LuaMinXmlHttpRequest* self = methodSelf(L);
    if (self == nullptr)
        return 0;
    // One argument, even nil, sends a body, which is empty for nil; no argument or several send a
    // null body. The pointer refers to a local string and is valid only during the call.
    if (lua_gettop(L) - 1 == 1)
    {
        const std::string body = textArgument(L, 2);
        self->send(&body);
    }
    else
        self->send(nullptr);
    return 0;
}

int xhrAbort(lua_State*)
{
    return 0;
}

int xhrSetRequestHeader(lua_State* L)
{
    LuaMinXmlHttpRequest* self = methodSelf(L);
    if (self != nullptr && lua_gettop(L) - 1 == 2)
        self->setRequestHeader(textArgument(L, 2), textArgument(L, 3));
    return 0;
}

int xhrGetAllResponseHeaders(lua_State* L)
{
    LuaMinXmlHttpRequest* self = methodSelf(L);
    if (self == nullptr || lua_gettop(L) - 1 != 0)
        return 0;
    // Headers 'A' = '1' and 'B' = '2' give 'A: 1', newline, 'B: 2', newline, in the container's
    // order; without headers the result is an empty string, not nil.
    std::string all;
    for (const auto& [name, value] : self->getHttpHeader())
        all += name + ": " + value + "\n";
    lua_pushlstring(L, all.data(), all.size());
    return 1;
}

int xhrGetResponseHeader(lua_State* L)
{
    LuaMinXmlHttpRequest* self = methodSelf(L);
    if (self == nullptr || lua_gettop(L) - 1 != 1)
        return 0;
    // A local copy of the headers, which must outlive the iterator until the value has been
    // pushed.
    const auto headers = self->getHttpHeader();
    const auto found = headers.find(textArgument(L, 2));
    if (found == headers.end())
        return 0;
    lua_pushlstring(L, found->second.data(), found->second.size());
    return 1;
}

int xhrRegisterScriptHandler(lua_State* L)
{
    LuaMinXmlHttpRequest* self = methodSelf(L);
    if (self == nullptr || lua_gettop(L) - 1 != 1)
        return 0;
    // A value that is not a function becomes handler 0, which still replaces and releases the
    // earlier callback; looking the handler up then gives 0, just as if none were attached.
    const int handler = lua_isfunction(L, 2) ? toluafix_ref_function(L, 2, 0) : 0;
    tesmo::ScriptHandlerMgr::getInstance()->addObjectHandler(
        self, handler, tesmo::ScriptHandlerMgr::HandlerType::XmlHttpRequestReadyStateChange);
    return 0;
}

int xhrUnregisterScriptHandler(lua_State* L)
{
    LuaMinXmlHttpRequest* self = methodSelf(L);
    if (self == nullptr || lua_gettop(L) - 1 != 0)
        return 0;
    tesmo::ScriptHandlerMgr::getInstance()->removeObjectHandler(
        self, tesmo::ScriptHandlerMgr::HandlerType::XmlHttpRequestReadyStateChange);
    return 0;
}

int getResponseType(lua_State* L)
{
    LuaMinXmlHttpRequest* self = propertySelf(L);
    if (self == nullptr)
        return 0;
    lua_pushinteger(L, self->getResponseType());
    return 1;
}

int setResponseType(lua_State* L)
{
    LuaMinXmlHttpRequest* self = propertySelf(L);
    if (self != nullptr && lua_gettop(L) == 2)
        self->setResponseType(truncatedNumber<int>(L, 2));
    return 0;
}

int getWithCredentials(lua_State* L)
{
    LuaMinXmlHttpRequest* self = propertySelf(L);
    if (self == nullptr)
        return 0;
    lua_pushboolean(L, self->getWithCredentials() ? 1 : 0);
    return 1;
}

int setWithCredentials(lua_State* L)
{
    LuaMinXmlHttpRequest* self = propertySelf(L);
    if (self != nullptr && lua_gettop(L) == 2)
        self->setWithCredentials(lua_toboolean(L, 2) != 0);
    return 0;
}

int getTimeout(lua_State* L)
{
    LuaMinXmlHttpRequest* self = propertySelf(L);
    if (self == nullptr)
        return 0;
    // Pushed as a floating number, which holds values above the signed 32-bit range; the setter
    // accepts the whole unsigned range.
    lua_pushnumber(L, self->getTimeout());
    return 1;
}

int setTimeout(lua_State* L)
{
    LuaMinXmlHttpRequest* self = propertySelf(L);
    if (self != nullptr && lua_gettop(L) == 2)
        self->setTimeout(truncatedNumber<unsigned>(L, 2));
    return 0;
}

int getReadyState(lua_State* L)
{
    LuaMinXmlHttpRequest* self = propertySelf(L);
    if (self == nullptr)
        return 0;
    lua_pushinteger(L, self->getReadyState());
    return 1;
}

int getStatus(lua_State* L)
{
    LuaMinXmlHttpRequest* self = propertySelf(L);
    if (self == nullptr)
        return 0;
    lua_pushinteger(L, self->getStatus());
    return 1;
}

int getStatusText(lua_State* L)
{
    LuaMinXmlHttpRequest* self = propertySelf(L);
    if (self == nullptr)
        return 0;
    lua_pushlstring(L, self->getStatusText().data(), self->getStatusText().size());
    return 1;
}

int getResponseText(lua_State* L)
{
    LuaMinXmlHttpRequest* self = propertySelf(L);
    if (self == nullptr)
        return 0;
    lua_pushlstring(L, self->getResponseText().data(), self->getResponseText().size());
    return 1;
}

int getResponse(lua_State* L)
{
    LuaMinXmlHttpRequest* self = propertySelf(L);
    if (self == nullptr)
        return 0;
    // Response types other than the array buffer share the text path, which finds the object again
    // from the same stack.
    if (self->getResponseType() != LuaMinXmlHttpRequest::kResponseTypeArrayBuffer)
        return getResponseText(L);
    tesmo::LuaEngine* engine = tesmo::LuaEngine::getInstanceIfCreated();
    tesmo::LuaStack* stack = engine != nullptr ? engine->getLuaStack() : nullptr;
    // The byte table is built only when L is the very state that the engine's stack reports;
    // otherwise the script gets no value.
    if (stack == nullptr || stack->getLuaState() != L)
        return 0;
    return tesmo::pushByteTable(L, self->getLastBody().data(), self->getLastBody().size()) ? 1 : 0;
}

} // namespace

int register_xml_http_request(lua_State* L)
{
    using tesmo::bindings::guarded;
    tolua_open(L);
    tolua_usertype(L, kType);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    tolua_cclass(L, "XMLHttpRequest", kType, "cc.Ref", nullptr);
    tolua_beginmodule(L, "XMLHttpRequest");
    // Each accessor goes through guarded, and a null setter makes the property read-only.
    tolua_variable(L, "responseType", guarded<getResponseType>, guarded<setResponseType>);
    tolua_variable(L, "withCredentials", guarded<getWithCredentials>, guarded<setWithCredentials>);
    tolua_variable(L, "timeout", guarded<getTimeout>, guarded<setTimeout>);
    tolua_variable(L, "readyState", guarded<getReadyState>, nullptr);
    tolua_variable(L, "status", guarded<getStatus>, nullptr);
    tolua_variable(L, "statusText", guarded<getStatusText>, nullptr);
    tolua_variable(L, "responseText", guarded<getResponseText>, nullptr);
    tolua_variable(L, "response", guarded<getResponse>, nullptr);
    // Registered before the instance functions begin, since it is called on the class and has no
    // request object yet.
    tolua_function(L, "new", guarded<xhrNew>);
    tesmo::bindings::beginInstanceFunctions(L);
    tesmo::bindings::instanceFunction(L, "open", xhrOpen);
    tesmo::bindings::instanceFunction(L, "send", xhrSend);
    tesmo::bindings::instanceFunction(L, "abort", xhrAbort);
    tesmo::bindings::instanceFunction(L, "setRequestHeader", xhrSetRequestHeader);
    tesmo::bindings::instanceFunction(L, "getAllResponseHeaders", xhrGetAllResponseHeaders);
    tesmo::bindings::instanceFunction(L, "getResponseHeader", xhrGetResponseHeader);
    tesmo::bindings::instanceFunction(L, "registerScriptHandler", xhrRegisterScriptHandler);
    tesmo::bindings::instanceFunction(L, "unregisterScriptHandler", xhrUnregisterScriptHandler);
    tesmo::bindings::endInstanceFunctions(L);
    // Three ends match the three begins, closing the class, then cc, then the global table; an
    // unequal number would leave the Lua stack unbalanced.
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    // Links the C++ type name to the Lua type name, for code that has only a native object's
    // typeid.
    g_luaType[typeid(LuaMinXmlHttpRequest).name()] = kType;
    g_typeCast["XMLHttpRequest"] = kType;
    return 1;
}
