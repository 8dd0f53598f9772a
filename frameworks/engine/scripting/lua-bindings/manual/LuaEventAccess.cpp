/*
 * Keeps the one installed set of readers, replaced as a whole by each call of the setter.
 */
#include "scripting/lua-bindings/manual/LuaEventAccess.h"

namespace tesmo
{

namespace
{

LuaEventAccess s_access;

} // namespace

void setLuaEventAccess(const LuaEventAccess& access)
{
    s_access = access;
}

const LuaEventAccess& luaEventAccess()
{
    return s_access;
}

} // namespace tesmo
