// A class registered by registerClass must leave what tolua_usertype and tolua_cclass leave: the
// same metatables, registry entries, super classes, inheritance, boxed-object tables and
// collectors. Each case registers its classes both ways, in two states, and compares the two.

#include "scripting/lua-bindings/manual/LuaClassRegistration.h"

#include <tolua++.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Two distinct collectors let the description show by address which of them a class ended up with.
int firstCollector(lua_State*)
{
    return 0;
}

int secondCollector(lua_State*)
{
    return 0;
}

struct ClassEntry
{
    const char* name;
    const char* type;
    const char* base;
    lua_CFunction collector;
    // Whether its type was declared to tolua++ before the class was registered.
    bool declaredFirst = false;
};

// Registers the classes into module "m" of a new state, by tolua++ or by registerClass.
lua_State* stateWithClasses(const std::vector<ClassEntry>& classes, bool byTolua)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    tolua_open(L);
    // tolua_module creates "m" in the table on top of the stack, here the globals; that is where
    // describeTypes finds it later.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    tolua_module(L, "m", 0);
    tolua_beginmodule(L, "m");
    for (const ClassEntry& entry : classes)
    {
        // This applies to both ways, so registerClass also meets a type whose metatables already
        // exist.
        if (entry.declaredFirst)
            tolua_usertype(L, entry.type);
        if (byTolua)
        {
            // tolua_cclass works on the metatables that tolua_usertype creates, so the order is
            // fixed; registerClass has to do the work of both.
            tolua_usertype(L, entry.type);
            tolua_cclass(L, entry.name, entry.type, entry.base, entry.collector);
        }
        else
        {
            bindings::registerClass(L, entry.name, entry.type, entry.base, entry.collector, 3);
        }
        // Opening the class by its name and adding a function shows that the module entry can be
        // used. secondCollector serves here merely as some C function.
        tolua_beginmodule(L, entry.name);
        tolua_function(L, "create", secondCollector);
        tolua_endmodule(L);
    }
    tolua_endmodule(L);
    lua_settop(L, 0);
    return L;
}

// Describes the value on top: a C function by its address, a table by the name the registry
// gives it, or by the order in which `seen` first met it.
std::string describeValue(lua_State* L, std::map<const void*, int>& seen)
{
    // Each path leaves the stack as it was, with the described value on top, because
    // describeEntries still needs its key and value in place.
    char text[64];
    switch (lua_type(L, -1))
    {
    case LUA_TFUNCTION:
        std::snprintf(text, sizeof text, "function %p", reinterpret_cast<void*>(lua_tocfunction(L, -1)));
        return text;
    case LUA_TTABLE:
    {
        // tolua++ also stores each class metatable as a registry key with the type name as value,
        // so a raw lookup by the table itself gives the name.
        lua_pushvalue(L, -1);
        lua_rawget(L, LUA_REGISTRYINDEX);
        std::string name = lua_isstring(L, -1) ? std::string("class ") + lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        if (!name.empty())
            return name;
        // Addresses differ between two states, so an unnamed table gets a running number instead:
        // the first is #0, and meeting it again gives #0 once more, which makes sharing visible.
        const auto [place, added] = seen.emplace(lua_topointer(L, -1), static_cast<int>(seen.size()));
        std::string described = "table #" + std::to_string(place->second);
        // lua_getmetatable pushes nothing when there is none, so both pops belong inside the
        // branch. The mode tells a weak table from an ordinary one.
        if (lua_getmetatable(L, -1))
        {
            lua_getfield(L, -1, "__mode");
            described += std::string(" mode ") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "none");
            lua_pop(L, 2);
        }
        return described;
    }
    case LUA_TBOOLEAN:
        return lua_toboolean(L, -1) ? "true" : "false";
    case LUA_TSTRING:
        return std::string("'") + lua_tostring(L, -1) + "'";
    default:
        return luaL_typename(L, -1);
    }
}

// The entries of the table on top, one line each, sorted.
std::string describeEntries(lua_State* L, std::map<const void*, int>& seen)
{
    std::vector<std::string> lines;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0)
    {
        // lua_tostring turns a number into a string in place, which would confuse lua_next if done
        // to the key itself, so a copy is converted.
        lua_pushvalue(L, -2);
        const std::string key = lua_tostring(L, -1);
        lua_pop(L, 1);
        lines.push_back("  " + key + " = " + describeValue(L, seen));
        lua_pop(L, 1);
    }
    // lua_next follows the hash order, which may differ between the states, so the lines are
    // sorted before they are joined.
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Everything tolua++ keeps about the types and the module, in a text two states can be compared by.
std::string describeTypes(lua_State* L, const std::vector<std::string>& types)
{
    // One map serves all types and the module, so a table that a class shares with its base keeps
    // its number across the sections.
    std::map<const void*, int> seen;
    std::string text;
    for (const std::string& type : types)
    {
        text += type + ":\n";
        luaL_getmetatable(L, type.c_str());
        // A type without a metatable is recorded as well, so a registration that creates too much
        // or too little shows up as a difference.
        if (!lua_istable(L, -1))
        {
            text += "  none\n";
            lua_pop(L, 1);
            continue;
        }
        text += describeEntries(L, seen);
        text += lua_getmetatable(L, -1) ? "  metatable " + describeValue(L, seen) + "\n" : "  no metatable\n";
        // Only the metatable stays, in slot 1, since it is the key to its set of super classes in
        // tolua_super.
        lua_settop(L, 1);
        lua_getfield(L, LUA_REGISTRYINDEX, "tolua_super");
        lua_pushvalue(L, 1);
        lua_rawget(L, -2);
        text += lua_istable(L, -1) ? " supers:\n" + describeEntries(L, seen) : "  no supers\n";
        lua_settop(L, 0);
    }
    // The module comes last and lists its classes by type: two names for one type, as with "Root"
    // and "Again", both read "class m.Root".
    lua_getglobal(L, "m");
    text += "module:\n" + describeEntries(L, seen);
    lua_settop(L, 0);
    return text;
}

TEST(LuaClassRegistration, LeavesWhatToluaLeaves)
{
    struct Case
    {
        const char* name;
        std::vector<ClassEntry> classes;
    };
    // The chain gives a class two levels of bases and its root two direct subclasses. In the class
    // registered twice, the collector arrives only with the second registration, and the orphan
    // names a base that has no metatable.
    const Case cases[] = {
        {"a root class with a collector", {{"Root", "m.Root", "", firstCollector}}},
        {"a chain of classes",
         {{"Root", "m.Root", "", nullptr},
          {"Middle", "m.Middle", "m.Root", firstCollector},
          {"Leaf", "m.Leaf", "m.Middle", nullptr},
          {"Other", "m.Other", "m.Root", secondCollector}}},
        {"two roots and a class of each",
         {{"A", "m.A", "", nullptr},
          {"B", "m.B", "", nullptr},
          {"A2", "m.A2", "m.A", nullptr},
          {"B2", "m.B2", "m.B", nullptr}}},
        {"a class registered twice",
         {{"Root", "m.Root", "", nullptr}, {"Again", "m.Root", "", firstCollector}}},
        {"a base never registered", {{"Orphan", "m.Orphan", "m.Missing", nullptr}}},
        {"a class of a type declared before",
         {{"Root", "m.Root", "", nullptr}, {"Seen", "m.Middle", "m.Root", nullptr, true}}},
    };
    // The list covers the classes of all cases, so in each case the types it does not use are
    // described as "none". The const names are metatables of their own, and tolua_commonclass is
    // the one tolua++ gives to classes without a base.
    const std::vector<std::string> types = {"m.Root",
                                            "const m.Root",
                                            "m.Middle",
                                            "const m.Middle",
                                            "m.Leaf",
                                            "const m.Leaf",
                                            "m.Other",
                                            "const m.Other",
                                            "m.A",
                                            "const m.A",
                                            "m.B",
                                            "const m.B",
                                            "m.A2",
                                            "const m.A2",
                                            "m.B2",
                                            "const m.B2",
                                            "m.Orphan",
                                            "const m.Orphan",
                                            "m.Missing",
                                            "const m.Missing",
                                            "tolua_commonclass"};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        lua_State* byTolua = stateWithClasses(test.classes, true);
        lua_State* byRegisterClass = stateWithClasses(test.classes, false);
        const std::string expected = describeTypes(byTolua, types);
        EXPECT_EQ(describeTypes(byRegisterClass, types), expected);
        // Guards against comparing two empty results: the word appears only if at least one type
        // had a metatable.
        EXPECT_NE(expected.find("supers"), std::string::npos);
        lua_close(byTolua);
        lua_close(byRegisterClass);
    }
}

} // namespace
} // namespace tesmo::test
