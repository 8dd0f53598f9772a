#include "scripting/lua-bindings/manual/LuaHandleLayout.h"

#include <initializer_list>

namespace tesmo::bindings
{

namespace
{

#if defined(__x86_64__) || defined(__aarch64__)
constexpr bool kLayoutMayHold = true;
#else
constexpr bool kLayoutMayHold = false;
#endif

// The same question as userDataOfClass, asked through the C interface.
bool onClassChain(lua_State* L, int maxDepth)
{
    if (lua_type(L, 1) != LUA_TUSERDATA || !lua_getmetatable(L, 1))
        return false;
    for (int depth = 0; depth < maxDepth; ++depth)
    {
        if (lua_rawequal(L, -1, lua_upvalueindex(1)))
        {
            lua_pop(L, 1);
            return true;
        }
        if (!lua_getmetatable(L, -1))
            break;
        lua_remove(L, -2);
    }
    lua_pop(L, 1);
    return false;
}

// The metatable of the value at the index as lua_topointer gives it, or null.
const void* metatableOf(lua_State* L, int index)
{
    if (!lua_getmetatable(L, index))
        return nullptr;
    const void* metatable = lua_topointer(L, -1);
    lua_pop(L, 1);
    return metatable;
}

// The same question as topUserData, asked through the C interface.
bool topAgrees(lua_State* L)
{
    const void* metatable = nullptr;
    const void* read = LuaHandleLayout::topUserData(L, &metatable);
    const bool holdsPointer = lua_type(L, -1) == LUA_TUSERDATA && lua_objlen(L, -1) >= sizeof(void*);
    if (!holdsPointer)
        return read == nullptr;
    return read == lua_touserdata(L, -1) && metatable == metatableOf(L, -1);
}

} // namespace

bool LuaHandleLayout::s_checked = LuaHandleLayout::agreesWithInterface();
bool LuaHandleLayout::s_known = LuaHandleLayout::s_checked;

void LuaHandleLayout::setEnabledForTesting(bool enabled)
{
    s_known = enabled && s_checked;
}

// Each step is read only once the one before it agreed, so that another layout is found out
// without following a pointer it does not hold.
bool LuaHandleLayout::slotAgrees(lua_State* L)
{
    const int count = lua_gettop(L);
    const auto base = readAt<std::uintptr_t>(L, kStackBase);
    const auto top = readAt<std::uintptr_t>(L, kStackTop);
    if (top < base || top - base != static_cast<std::uintptr_t>(count) * sizeof(std::uint64_t))
        return false;
    if (count == 0)
        return true;
    const auto slot = readAt<std::uint64_t>(reinterpret_cast<const void*>(base), 0);
    const bool isUserData = lua_type(L, 1) == LUA_TUSERDATA;
    if (((slot >> kTagShift) == kUserDataTag) != isUserData)
        return false;
    if (!isUserData)
        return true;
    const auto* userData = reinterpret_cast<const char*>(slot & kAddressMask);
    if (userData + kUserDataBlock != lua_touserdata(L, 1) ||
        readAt<std::uint32_t>(userData, kUserDataLength) != lua_objlen(L, 1))
        return false;
    const void* metatable = readAt<const void*>(userData, kMetatable);
    if (metatable != metatableOf(L, 1))
        return false;
    if (metatable == nullptr)
        return true;
    lua_getmetatable(L, 1);
    const bool tableAgrees = readAt<const void*>(metatable, kMetatable) == metatableOf(L, -1);
    lua_pop(L, 1);
    return tableAgrees;
}

// Called with a case in position 1 (or none) and a class table, or nothing, in upvalue 1;
// answers whether the layout reading agrees with the C interface.
int LuaHandleLayout::compareWithInterface(lua_State* L)
{
    bool agrees = slotAgrees(L) && topAgrees(L);
    if (agrees)
    {
        void* read = userDataOfClass(L, lua_topointer(L, lua_upvalueindex(1)));
        void* expected = onClassChain(L, kMaxClassDepth) ? lua_touserdata(L, 1) : nullptr;
        agrees = read == expected;
    }
    lua_pushboolean(L, agrees);
    return 1;
}

bool LuaHandleLayout::agreesWithInterface()
{
    if (!kLayoutMayHold)
        return false;
    lua_State* L = luaL_newstate();
    if (L == nullptr)
        return false;
    // Class tables: a base, one derived from it, one of its own, and two that name each other.
    lua_newtable(L);
    const int baseClass = lua_gettop(L);
    lua_newtable(L);
    lua_pushvalue(L, baseClass);
    lua_setmetatable(L, -2);
    const int derivedClass = lua_gettop(L);
    lua_newtable(L);
    const int otherClass = lua_gettop(L);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushvalue(L, -2);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -3);
    const int circularClass = lua_gettop(L);
    const int firstCase = lua_gettop(L) + 1;
    for (int metatable : {baseClass, derivedClass, otherClass, circularClass, 0})
    {
        *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = nullptr;
        if (metatable != 0)
        {
            lua_pushvalue(L, metatable);
            lua_setmetatable(L, -2);
        }
    }
    // Blocks too short for a pointer, and one longer, with and without a class.
    lua_newuserdata(L, 0);
    lua_newuserdata(L, sizeof(void*) - 1);
    lua_pushvalue(L, baseClass);
    lua_setmetatable(L, -2);
    *static_cast<void**>(lua_newuserdata(L, 3 * sizeof(void*))) = nullptr;
    lua_pushvalue(L, derivedClass);
    lua_setmetatable(L, -2);
    static int lightTarget = 0;
    lua_pushlightuserdata(L, &lightTarget);
    lua_newtable(L);
    lua_pushvalue(L, baseClass);
    lua_setmetatable(L, -2);
    lua_pushnumber(L, 1.5);
    lua_pushliteral(L, "text");
    lua_pushboolean(L, 1);
    lua_pushnil(L);
    const int lastCase = lua_gettop(L);

    bool agrees = true;
    for (int upvalue : {baseClass, derivedClass, 0})
    {
        for (int value = firstCase - 1; value <= lastCase && agrees; ++value)
        {
            for (int extra = 0; extra < 2 && agrees; ++extra)
            {
                if (upvalue != 0)
                {
                    lua_pushvalue(L, upvalue);
                    lua_pushcclosure(L, compareWithInterface, 1);
                }
                else
                    lua_pushcfunction(L, compareWithInterface);
                // The first round calls with no case at all.
                int arguments = 0;
                if (value >= firstCase)
                {
                    lua_pushvalue(L, value);
                    ++arguments;
                }
                for (int i = 0; i < extra; ++i, ++arguments)
                    lua_pushnumber(L, i);
                agrees = lua_pcall(L, arguments, 1, 0) == 0 && lua_toboolean(L, -1) != 0;
                lua_pop(L, 1);
            }
        }
    }
    lua_close(L);
    return agrees;
}

} // namespace tesmo::bindings
