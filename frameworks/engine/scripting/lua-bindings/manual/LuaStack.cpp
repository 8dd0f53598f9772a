#include "scripting/lua-bindings/manual/LuaStack.h"

#include "core/LegacyValues.h"
#include "core/Log.h"
#include "core/NumericConversions.h"
#include "core/__Array.h"
#include "core/__String.h"
#include "renderer/RenderTexture.h"
#include "renderer/ScriptGLState.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaBridge.h"
#include "scripting/lua-bindings/manual/LuaErrorLog.h"
#include "scripting/lua-bindings/manual/LuaExtensions.h"
#include "scripting/lua-bindings/manual/LuaModuleRegistrations.h"
#include "scripting/lua-bindings/manual/LuaScriptLoader.h"
#include "scripting/lua-bindings/manual/LuaScriptReferences.h"
#include "scripting/lua-bindings/manual/ScriptLinkSetters.h"
#include "scripting/lua-bindings/manual/LuaTypeNames.h"
#include "scripting/lua-bindings/manual/ToluaValueRoot.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "scripting/lua-bindings/manual/xxtea.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <luajit.h>

namespace tesmo
{

namespace
{

constexpr const char* kStackRegistryKey = "tesmo.LuaStack";
constexpr const char* kErrorHandlerName = "__G__TRACKBACK__";

// The error handler when the scripts define none: an error that leaves a call the engine made
// is logged once, with where it came from, instead of vanishing.
int logScriptError(lua_State* L)
{
    const char* message = lua_tostring(L, 1);
    if (message == nullptr)
    {
        lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        message = lua_tostring(L, -1);
    }
    bindings::logScriptErrorAndTraceback(L, message, 1);
    lua_settop(L, 1);
    return 1;
}

// Stands in for a chunk that did not compile: raises its message, so the error handler reports
// it like any other script error.
int raiseCompileError(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    return lua_error(L);
}

// Pushes globals[name] without metamethods: a script that guards its globals with an
// __index that raises must not turn a lookup made from native code into an unprotected error.
void pushRawGlobal(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
}

// Stands in for a handler called past that depth, so the error reaches the error handler like
// any other script error and the native caller goes on.
int raiseNestedTooDeep(lua_State* L)
{
    return luaL_error(L, "%s", CallNesting::kRefusedMessage);
}

bool endsWithRefusal(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING)
        return false;
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    const size_t refusalLength = std::strlen(CallNesting::kRefusedMessage);
    return length >= refusalLength &&
           std::memcmp(text + length - refusalLength, CallNesting::kRefusedMessage, refusalLength) == 0;
}

// The error handler of every call the engine makes. A refusal of nesting too deep is reported
// where it first arrives, and passes on unreported (see CallNesting); any other error goes to the
// scripts' __G__TRACKBACK__, looked up as the error happens, or is logged with its traceback.
int handleCallError(lua_State* L)
{
    lua_settop(L, 1);
    if (endsWithRefusal(L, 1) && CallNesting::chainErrorArrives() == CallNesting::Report::Quiet)
        return 1;
    pushRawGlobal(L, kErrorHandlerName);
    if (!lua_isfunction(L, -1))
    {
        lua_pop(L, 1);
        return logScriptError(L);
    }
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// Every C function scripts call runs through here: a binding whose native call a refusal's chain
// is unwinding through fails in its script once it returns.
int callBinding(lua_State* L, lua_CFunction function)
{
    const CallNesting::BindingCall call;
    const int results = function(L);
    if (call.failsOnReturn()) [[unlikely]]
    {
        lua_pushstring(L, CallNesting::kRefusedMessage);
        return lua_error(L);
    }
    return results;
}

// Scripts print nothing.
int silentPrint(lua_State* /*L*/)
{
    return 0;
}

// Pushes package[field], or nil when either is missing.
void pushPackageField(lua_State* L, const char* field)
{
    pushRawGlobal(L, "package");
    if (lua_istable(L, -1))
    {
        lua_pushstring(L, field);
        lua_rawget(L, -2);
    }
    else
        lua_pushnil(L);
    lua_remove(L, -2);
}

void setPackageField(lua_State* L, const char* field, const char* value)
{
    pushRawGlobal(L, "package");
    if (lua_istable(L, -1))
    {
        lua_pushstring(L, field);
        lua_pushstring(L, value);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

// Every native module is preloaded and scripts come through the loader, whatever LUA_PATH and
// LUA_CPATH say; nothing native is ever loaded from the working directory.
void setPackagePaths(lua_State* L)
{
    setPackageField(L, "path", "./?.lua");
    setPackageField(L, "cpath", "");
}

int integerResult(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TBOOLEAN)
        return lua_toboolean(L, index);
    if (lua_isnumber(L, index))
        return truncateToInt(lua_tonumber(L, index));
    return 0;
}

// Boxes the value on top of the stack into the array; values without a box are skipped.
void appendResult(lua_State* L, __Array& array)
{
    switch (lua_type(L, -1))
    {
    case LUA_TBOOLEAN:
        array.addObject(__Bool::create(lua_toboolean(L, -1) != 0));
        break;
    case LUA_TNUMBER:
        array.addObject(__Double::create(lua_tonumber(L, -1)));
        break;
    case LUA_TSTRING:
        array.addObject(__String::create(std::string(lua_tostring(L, -1))));
        break;
    case LUA_TUSERDATA:
        // Only user data that the object bridge pushed is known to carry a live Ref.
        if (tolua_isvalueinroot(L, -1))
            array.addObject(static_cast<Ref*>(*static_cast<void**>(lua_touserdata(L, -1))));
        break;
    default:
        break;
    }
}

} // namespace

LuaStack* LuaStack::create()
{
    auto* stack = new LuaStack();
    if (!stack->init())
    {
        delete stack;
        return nullptr;
    }
    LuaBridge::setLuaState(stack->getLuaState());
    stack->autorelease();
    return stack;
}

LuaStack::~LuaStack()
{
    cleanupXXTEAKeyAndSign();
    if (_state == nullptr)
        return;
    const bool bridged = LuaBridge::getLuaState() == _state;
    if (bridged)
        LuaBridge::setLuaState(nullptr);
    bindings::ScriptReferences::closing(_state);
    lua_close(_state);
    // The links the scripts set were set through the bridged state.
    if (bridged)
        bindings::ScriptLinkSetters::releaseAll();
}

bool LuaStack::init()
{
    _state = luaL_newstate();
    if (_state == nullptr)
        return false;
    luaL_openlibs(_state);
    toluafix_open(_state);
    lua_pushlightuserdata(_state, this);
    lua_setfield(_state, LUA_REGISTRYINDEX, kStackRegistryKey);
    setPackagePaths(_state);

    lua_pushlightuserdata(_state, reinterpret_cast<void*>(&callBinding));
    luaJIT_setmode(_state, -1, LUAJIT_MODE_WRAPCFUNC | LUAJIT_MODE_ON);
    lua_pop(_state, 1);
    lua_pushcfunction(_state, &handleCallError);
    _errorHandler = luaL_ref(_state, LUA_REGISTRYINDEX);
    lua_register(_state, "print", silentPrint);
    luaopen_lua_extensions(_state);

    g_luaType.clear();
    // Registering runs once: the collector would only walk tables still being filled, and the
    // compiler would compile loops that never run again.
    lua_gc(_state, LUA_GCSTOP, 0);
    luaJIT_setmode(_state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    registerLuaModules(_state, luaModuleRegistrations());
    luaJIT_setmode(_state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
    lua_gc(_state, LUA_GCRESTART, 0);

    addLuaLoader(bindings::guarded<tesmo_lua_loader>);
    lua_settop(_state, 0);
    return true;
}

LuaStack* LuaStack::fromLuaState(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kStackRegistryKey);
    auto* stack = static_cast<LuaStack*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return stack;
}

void LuaStack::addSearchPath(const char* path)
{
    pushPackageField(_state, "path");
    const char* current = lua_tostring(_state, -1);
    std::string newPath = current != nullptr ? current : "";
    lua_pop(_state, 1);
    newPath.append(";").append(path != nullptr ? path : "").append("/?.lua");
    setPackageField(_state, "path", newPath.c_str());
}

void LuaStack::addLuaLoader(lua_CFunction func)
{
    if (func == nullptr)
        return;
    pushPackageField(_state, "loaders");
    if (lua_istable(_state, -1))
    {
        // Entries 2 … n move up one place; the preload searcher stays first.
        for (int i = static_cast<int>(lua_objlen(_state, -1)) + 1; i > 2; --i)
        {
            lua_rawgeti(_state, -1, i - 1);
            lua_rawseti(_state, -2, i);
        }
        lua_pushcfunction(_state, func);
        lua_rawseti(_state, -2, 2);
    }
    lua_pop(_state, 1);
}

int LuaStack::reload(const char* moduleFileName)
{
    if (moduleFileName == nullptr || moduleFileName[0] == '\0')
        return 1;
    pushPackageField(_state, "loaded");
    if (lua_istable(_state, -1))
    {
        lua_pushstring(_state, moduleFileName);
        lua_pushnil(_state);
        lua_rawset(_state, -3);
    }
    lua_pop(_state, 1);
    return executeScriptFile(moduleFileName);
}

void LuaStack::removeScriptObjectByObject(Ref* object)
{
    if (object != nullptr)
        toluafix_remove_ccobject_by_refid(_state, object->_luaID);
}

void LuaStack::removeScriptHandler(int handler)
{
    toluafix_remove_function_by_refid(_state, handler);
}

int LuaStack::reallocateScriptHandler(int handler)
{
    if (!pushFunctionByHandler(handler))
        return -1;
    return toluafix_ref_function(_state, -1, 0);
}

int LuaStack::executeString(const char* codes)
{
    if (codes == nullptr)
        return 0;
    if (luaL_loadstring(_state, codes) != 0)
        lua_pushcclosure(_state, &raiseCompileError, 1);
    return executeFunction(0);
}

int LuaStack::executeScriptFile(const char* filename)
{
    if (filename == nullptr)
        return 0;
    // The same as running the chunk require "<filename>", without quoting the name into code.
    pushRawGlobal(_state, "require");
    lua_pushstring(_state, filename);
    executeFunctionReportingFailure(1, _lastScriptFileFailed);
    return 0;
}

int LuaStack::executeGlobalFunction(const char* functionName)
{
    if (functionName == nullptr)
        return 0;
    pushRawGlobal(_state, functionName);
    if (!lua_isfunction(_state, -1))
    {
        lua_pop(_state, 1);
        return 0;
    }
    return executeFunction(0);
}

void LuaStack::clean()
{
    lua_settop(_state, 0);
}

void LuaStack::pushInt(int intValue)
{
    lua_pushinteger(_state, intValue);
}

void LuaStack::pushFloat(float floatValue)
{
    lua_pushnumber(_state, floatValue);
}

void LuaStack::pushLong(long longValue)
{
    lua_pushnumber(_state, static_cast<lua_Number>(longValue));
}

void LuaStack::pushBoolean(bool boolValue)
{
    lua_pushboolean(_state, boolValue ? 1 : 0);
}

void LuaStack::pushString(const char* stringValue)
{
    lua_pushstring(_state, stringValue);
}

void LuaStack::pushString(const char* stringValue, int length)
{
    lua_pushlstring(_state, stringValue,
                    stringValue != nullptr && length > 0 ? static_cast<size_t>(length) : 0);
}

void LuaStack::pushNil()
{
    lua_pushnil(_state);
}

void LuaStack::pushObject(Ref* objectValue, const char* typeName)
{
    if (objectValue == nullptr)
    {
        lua_pushnil(_state);
        return;
    }
    toluafix_pushusertype_ccobject(_state, static_cast<int>(objectValue->_ID), &objectValue->_luaID,
                                   objectValue, typeName);
}

void LuaStack::pushLuaValue(const LuaValue& value)
{
    switch (value.getType())
    {
    case LuaValueType::Int:
        pushInt(value.getInt());
        break;
    case LuaValueType::Float:
        pushFloat(value.getFloat());
        break;
    case LuaValueType::Boolean:
        pushBoolean(value.getBoolean());
        break;
    case LuaValueType::String:
        lua_pushlstring(_state, value.getString().data(), value.getString().size());
        break;
    case LuaValueType::Dict:
        pushLuaValueDict(value.getDict());
        break;
    case LuaValueType::Array:
        pushLuaValueArray(value.getArray());
        break;
    case LuaValueType::Object:
        pushObject(value.getObject(), value.getObjectTypename().c_str());
        break;
    }
}

void LuaStack::pushLuaValueDict(const LuaValueDict& dict)
{
    lua_newtable(_state);
    for (const auto& [key, value] : dict)
    {
        lua_pushlstring(_state, key.data(), key.size());
        pushLuaValue(value);
        lua_rawset(_state, -3);
    }
}

void LuaStack::pushLuaValueArray(const LuaValueArray& array)
{
    lua_newtable(_state);
    int index = 1;
    for (const LuaValue& value : array)
    {
        pushLuaValue(value);
        lua_rawseti(_state, -2, index++);
    }
}

bool LuaStack::pushFunctionByHandler(int handler)
{
    toluafix_get_function_by_refid(_state, handler);
    if (lua_isfunction(_state, -1))
        return true;
    lua_pop(_state, 1);
    return false;
}

int LuaStack::insertErrorHandler(int functionIndex)
{
    const int functionPosition = lua_gettop(_state) + functionIndex + 1;
    lua_rawgeti(_state, LUA_REGISTRYINDEX, _errorHandler);
    lua_insert(_state, functionPosition);
    return functionPosition;
}

int LuaStack::protectedCall(int numArgs, int numResults, int errorHandlerIndex)
{
    switch (CallNesting::enterHandler())
    {
    case CallNesting::Entry::Entered:
        break;
    case CallNesting::Entry::Refused:
    {
        lua_pushcfunction(_state, &raiseNestedTooDeep);
        lua_replace(_state, -(numArgs + 2));
        const int error = lua_pcall(_state, numArgs, numResults, errorHandlerIndex);
        CallNesting::refusedCallReturned();
        return error;
    }
    case CallNesting::Entry::RefusedQuietly:
        // Part of a failing chain: left as a failed call leaves its stack, without the report.
        lua_pop(_state, numArgs + 1);
        lua_pushstring(_state, CallNesting::kRefusedMessage);
        return LUA_ERRRUN;
    }
    const size_t passesOpen = RenderTexture::openPassCount();
    const int error = lua_pcall(_state, numArgs, numResults, errorHandlerIndex);
    CallNesting::leaveHandler(error != 0);
    // A render texture's pass the failed call began would take the rest of the frame.
    if (error != 0) [[unlikely]]
        RenderTexture::endPassesBegunSince(passesOpen);
    // GL state the scripts changed goes back before the engine draws again.
    if (!CallNesting::inside())
        GL::ScriptGLState::putBack();
    return error;
}

int LuaStack::executeFunction(int numArgs)
{
    bool failed = false;
    return executeFunctionReportingFailure(numArgs, failed);
}

int LuaStack::executeFunctionReportingFailure(int numArgs, bool& failed)
{
    numArgs = std::max(numArgs, 0);
    const int top = lua_gettop(_state);
    failed = top < numArgs + 1 || !lua_isfunction(_state, -(numArgs + 1));
    if (failed)
    {
        lua_settop(_state, std::max(top - (numArgs + 1), 0));
        return 0;
    }
    const int errorHandler = insertErrorHandler(-(numArgs + 1));
    failed = protectedCall(numArgs, 1, errorHandler) != 0;
    if (failed)
    {
        // Dropped: the error handler has already seen the message.
        lua_pop(_state, 1);
        if (errorHandler != 0)
            lua_remove(_state, errorHandler);
        return 0;
    }
    const int result = integerResult(_state, -1);
    lua_pop(_state, 1);
    if (errorHandler != 0)
        lua_remove(_state, errorHandler);
    return result;
}

int LuaStack::executeFunctionByHandler(int handler, int numArgs)
{
    int result = 0;
    if (pushFunctionByHandler(handler))
    {
        if (numArgs > 0)
            lua_insert(_state, -(numArgs + 1));
        result = executeFunction(numArgs);
    }
    lua_settop(_state, 0);
    return result;
}

bool LuaStack::executeFunctionReturnArray(int handler, int numArgs, int numResults, __Array& resultArray)
{
    numArgs = std::max(numArgs, 0);
    if (!pushFunctionByHandler(handler))
    {
        lua_settop(_state, 0);
        return false;
    }
    if (numArgs > 0)
        lua_insert(_state, -(numArgs + 1));
    const int errorHandler = insertErrorHandler(-(numArgs + 1));
    if (protectedCall(numArgs, std::max(numResults, 0), errorHandler) != 0)
    {
        lua_pop(_state, 1);
        if (errorHandler != 0)
            lua_remove(_state, errorHandler);
        return false;
    }
    if (numResults <= 0)
    {
        if (errorHandler != 0)
            lua_remove(_state, errorHandler);
        return false;
    }
    // The last result lies on top, so the array receives them last first.
    for (int i = 0; i < numResults; ++i)
    {
        appendResult(_state, resultArray);
        lua_pop(_state, 1);
    }
    lua_settop(_state, 0);
    return true;
}

int LuaStack::executeFunction(int handler, int numArgs, int numResults,
                              const std::function<void(lua_State*, int)>& func)
{
    numArgs = std::max(numArgs, 0);
    numResults = std::max(numResults, 0);
    if (!pushFunctionByHandler(handler))
    {
        lua_pop(_state, std::min(numArgs, lua_gettop(_state)));
        return 0;
    }
    if (numArgs > 0)
        lua_insert(_state, -(numArgs + 1));
    const int errorHandler = insertErrorHandler(-(numArgs + 1));
    const int base = lua_gettop(_state) - numArgs - 1;
    if (protectedCall(numArgs, numResults, errorHandler) != 0)
    {
        lua_pop(_state, 1);
        if (errorHandler != 0)
            lua_remove(_state, errorHandler);
        return 0;
    }
    if (numResults > 0 && func)
        func(_state, numResults);
    // Whatever the callback left of the results goes too, so the handler is found below them.
    lua_settop(_state, base);
    if (errorHandler != 0)
        lua_remove(_state, errorHandler);
    return 1;
}

bool LuaStack::handleAssert(const char* msg)
{
    if (!CallNesting::inside())
        return false;
    luaL_error(_state, "ASSERT FAILED ON LUA EXECUTE: %s", msg != nullptr ? msg : "unknown");
    return true;
}

void LuaStack::setXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen)
{
    cleanupXXTEAKeyAndSign();
    if (key == nullptr || sign == nullptr || keyLen <= 0 || signLen <= 0)
        return;
    _xxteaKey.assign(reinterpret_cast<const unsigned char*>(key), static_cast<size_t>(keyLen));
    _xxteaSign.assign(reinterpret_cast<const unsigned char*>(sign), static_cast<size_t>(signLen));
    _xxteaEnabled = true;
}

void LuaStack::cleanupXXTEAKeyAndSign()
{
    _xxteaKey.wipe();
    _xxteaSign.wipe();
    _xxteaEnabled = false;
}

int LuaStack::luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName)
{
    const size_t size = chunk != nullptr && chunkSize > 0 ? static_cast<size_t>(chunkSize) : 0;
    const size_t signLength = _xxteaSign.size();
    if (!_xxteaEnabled || size < signLength || std::memcmp(chunk, _xxteaSign.data(), signLength) != 0)
        return luaL_loadbuffer(L, size > 0 ? chunk : "", size, chunkName);

    size_t plainLength = 0;
    unsigned char* plain = xxtea_decrypt(reinterpret_cast<const unsigned char*>(chunk) + signLength,
                                         size - signLength, _xxteaKey.data(), _xxteaKey.size(), &plainLength);
    if (plain == nullptr)
    {
        lua_pushfstring(L, "cannot decipher the script '%s'", chunkName != nullptr ? chunkName : "?");
        return LUA_ERRSYNTAX;
    }
    const int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(plain), plainLength, chunkName);
    std::free(plain);
    return status;
}

} // namespace tesmo
