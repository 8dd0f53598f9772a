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

// The running function, read as firstUpvalueTable reads it: a C function, this very one, with
// as many upvalues as the C interface finds and the same first one.
bool LuaHandleLayout::functionAgrees(lua_State* L)
{
    const char* function = runningCFunction(L);
    if (function == nullptr || readAt<lua_CFunction>(function, kCFunctionAddress) != &compareWithInterface)
        return false;
    const int upvalues = readAt<std::uint8_t>(function, kUpvalueCount);
    for (int n = 1; n <= 2; ++n)
    {
        if ((lua_type(L, lua_upvalueindex(n)) != LUA_TNONE) != (upvalues >= n))
            return false;
    }
    const void* expected =
        lua_type(L, lua_upvalueindex(1)) == LUA_TTABLE ? lua_topointer(L, lua_upvalueindex(1)) : nullptr;
    return firstUpvalueTable(L) == expected;
}

// A state and its coroutine share the global part read, a second state has its own, and the
// part holds the allocator the C interface reports.
bool LuaHandleLayout::globalStateAgrees()
{
    lua_State* first = luaL_newstate();
    lua_State* second = luaL_newstate();
    bool agrees = first != nullptr && second != nullptr;
    for (lua_State* state : {first, second})
    {
        if (!agrees)
            break;
        const void* global = globalStateOf(state);
        void* allocatorData = nullptr;
        const lua_Alloc allocator = lua_getallocf(state, &allocatorData);
        agrees = global != nullptr && readAt<lua_Alloc>(global, kAllocator) == allocator &&
                 readAt<void*>(global, kAllocatorData) == allocatorData &&
                 globalStateOf(lua_newthread(state)) == global;
    }
    agrees = agrees && globalStateOf(first) != globalStateOf(second);
    for (lua_State* state : {first, second})
    {
        if (state != nullptr)
            lua_close(state);
    }
    return agrees;
}

// The array and hash reads against lua_rawgeti and lua_rawget, on a table of handles under
// light user data keys (many, so that chains form) with tables and numbers in its array part.
bool LuaHandleLayout::tablesAgree(lua_State* L)
{
    const int top = lua_gettop(L);
    constexpr int kKeys = 200;
    static char addresses[kKeys];
    lua_newtable(L);
    const int table = lua_gettop(L);
    for (int i = 1; i <= 6; ++i)
    {
        if (i % 2 == 1)
            lua_newtable(L);
        else
            lua_pushnumber(L, i);
        lua_rawseti(L, table, i);
    }
    for (int i = 0; i < kKeys; i += 2)
    {
        lua_pushlightuserdata(L, &addresses[i]);
        if (i % 3 == 0)
            lua_pushnumber(L, i);
        else
            *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = &addresses[i];
        lua_rawset(L, table);
    }
    // A key set and cleared again leaves its node with a nil value.
    lua_pushlightuserdata(L, &addresses[2]);
    lua_pushnil(L);
    lua_rawset(L, table);
    const void* tablePointer = lua_topointer(L, table);
    // Sizes as LuaJIT keeps them before anything is followed: an array part of at least the
    // seven slots filled (index 0 included), a hash part a power of two large enough.
    const auto arraySize = readAt<std::uint32_t>(tablePointer, kTableArraySize);
    const auto hashSize = std::uint64_t{readAt<std::uint32_t>(tablePointer, kTableHashMask)} + 1;
    bool agrees = arraySize >= 7 && arraySize <= 64 &&
                  readAt<const void*>(tablePointer, kTableArray) != nullptr && hashSize >= kKeys / 2 &&
                  hashSize <= 4 * kKeys && (hashSize & (hashSize - 1)) == 0 &&
                  readAt<const void*>(tablePointer, kTableNodes) != nullptr;
    for (int i = -1; i <= 8 && agrees; ++i)
    {
        lua_rawgeti(L, table, i);
        const void* expected = lua_istable(L, -1) ? lua_topointer(L, -1) : nullptr;
        lua_pop(L, 1);
        agrees = tableInArrayPart(tablePointer, i) == expected;
    }
    for (int i = 0; i < kKeys && agrees; ++i)
    {
        lua_pushlightuserdata(L, &addresses[i]);
        lua_rawget(L, table);
        lua_pushlightuserdata(L, &addresses[i]);
        const void* slot = hashSlotOf(tablePointer, topValueBits(L));
        const void* metatable = nullptr;
        void* block = slot != nullptr ? userDataIn(slot, &metatable) : nullptr;
        if (lua_isnil(L, -2))
            agrees = block == nullptr;
        else if (slot == nullptr)
            agrees = false;
        else
        {
            agrees = lua_type(L, -2) == LUA_TUSERDATA ? block == lua_touserdata(L, -2) : block == nullptr;
            if (agrees)
            {
                // The value put in place of the key is the value lua_rawget gave.
                replaceTop(L, slot);
                agrees = lua_rawequal(L, -1, -2) != 0;
            }
        }
        lua_pop(L, 2);
    }
    lua_settop(L, top);
    return agrees;
}

// Called with a case in position 1 (or none) and a class table, another value or nothing in
// upvalue 1;
// answers whether the layout reading agrees with the C interface.
int LuaHandleLayout::compareWithInterface(lua_State* L)
{
    bool agrees = slotAgrees(L) && topAgrees(L) && functionAgrees(L);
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
    lua_pushnumber(L, 2.5);
    const int notATable = lua_gettop(L);

    bool agrees = true;
    for (int upvalue : {baseClass, derivedClass, notATable, 0})
    {
        for (int value = firstCase - 1; value <= lastCase && agrees; ++value)
        {
            for (int extra = 0; extra < 2 && agrees; ++extra)
            {
                // As instance functions are made: the class and a second upvalue.
                if (upvalue != 0)
                {
                    lua_pushvalue(L, upvalue);
                    lua_newtable(L);
                    lua_pushcclosure(L, compareWithInterface, 2);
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
    agrees = agrees && tablesAgree(L);
    lua_close(L);
    return agrees && globalStateAgrees();
}

} // namespace tesmo::bindings
