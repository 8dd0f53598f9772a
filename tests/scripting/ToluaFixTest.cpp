/*
 * Checks how objects and plain values become Lua user data, and what is left when the object dies.
 * An engine object's first push copies its _ID to _luaID and files a pointer and a type record
 * under that id in the registry, while the value root keeps the handle itself. Later pushes must
 * find that same handle, whatever a script did to the tables or the metatable in between.
 * Releasing the object removes both records and sets the address in the user data to null, so
 * _luaID has to be read before the release. Many tests use absolute stack indices and therefore
 * start from an empty stack.
 */
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/ToluaValueRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// The helpers that read leave the stack as they found it, because the tests compare handles at
// fixed indices. bindClass is different: it empties the stack.
class ToluaFixTest : public LuaEngineTest
{
protected:
    // Whether the registry table holds an entry for the id.
    bool hasEntry(const char* table, int refid)
    {
        lua_getfield(L, LUA_REGISTRYINDEX, table);
        lua_rawgeti(L, -1, refid);
        const bool present = !lua_isnil(L, -1);
        // Takes off both the table and the entry read from it.
        lua_pop(L, 2);
        return present;
    }

    // tolua_typename leaves the name on the stack.
    static std::string typeNameAt(lua_State* state, int index)
    {
        // The name is copied before the pop, because Lua may collect a string once nothing on the
        // stack refers to it.
        std::string name = tolua_typename(state, index);
        lua_pop(state, 1);
        return name;
    }

    std::string typeNameAt(int index) { return typeNameAt(L, index); }

    // Binds "cc.<name>" as a class deriving from `base` ("" for none).
    void bindClass(const std::string& name, const char* base)
    {
        const std::string luaType = "cc." + name;
        tolua_usertype(L, luaType.c_str());
        // A module without a name opens the global table, and "cc" is opened inside it. Each
        // tolua_beginmodule needs its own tolua_endmodule, in reverse order.
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_module(L, "cc", 0);
        tolua_beginmodule(L, "cc");
        tolua_cclass(L, name.c_str(), luaType.c_str(), base, nullptr);
        tolua_endmodule(L);
        tolua_endmodule(L);
        // Drops everything on the stack, so call this before pushing values that are still needed.
        lua_settop(L, 0);
    }

    // A bound class outside the engine objects' tree.
    void registerLooseClass() { bindClass("Loose", ""); }

    std::string recordedType(int refid)
    {
        lua_getfield(L, LUA_REGISTRYINDEX, TOLUA_REFID_TYPE_MAPPING);
        lua_rawgeti(L, -1, refid);
        // A missing record gives an empty string, which no expected type name equals.
        std::string type = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 2);
        return type;
    }
};

TEST_F(ToluaFixTest, PushingTwiceGivesTheSameUserDataAndKeepsTheFirstType)
{
    TrackedRef* ref = TrackedRef::create();
    _stack->pushObject(ref, "cc.Ref");
    // The second push asks for another class, yet neither the handle nor the recorded type
    // changes.
    _stack->pushObject(ref, "cc.Node");
    EXPECT_TRUE(lua_rawequal(L, 1, 2));
    EXPECT_EQ(ref->_luaID, static_cast<int>(ref->_ID));
    EXPECT_EQ(recordedType(ref->_luaID), "cc.Ref");
    EXPECT_EQ(tolua_tousertype(L, 1, nullptr), static_cast<void*>(ref));
}

TEST_F(ToluaFixTest, AnObjectGoesToLuaAsItsOwnBoundClass)
{
    StandInNode* node = newNode();
    // The class name given is only the fallback. The push looks up the object's dynamic type in
    // g_luaType and finds cc.Node there.
    _stack->pushObject(node, "cc.Ref");
    EXPECT_EQ(typeNameAt(-1), "cc.Node");
    EXPECT_EQ(recordedType(node->_luaID), "cc.Node");
    lua_settop(L, 0);
    node->release();
}

TEST_F(ToluaFixTest, ALaterPushUnderAMoreSpecialisedClassUpgradesTheUserData)
{
    // Without an entry for the dynamic type, the push has only the given name to go by, so the
    // handle starts as cc.Ref.
    g_luaType.erase(typeid(StandInNode).name());
    StandInNode* node = newNode();
    _stack->pushObject(node, "cc.Ref");
    EXPECT_EQ(typeNameAt(-1), "cc.Ref");
    // With the entry back, pushing under the same name finds the derived class. The existing user
    // data is retyped and not replaced, so index 1 changes its class too.
    g_luaType[typeid(StandInNode).name()] = "cc.Node";
    _stack->pushObject(node, "cc.Ref");
    EXPECT_TRUE(lua_rawequal(L, 1, 2));
    EXPECT_EQ(typeNameAt(1), "cc.Node");
    lua_settop(L, 0);
    node->release();
}

TEST_F(ToluaFixTest, AClassBoundAnewTypesTheNextPush)
{
    bindClass("RetypedNode", "cc.Node");
    StandInNode* node = newNode();
    _stack->pushObject(node, "cc.Ref");
    // Pushed twice, so that anything kept from an earlier push is in use before the class changes.
    _stack->pushObject(node, "cc.Ref");
    EXPECT_EQ(typeNameAt(1), "cc.Node");

    // The third push has to follow the changed entry and not what the first two found.
    g_luaType[typeid(StandInNode).name()] = "cc.RetypedNode";
    _stack->pushObject(node, "cc.Ref");
    // The entry is put back before the checks, so the shared map is left as it was found.
    g_luaType[typeid(StandInNode).name()] = "cc.Node";
    EXPECT_TRUE(lua_rawequal(L, 1, 3));
    EXPECT_EQ(typeNameAt(1), "cc.RetypedNode");
    lua_settop(L, 0);
    node->release();
}

TEST_F(ToluaFixTest, ACoroutineGetsTheSameHandle)
{
    StandInNode* node = newNode();
    setGlobalObject("node", node, "cc.Node");
    // A coroutine has a stack of its own but shares the registry with L, so it must reach the same
    // handle.
    lua_State* thread = lua_newthread(L);
    toluafix_pushusertype_ccobject(thread, static_cast<int>(node->_ID), &node->_luaID, node, "cc.Node");
    // Values can be compared only on one stack, so the handle is moved over to L. It then lies
    // just below the global fetched next.
    lua_xmove(thread, L, 1);
    lua_getglobal(L, "node");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);
    node->release();
}

// The bridge finds a handle under its object's address; objects far apart in memory (on the
// heap, on the stack) pushed in turn each keep their one handle.
TEST_F(ToluaFixTest, ObjectsFarApartInMemoryKeepTheirOneHandle)
{
    forEachHandleRoad([&]
    {
        // This object ends with the block and is not released by hand, unlike the one on the heap,
        // whose reference newNode hands to the caller.
        StandInNode onStack;
        StandInNode* onHeap = newNode();
        setGlobalObject("onStack", &onStack, "cc.Node");
        setGlobalObject("onHeap", onHeap, "cc.Node");
        // The two objects are pushed by turns over three rounds, so a lookup that remembered only
        // the last address would be caught out. Pushing as cc.Ref also shows that the handle stays
        // a cc.Node.
        for (int round = 0; round < 3; ++round)
        {
            setGlobalObject("stackAgain", &onStack, "cc.Ref");
            setGlobalObject("heapAgain", onHeap, "cc.Ref");
            EXPECT_EQ(evalString(L, "return tostring(rawequal(stackAgain, onStack)) .. ' ' .. "
                                    "tostring(rawequal(heapAgain, onHeap)) .. ' ' .. tolua.type(stackAgain)"),
                      "true true cc.Node")
                << "round " << round;
        }
        // The globals are cleared before the objects die, so the next road starts without them.
        runLua(L, "onStack, onHeap, stackAgain, heapAgain = nil, nil, nil, nil");
        onHeap->release();
    });
}

TEST_F(ToluaFixTest, EachStateKeepsItsOwnHandle)
{
    StandInNode* node = newNode();
    _stack->pushObject(node, "cc.Node");
    // A second, independent state has its own registry, so it needs its own bridge tables and
    // classes before anything is pushed.
    lua_State* other = luaL_newstate();
    toluafix_open(other);
    registerStandInClasses(other);
    // Both states share the object's single _luaID. An id already set by L must not make this
    // state believe that it has a handle too.
    for (int i = 0; i < 2; ++i)
        toluafix_pushusertype_ccobject(other, static_cast<int>(node->_ID), &node->_luaID, node, "cc.Node");
    EXPECT_TRUE(lua_rawequal(other, 1, 2));
    EXPECT_EQ(tolua_tousertype(other, 1, nullptr), static_cast<void*>(node));
    _stack->pushObject(node, "cc.Node");
    EXPECT_TRUE(lua_rawequal(L, 1, 2));
    EXPECT_NE(lua_topointer(L, 1), lua_topointer(other, 1));

    // Closing the other state collects its handle while the object lives on. The next push in L
    // must still give the handle at index 1.
    lua_close(other);
    _stack->pushObject(node, "cc.Node");
    EXPECT_TRUE(lua_rawequal(L, 1, 3));
    // A state opened after another closed may get its address; it still gets a handle of its own.
    lua_State* later = luaL_newstate();
    toluafix_open(later);
    registerStandInClasses(later);
    toluafix_pushusertype_ccobject(later, static_cast<int>(node->_ID), &node->_luaID, node, "cc.Node");
    EXPECT_EQ(tolua_tousertype(later, 1, nullptr), static_cast<void*>(node));
    EXPECT_EQ(typeNameAt(later, 1), "cc.Node");
    lua_close(later);
    lua_settop(L, 0);
    node->release();
}

// Whatever a script did to the handle or to the value root, pushing the object again gives what
// the general road gives: its handle of its bound class, kept in the root, peer fields intact.
TEST_F(ToluaFixTest, PushingAgainAfterAScriptMeddledGivesTheHandleOfTheBoundClass)
{
    // One row of the table: a label for failure messages, the Lua code that does the damage, and
    // the answer expected after the next push.
    struct Case
    {
        const char* what;
        const char* meddling;
        const char* expected;
    };
    // The answer lists the class of the new handle, whether it is the old handle, whether the root
    // holds it, and the peer field. In the row with newproxy the user data has no room for a
    // pointer, so its size must be checked before an address is read from it.
    const Case cases[] = {
        {"nothing changed", "", "cc.Node true true kept"},
        {"the handle's class made a base class", "debug.setmetatable(node, registry['cc.Ref'])",
         "cc.Node true true kept"},
        {"the root lost the handle", "root[key] = nil", "cc.Node true true kept"},
        {"the root holds a table", "root[key] = {}", "cc.Node true true kept"},
        {"the root holds user data too short for an address", "root[key] = newproxy()",
         "cc.Node true true kept"},
        {"the root holds another object's handle", "root[key] = other", "cc.Node true true kept"},
    };
    // The key is found by searching the root for the handle, so the test does not depend on how
    // keys are formed. The label is a peer field, set before the damage to show that the fields
    // survive it.
    const char* prelude = "registry = debug.getregistry() root = registry.tolua_value_root "
                          "for k, v in pairs(root) do if rawequal(v, node) then key = k end end "
                          "node.label = 'kept' ";
    // Both roads: LuaJIT's memory read where its layout is known, the C interface elsewhere.
    forEachHandleRoad([&]
    {
        for (const Case& c : cases)
        {
            StandInNode* node = newNode();
            StandInNode* other = newNode();
            setGlobalObject("node", node, "cc.Node");
            setGlobalObject("other", other, "cc.Node");
            runLua(L, (std::string(prelude) + c.meddling).c_str());
            // Pushed as the base class on purpose: the answer cc.Node must come from the object's
            // own type.
            setGlobalObject("again", node, "cc.Ref");
            EXPECT_EQ(evalString(L, "return tolua.type(again) .. ' ' .. tostring(rawequal(again, node)) .. ' ' .. "
                                    "tostring(rawequal(root[key], again)) .. ' ' .. tostring(again.label)"),
                      c.expected)
                << c.what;
            runLua(L, "node, other, again = nil, nil, nil");
            node->release();
            other->release();
        }
    });
}

// The object bridge keeps the value root under an integer key of the registry, where a script
// can put anything: a push then still finds the handle by the root's name.
TEST_F(ToluaFixTest, PushingAgainAfterAScriptReplacedTheRegistrysKeyOfTheRootGivesTheHandle)
{
    // Looks for the number key whose value is the root itself, keeps it as rootKey and overwrites
    // the entry.
    const char* replace = "registry = debug.getregistry() root = registry.tolua_value_root "
                          "for k, v in pairs(registry) do if type(k) == 'number' and rawequal(v, root) then "
                          "rootKey = k end end registry[rootKey] = replacement ";
    forEachHandleRoad([&]
    {
        for (const char* replacement : {"5", "{}", "nil"})
        {
            StandInNode* node = newNode();
            setGlobalObject("node", node, "cc.Node");
            // Runs first, since the script in replace reads the global replacement.
            runLua(L, (std::string("replacement = ") + replacement).c_str());
            runLua(L, replace);
            setGlobalObject("again", node, "cc.Ref");
            EXPECT_EQ(evalString(L, "return tolua.type(again) .. ' ' .. tostring(rawequal(again, node))"),
                      "cc.Node true")
                << replacement;
            // The root goes back under its key, so that each round starts from an intact registry.
            runLua(L, "registry[rootKey] = root node, again = nil, nil");
            node->release();
        }
    });
}

// Whatever a script made of the handle's metatable or of the class's handle table, pushing the
// object again gives its one handle as its bound class, the class tables stay as they were, and
// the object's death leaves no user data holding its address.
TEST_F(ToluaFixTest, AHandleWhoseMetatableAScriptReplacedStaysTheObjectsHandleUntilItDies)
{
    // Bound before the loops because one case gives the handle this class's metatable.
    registerLooseClass();
    struct Case
    {
        const char* what;
        const char* meddling;
    };
    // These cases take away the handle's class information, and some also spoil a table through
    // which the handle could be found. The collector case stores the user data in a global, which
    // brings it back to life during collection.
    const Case cases[] = {
        {"an empty table", "debug.setmetatable(node, {})"},
        {"no metatable", "debug.setmetatable(node, nil)"},
        {"a table with a collector", "debug.setmetatable(node, {__gc = function(u) kept = u end})"},
        {"a class outside the object's tree", "debug.setmetatable(node, registry['cc.Loose'])"},
        {"a table, and the handle table lost the handle", "debug.setmetatable(node, {}) ubox[key] = nil"},
        {"a table, and the handle table holds a table", "debug.setmetatable(node, {}) ubox[key] = {}"},
        {"a table, and the handle table holds another object's handle",
         "debug.setmetatable(node, {}) ubox[key] = other"},
        {"a table, and the root lost the handle", "debug.setmetatable(node, {}) root[key] = nil"},
    };
    // ubox is the table of handles that tolua++ keeps for the class. nodeClass remembers the class
    // table's own metatable, to show later that repairing a handle did not change the class.
    const char* prelude = "registry = debug.getregistry() root = registry.tolua_value_root "
                          "ubox = registry['cc.Node'].tolua_ubox nodeClass = getmetatable(registry['cc.Node']) "
                          "for k, v in pairs(root) do if rawequal(v, node) then key = k end end ";
    forEachHandleRoad([&]
    {
        for (const Case& c : cases)
        {
            const std::string where = c.what;
            StandInNode* node = newNode();
            StandInNode* other = newNode();
            setGlobalObject("node", node, "cc.Node");
            setGlobalObject("other", other, "cc.Node");
            runLua(L, (std::string(prelude) + c.meddling).c_str());
            // A marker below the push: exactly one value may be added, and what lay underneath
            // must stay.
            lua_pushinteger(L, 7);
            _stack->pushObject(node, "cc.Node");
            ASSERT_EQ(lua_gettop(L), 2) << where;
            EXPECT_EQ(lua_tointeger(L, 1), 7) << where;
            lua_setglobal(L, "again");
            lua_settop(L, 0);
            EXPECT_EQ(evalString(L, "return tolua.type(again) .. ' ' .. tostring(rawequal(again, node)) .. ' ' .. "
                                    "tostring(rawequal(getmetatable(registry['cc.Node']), nodeClass))"),
                      "cc.Node true true")
                << where;
            // Read now, because the release below destroys the node.
            const int refid = node->_luaID;
            node->release();
            EXPECT_FALSE(hasEntry(TOLUA_REFID_PTR_MAPPING, refid)) << where;
            EXPECT_FALSE(hasEntry(TOLUA_REFID_TYPE_MAPPING, refid)) << where;
            // Both globals are checked, so a second user data made by the push would also have to
            // be emptied.
            for (const char* name : {"node", "again"})
            {
                lua_getglobal(L, name);
                EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA) << where << ", " << name;
                // The user data begins with the object's address, and null there marks a dead
                // object. It is read raw because the metatable may no longer be usable.
                EXPECT_EQ(*static_cast<void**>(lua_touserdata(L, -1)), nullptr) << where << ", " << name;
                lua_pop(L, 1);
            }
            // Using the dead handle may raise an error, which pcall absorbs. The collection then
            // runs any collector on the emptied user data, and the answer shows that the state
            // survived both.
            EXPECT_EQ(evalString(L, "pcall(function() return node:getTag(), again.label end) collectgarbage() "
                                    "return 'ran'"),
                      "ran")
                << where;
            // The other object's handle must be untouched, above all where it was filed under this
            // node's key.
            EXPECT_EQ(evalString(L, "return tolua.type(other)"), "cc.Node") << where;
            // The global kept is cleared too, since the collector case may have set it.
            runLua(L, "node, other, again, kept = nil, nil, nil, nil collectgarbage()");
            other->release();
        }
    });

    // The object dies with the meddled handle, not pushed again.
    for (const Case& c : cases)
    {
        StandInNode* node = newNode();
        StandInNode* other = newNode();
        setGlobalObject("node", node, "cc.Node");
        setGlobalObject("other", other, "cc.Node");
        runLua(L, (std::string(prelude) + c.meddling).c_str());
        // No push has repaired anything here, so the release alone has to find the handle and
        // empty it, even where one of the tables has lost it.
        node->release();
        lua_getglobal(L, "node");
        EXPECT_EQ(*static_cast<void**>(lua_touserdata(L, -1)), nullptr) << "not pushed again, " << c.what;
        lua_settop(L, 0);
        EXPECT_EQ(evalString(L, "pcall(function() return node:getTag() end) collectgarbage() return 'ran'"), "ran")
            << "not pushed again, " << c.what;
        runLua(L, "node, other, kept = nil, nil, nil collectgarbage()");
        other->release();
    }
}

// Values that are no engine objects go through tolua++'s push alone; what a script made of the
// handle or of the handle table still gives the one handle, of the class pushed.
TEST_F(ToluaFixTest, APlainValuePushedAgainAfterAScriptMeddledKeepsItsHandle)
{
    registerLooseClass();
    const char* meddlings[] = {
        "debug.setmetatable(value, {})",
        "debug.setmetatable(value, nil)",
        "debug.setmetatable(value, {__gc = function() end})",
        "debug.setmetatable(value, registry['cc.Node'])",
        "ubox[key] = {}",
    };
    // Static, so the address stays valid for as long as a handle may hold it.
    static int plainValue = 0;
    for (const char* meddling : meddlings)
    {
        luaconv::pushPlainObject(L, &plainValue, "cc.Loose");
        lua_setglobal(L, "value");
        runLua(L, (std::string("registry = debug.getregistry() ubox = registry['cc.Loose'].tolua_ubox "
                               "for k, v in pairs(ubox) do if rawequal(v, value) then key = k end end ") +
                   meddling)
                      .c_str());
        // The marker again shows that the push adds one value and disturbs nothing below it.
        lua_pushinteger(L, 7);
        luaconv::pushPlainObject(L, &plainValue, "cc.Loose");
        ASSERT_EQ(lua_gettop(L), 2) << meddling;
        EXPECT_EQ(lua_tointeger(L, 1), 7) << meddling;
        EXPECT_EQ(tolua_tousertype(L, 2, nullptr), static_cast<void*>(&plainValue)) << meddling;
        lua_setglobal(L, "again");
        lua_settop(L, 0);
        // Only the last case gives a new handle: with ubox[key] overwritten, nothing leads back to
        // the old one. The rfind call with position 0 tests whether the text begins with "ubox".
        const std::string kept = std::string(meddling).rfind("ubox", 0) == 0 ? "false" : "true";
        EXPECT_EQ(evalString(L, "return tolua.type(again) .. ' ' .. tostring(rawequal(again, value))"),
                  "cc.Loose " + kept)
            << meddling;
        // The address is the same in each round, so the old handles are dropped and collected
        // before the next one.
        runLua(L, "value, again = nil, nil collectgarbage()");
    }
}

TEST_F(ToluaFixTest, AnUnregisteredTypePushesNilAndRecordsNothing)
{
    // With this entry gone, the push depends on the name it is given, and that name is not bound.
    g_luaType.erase(typeid(TrackedRef).name());
    TrackedRef* ref = TrackedRef::create();
    EXPECT_EQ(toluafix_pushusertype_ccobject(L, static_cast<int>(ref->_ID), &ref->_luaID, ref, "cc.NoSuchClass"),
              -1);
    // Even a failed push leaves one value, nil, so callers can count on the stack's height.
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_TRUE(lua_isnil(L, 1));
    // An id of 0 means that nothing was recorded for the object.
    EXPECT_EQ(ref->_luaID, 0);

    // A missing id pointer or a missing object fails in the same way, each with one value pushed,
    // which makes three in all.
    EXPECT_EQ(toluafix_pushusertype_ccobject(L, 1, nullptr, ref, "cc.Ref"), -1);
    EXPECT_EQ(toluafix_pushusertype_ccobject(L, 1, &ref->_luaID, nullptr, "cc.Ref"), -1);
    EXPECT_EQ(lua_gettop(L), 3);
}

TEST_F(ToluaFixTest, ADeadObjectLeavesAnEmptyShellAndNoRecords)
{
    StandInNode* node = newNode();
    setGlobalObject("node", node, "cc.Node");
    runLua(L, "node.label = 'attached'");
    EXPECT_EQ(evalString(L, "return node.label"), "attached");
    const int refid = node->_luaID;

    node->release();

    EXPECT_FALSE(hasEntry(TOLUA_REFID_PTR_MAPPING, refid));
    EXPECT_FALSE(hasEntry(TOLUA_REFID_TYPE_MAPPING, refid));
    // Reading a field of the dead handle gives nil without an error, and the peer field set above
    // is gone.
    EXPECT_EQ(evalString(L, "return tostring(node.label)"), "nil");
    lua_getglobal(L, "node");
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), nullptr);
    // The root must let go as well, or the empty user data would be kept for as long as the state
    // lives.
    EXPECT_FALSE(tolua_isvalueinroot(L, -1));
    lua_settop(L, 0);
}

TEST_F(ToluaFixTest, RemovalResults)
{
    ::testing::internal::CaptureStdout();
    // Id 0 stands for an object never recorded and gives -1, while an id without a record gives
    // -2. Both are ordinary results, so nothing may be printed.
    EXPECT_EQ(toluafix_remove_ccobject_by_refid(L, 0), -1);
    EXPECT_EQ(toluafix_remove_ccobject_by_refid(L, 987654), -2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    // Recorded (its handlers need it) but never pushed: no user data to neutralise.
    TrackedRef* ref = TrackedRef::create();
    // Recording sets the id and the records but makes no user data, so removal ends with -3.
    toluafix_record_ccobject(L, static_cast<int>(ref->_ID), &ref->_luaID, ref, "cc.Ref");
    EXPECT_EQ(ref->_luaID, static_cast<int>(ref->_ID));
    EXPECT_EQ(toluafix_remove_ccobject_by_refid(L, ref->_luaID), -3);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ToluaFixTest, RemovingARecordWithoutTypeReportsIt)
{
    TrackedRef* ref = TrackedRef::create();
    _stack->pushObject(ref, "cc.Ref");
    lua_settop(L, 0);
    lua_getfield(L, LUA_REGISTRYINDEX, TOLUA_REFID_TYPE_MAPPING);
    lua_pushnil(L);
    // Storing nil removes the type record, while the pointer record stays.
    lua_rawseti(L, -2, ref->_luaID);
    lua_settop(L, 0);

    ::testing::internal::CaptureStdout();
    // The result is -1, as for id 0, so the printed line is what tells this case apart.
    EXPECT_EQ(toluafix_remove_ccobject_by_refid(L, ref->_luaID), -1);
    // Position 0 makes rfind a test for the beginning of the text, so the id that follows is not
    // compared.
    EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind(
                  "tesmo: [LUA ERROR] remove CCObject with NULL type, refid: ", 0),
              0u);
}

TEST_F(ToluaFixTest, FunctionIds)
{
    runLua(L, "f = function() return 1 end");
    lua_pushinteger(L, 5);
    // A value that is no function gets 0, which no real reference uses.
    EXPECT_EQ(toluafix_ref_function(L, -1, 0), 0);
    lua_getglobal(L, "f");
    const int first = toluafix_ref_function(L, -1, 0);
    const int second = toluafix_ref_function(L, -1, 0);
    EXPECT_GT(first, 0);
    // The same function gets a new id each time it is referenced, so each reference is removed by
    // its own id.
    EXPECT_EQ(second, first + 1);
    lua_settop(L, 0);

    toluafix_get_function_by_refid(L, first);
    lua_getglobal(L, "f");
    EXPECT_TRUE(lua_rawequal(L, 1, 2));
    lua_settop(L, 0);

    toluafix_remove_function_by_refid(L, first);
    toluafix_get_function_by_refid(L, first);
    // Id 0 and a removed id both push nil, so each lookup adds one value.
    toluafix_get_function_by_refid(L, 0);
    EXPECT_TRUE(lua_isnil(L, 1));
    EXPECT_TRUE(lua_isnil(L, 2));
    lua_settop(L, 0);
}

TEST_F(ToluaFixTest, IsFunctionFillsTheErrorRecord)
{
    runLua(L, "f = function() end");
    lua_getglobal(L, "f");
    lua_pushinteger(L, 1);
    tolua_Error error{};
    EXPECT_TRUE(toluafix_isfunction(L, 1, "LUA_FUNCTION", 0, &error));
    EXPECT_FALSE(toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &error));
    // Read before the next call, which may fill the record again. The index is that of the refused
    // argument.
    EXPECT_EQ(error.index, 2);
    EXPECT_STREQ(error.type, "[not function]");
    // Index 3 lies above the top of the stack, and a missing argument counts as no function.
    EXPECT_FALSE(toluafix_isfunction(L, 3, "LUA_FUNCTION", 0, &error));
    lua_settop(L, 0);
}

} // namespace
} // namespace tesmo::test
