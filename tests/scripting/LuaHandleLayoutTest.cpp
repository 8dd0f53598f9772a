// Reading a method's object from LuaJIT's memory must give what the C interface gives: the
// block of user data whose metatable is the class table or derives from it, and null for
// everything else, however the script arranged its tables.

#include "scripting/lua-bindings/manual/LuaHandleLayout.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <utility>

namespace tesmo::test
{
namespace
{

using bindings::LuaHandleLayout;

// Answers "accepted" when the reader gives the block of position 1, "refused" for null, and
// "wrong" for anything else. Upvalue 1 is the class table.
int readSelf(lua_State* L)
{
    void* block = LuaHandleLayout::userDataOfClass(L, lua_topointer(L, lua_upvalueindex(1)));
    if (block == nullptr)
        lua_pushliteral(L, "refused");
    else if (lua_type(L, 1) == LUA_TUSERDATA && block == lua_touserdata(L, 1))
        lua_pushliteral(L, "accepted");
    else
        lua_pushliteral(L, "wrong");
    return 1;
}

// The same for the value on top of the stack, the last argument: "accepted" when the reader
// gives its block and its metatable as the C interface does.
int readTop(lua_State* L)
{
    const void* metatable = nullptr;
    void* block = LuaHandleLayout::topUserData(L, &metatable);
    if (block == nullptr)
    {
        lua_pushliteral(L, "refused");
        return 1;
    }
    const bool sameBlock = lua_type(L, -1) == LUA_TUSERDATA && block == lua_touserdata(L, -1);
    const void* expected = nullptr;
    if (lua_getmetatable(L, -1))
    {
        expected = lua_topointer(L, -1);
        lua_pop(L, 1);
    }
    if (sameBlock && metatable == expected)
        lua_pushliteral(L, "accepted");
    else
        lua_pushliteral(L, "wrong");
    return 1;
}

// "accepted" when the reader gives the table in upvalue 1 as the C interface does, "refused"
// when both find none, "wrong" otherwise.
int readFirstUpvalue(lua_State* L)
{
    const void* read = LuaHandleLayout::firstUpvalueTable(L);
    const void* expected =
        lua_type(L, lua_upvalueindex(1)) == LUA_TTABLE ? lua_topointer(L, lua_upvalueindex(1)) : nullptr;
    lua_pushstring(L, read != expected ? "wrong" : read != nullptr ? "accepted" : "refused");
    return 1;
}

// A reader closing over its arguments.
int makeUpvalueReader(lua_State* L)
{
    lua_pushcclosure(L, readFirstUpvalue, lua_gettop(L));
    return 1;
}

// readArrayTable(t, i): "accepted" when the array read gives the table lua_rawgeti gives,
// "refused" when both find none, "left to the interface" when only lua_rawgeti finds one (the
// hash part), "wrong" otherwise.
int readArrayTable(lua_State* L)
{
    const int index = static_cast<int>(lua_tointeger(L, 2));
    const void* read = LuaHandleLayout::tableInArrayPart(lua_topointer(L, 1), index);
    lua_rawgeti(L, 1, index);
    const void* expected = lua_istable(L, -1) ? lua_topointer(L, -1) : nullptr;
    if (read == expected)
        lua_pushstring(L, read != nullptr ? "accepted" : "refused");
    else
        lua_pushstring(L, read == nullptr ? "left to the interface" : "wrong");
    return 1;
}

// readHashEntry(t, key): "handle" when the hash read finds the user data lua_rawget finds and
// puts that very value in place of the key, "other" when both find a value that is no handle,
// "absent" when both find nothing, "wrong" otherwise.
int readHashEntry(lua_State* L)
{
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    lua_rawget(L, 1);
    lua_pushvalue(L, 2);
    const void* slot = LuaHandleLayout::hashSlotOf(lua_topointer(L, 1), LuaHandleLayout::topValueBits(L));
    const void* metatable = nullptr;
    void* block = slot != nullptr ? LuaHandleLayout::userDataIn(slot, &metatable) : nullptr;
    const char* answer = "wrong";
    if (lua_isnil(L, 3))
        answer = block == nullptr ? "absent" : "wrong";
    else if (lua_type(L, 3) != LUA_TUSERDATA || lua_objlen(L, 3) < sizeof(void*))
        answer = slot != nullptr && block == nullptr ? "other" : "wrong";
    else if (block == lua_touserdata(L, 3))
    {
        LuaHandleLayout::replaceTop(L, slot);
        answer = lua_rawequal(L, 3, 4) ? "handle" : "wrong";
    }
    lua_pushstring(L, answer);
    return 1;
}

// Makes a full user data with the given metatable (or none), as tolua++ makes handles.
int newHandle(lua_State* L)
{
    *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = nullptr;
    if (lua_istable(L, 1))
    {
        lua_pushvalue(L, 1);
        lua_setmetatable(L, -2);
    }
    return 1;
}

int newLightUserData(lua_State* L)
{
    static int target = 0;
    lua_pushlightuserdata(L, &target);
    return 1;
}

class LuaHandleLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        lua_register(L, "newHandle", newHandle);
        lua_register(L, "newLightUserData", newLightUserData);
        ASSERT_EQ(0, luaL_dostring(L, "Base = {} Derived = setmetatable({}, Base) "
                                      "Further = setmetatable({}, Derived) Other = {}"));
        lua_getglobal(L, "Base");
        lua_pushcclosure(L, readSelf, 1);
        lua_setglobal(L, "readAsBase");
        lua_getglobal(L, "Derived");
        lua_pushcclosure(L, readSelf, 1);
        lua_setglobal(L, "readAsDerived");
        lua_pushcfunction(L, readSelf);
        lua_setglobal(L, "readWithoutClass");
        lua_register(L, "readTop", readTop);
        lua_register(L, "makeUpvalueReader", makeUpvalueReader);
        lua_register(L, "readArrayTable", readArrayTable);
        lua_register(L, "readHashEntry", readHashEntry);
    }

    void TearDown() override { lua_close(L); }

    std::string eval(const std::string& code)
    {
        if (luaL_dostring(L, ("return " + code).c_str()) != 0)
            return std::string("error: ") + lua_tostring(L, -1);
        std::string result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil";
        lua_pop(L, 1);
        return result;
    }

    lua_State* L = nullptr;
};

TEST_F(LuaHandleLayoutTest, HoldsForTheLuaJitWeBuildWith)
{
    // Otherwise every bound call quietly takes the slower road.
    EXPECT_TRUE(LuaHandleLayout::known());
}

TEST_F(LuaHandleLayoutTest, AcceptsHandlesOfTheClassAndItsSubclassesOnly)
{
    if (!LuaHandleLayout::known())
        GTEST_SKIP() << "this LuaJIT's layout is not the one read";
    struct Case
    {
        const char* what;
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {"a handle of the class", "readAsBase(newHandle(Base))", "accepted"},
        {"with more arguments", "readAsBase(newHandle(Base), 1, 'x')", "accepted"},
        {"a handle of a subclass", "readAsBase(newHandle(Derived))", "accepted"},
        {"two levels down", "readAsBase(newHandle(Further))", "accepted"},
        {"a handle of another class", "readAsBase(newHandle(Other))", "refused"},
        {"a handle of a base class", "readAsDerived(newHandle(Base))", "refused"},
        {"from the subclass down", "readAsDerived(newHandle(Further))", "accepted"},
        {"user data without a metatable", "readAsBase(newHandle(nil))", "refused"},
        {"light user data", "readAsBase(newLightUserData())", "refused"},
        {"a table whose metatable is the class", "readAsBase(setmetatable({}, Base))", "refused"},
        {"the class table itself", "readAsBase(Base)", "refused"},
        {"nil", "readAsBase(nil)", "refused"},
        {"a number, the object second", "readAsBase(1, newHandle(Base))", "refused"},
        {"a string", "readAsBase('text')", "refused"},
        {"no argument", "readAsBase()", "refused"},
        {"a function without a class table", "readWithoutClass(newHandle(Base))", "refused"},
        {"a chain a script made circular",
         "(function() local a, b = {}, {} setmetatable(a, b) setmetatable(b, a) "
         "return readAsBase(newHandle(a)) end)()",
         "refused"},
        {"a class a script later derived from the class",
         "(function() local late = {} local h = newHandle(late) setmetatable(late, Derived) "
         "return readAsBase(h) end)()",
         "accepted"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.code)) << c.what << ": " << c.code;
}

// What the object bridge reads after looking a handle up: the last value, when it is user data
// whose block can hold an address.
TEST_F(LuaHandleLayoutTest, ReadsTheTopValueOnlyWhenItIsUserDataHoldingAnAddress)
{
    if (!LuaHandleLayout::known())
        GTEST_SKIP() << "this LuaJIT's layout is not the one read";
    struct Case
    {
        const char* what;
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {"a handle of a class", "readTop(newHandle(Derived))", "accepted"},
        {"a handle without a class", "readTop(newHandle(nil))", "accepted"},
        {"a handle after other values", "readTop(1, 'x', newHandle(Base))", "accepted"},
        {"a handle before a number", "readTop(newHandle(Base), 1)", "refused"},
        {"user data too short for an address", "readTop(newproxy(true))", "refused"},
        {"light user data", "readTop(newLightUserData())", "refused"},
        {"a table with the class as metatable", "readTop(setmetatable({}, Base))", "refused"},
        {"nil", "readTop(nil)", "refused"},
        {"nothing", "readTop()", "refused"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.code)) << c.what << ": " << c.code;
}

// What a bound method reads for its class table: upvalue 1, whatever a script set there.
TEST_F(LuaHandleLayoutTest, ReadsTheRunningFunctionsFirstUpvalueOnlyWhenItIsATable)
{
    if (!LuaHandleLayout::known())
        GTEST_SKIP() << "this LuaJIT's layout is not the one read";
    const std::pair<const char*, const char*> cases[] = {
        {"makeUpvalueReader(Base)()", "accepted"},
        {"makeUpvalueReader(Base, {})(newHandle(Base), 1)", "accepted"},
        {"select(2, pcall(makeUpvalueReader(Derived)))", "accepted"},
        {"makeUpvalueReader()()", "refused"},
        {"makeUpvalueReader(1, Base)()", "refused"},
        {"makeUpvalueReader(newHandle(Base))()", "refused"},
        {"(function() local f = makeUpvalueReader(Base) debug.setupvalue(f, 1, Other) return f() end)()",
         "accepted"},
        {"(function() local f = makeUpvalueReader(Base) debug.setupvalue(f, 1, 'text') return f() end)()",
         "refused"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(expected, eval(code)) << code;
}

// What the object bridge reads of the value root: a table in the registry's array part, then
// the handle under an address, as the C interface finds them however the tables changed.
TEST_F(LuaHandleLayoutTest, ReadsTablesAsTheirRawLookUpsDo)
{
    if (!LuaHandleLayout::known())
        GTEST_SKIP() << "this LuaJIT's layout is not the one read";
    ASSERT_EQ(0, luaL_dostring(L, "t = {{}, 2, {}} key = newLightUserData() t[key] = newHandle(Base) "
                                  "for i = 1, 100 do t['k' .. i] = newHandle(Base) end"));
    const std::pair<const char*, const char*> cases[] = {
        {"readArrayTable(t, 1)", "accepted"},
        {"readArrayTable(t, 3)", "accepted"},
        {"readArrayTable(t, 2)", "refused"},
        {"readArrayTable(t, 0)", "refused"},
        {"readArrayTable(t, -1)", "refused"},
        {"readArrayTable(t, 1000)", "refused"},
        {"(function() local u = {} u[5000] = {} return readArrayTable(u, 5000) end)()",
         "left to the interface"},
        {"readHashEntry(t, key)", "handle"},
        {"readHashEntry({}, key)", "absent"},
        {"(function() local u = {[key] = 7} return readHashEntry(u, key) end)()", "other"},
        {"(function() local u = {[key] = newproxy()} return readHashEntry(u, key) end)()", "other"},
        {"(function() local u = {[key] = newHandle(Base)} u[key] = nil return readHashEntry(u, key) end)()",
         "absent"},
        {"(function() local u = {[key] = newHandle(Base)} for i = 1, 500 do u[i * 0.5] = i end "
         "return readHashEntry(u, key) end)()",
         "handle"},
        {"(function() local u = {} for i = 1, 64 do u[newLightUserData()] = 1 "
         "u['x' .. i] = newHandle(Base) end u[key] = newHandle(Other) return readHashEntry(u, key) end)()",
         "handle"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(expected, eval(code)) << code;
}

} // namespace
} // namespace tesmo::test
