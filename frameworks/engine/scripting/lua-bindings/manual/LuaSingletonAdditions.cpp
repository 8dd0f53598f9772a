// "getInstance" of "cc.UserDefault" and "getStringFromFile" of "cc.FileUtils".

#include "core/__String.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaManualAdditions.h"

#include <string>

namespace tesmo::bindings
{

namespace
{

int tolua_tesmo_UserDefault_getInstance(lua_State* L)
{
    if (lua_gettop(L) - 1 != 0)
        return 0;
    object_to_luaval(L, "cc.UserDefault", UserDefault::getInstance());
    return 1;
}

int tolua_tesmo_FileUtils_getStringFromFile(lua_State* L)
{
    // The shared object, not the one a handle may still name after destroyInstance.
    if (!isSelfOfClass(L, "cc.FileUtils") || lua_gettop(L) - 1 != 1 || lua_type(L, 2) != LUA_TSTRING)
        return 0;
    std::string name;
    luaval_to_std_string(L, 2, &name);
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(name);
    __String* text = __String::createWithContentsOfFile(fullPath);
    // Up to the first zero byte, and "" for a file that cannot be read.
    lua_pushstring(L, text != nullptr ? text->getCString() : "");
    return 1;
}

} // namespace

void addSingletonAdditions(lua_State* L)
{
    addInstanceFunctions(L, "cc.FileUtils", {{"getStringFromFile", guarded<tolua_tesmo_FileUtils_getStringFromFile>}});
    addStaticFunctions(L, "cc.UserDefault", {{"getInstance", guarded<tolua_tesmo_UserDefault_getInstance>}});
}

} // namespace tesmo::bindings
