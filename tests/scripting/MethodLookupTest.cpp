// Finding methods on object handles: the quick lookup must answer exactly as tolua++'s class
// walk does, for handles with and without peer tables, for methods added to or replaced in a
// base class after registration, and inside loops the JIT has compiled (the loops below run long
// enough to be traced, and change what a lookup must find halfway).

#include "scripting/BindingTestSupport.h"
#include "scripting/lua-bindings/manual/LuaClassRegistration.h"
#include "scripting/lua-bindings/manual/LuaMethodLookup.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <iterator>
#include <string>

namespace tesmo::test
{
namespace
{

// Scripts read methods and fields from object handles and class tables, and the tests compare the
// answers as text. The fixture supplies `layer`, a new handle with tag 3 for each test, and
// `traced`, which repeats a read and makes a change partway, so that an answer remembered from
// before the change would show. Unlike `layer`, the cc class tables are shared between tests, so a
// test that stores something in them has to take it out again before it ends.
class MethodLookupTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // `traced` calls `before` on turns 1 to 199 and `after` on turns 200 to 400, with `change`
        // made on turn 200 ahead of that turn's read. Each slot of `seen` keeps the last answer of
        // its half, so "3 peer" means that turn 199 got 3 and turn 400 got 'peer'. A longer
        // warm-up or a change at the very start would test something else: the loop must already
        // be hot when the change comes.
        run("layer = cc.Layer:create() layer:setTag(3) "
            "function traced(before, after, change) "
            "  local seen = {} "
            "  for i = 1, 400 do "
            "    if i == 200 then change() end "
            "    seen[i < 200 and 1 or 2] = (i < 200 and before or after)() "
            "  end "
            "  return tostring(seen[1]) .. ' ' .. tostring(seen[2]) "
            "end");
    }
};

TEST_F(MethodLookupTest, APeerTableComesBeforeTheClass)
{
    struct Case
    {
        const char* name;
        const char* code;
        const char* expected;
    };
    // A handle's peer is its environment table, which is why debug.setfenv acts like tolua.setpeer
    // here, and the registry as environment stands for no peer. What the peer lacks comes from the
    // class: "mine 0" takes getTag from the peer and getChildrenCount from the class. A new peer
    // replaces the old one without merging, so after {other = 1} is set, getTag is the class's
    // again and gives 3.
    const Case cases[] = {
        {"a script subclass",
         "tolua.setpeer(layer, setmetatable({}, {__index = {getTag = function() return 'mine' end}})) "
         "return layer:getTag() .. ' ' .. layer:getChildrenCount()",
         "mine 0"},
        {"a field stored on the handle",
         "layer.getTag = function() return 'stored' end layer.extra = 7 "
         "return layer:getTag() .. ' ' .. layer.extra",
         "stored 7"},
        {"an environment set by debug",
         "debug.setfenv(layer, {getTag = function() return 'env' end}) "
         "return layer:getTag()",
         "env"},
        {"a peer taken away again",
         "tolua.setpeer(layer, {getTag = function() return 'mine' end}) "
         "tolua.setpeer(layer, nil) return layer:getTag()",
         "3"},
        {"the peer of a handle pushed again",
         "local l = cc.Layer:create() l.getTag = function() return 'kept' end "
         "local parent = cc.Node:create() parent:addChild(l) "
         "return parent:getChildren()[1]:getTag()",
         "kept"},
        {"a subclass of a script subclass",
         "local Base = {} Base.__index = Base function Base:getTag() return 'base' end "
         "function Base:describe() return 'base ' .. self:getTag() end "
         "local Derived = setmetatable({}, Base) Derived.__index = Derived "
         "function Derived:getTag() return 'derived' end "
         "local l = cc.Layer:create() tolua.setpeer(l, setmetatable({}, Derived)) "
         "return l:describe() .. ' ' .. l:getChildrenCount() .. ' ' .. tostring(l.noSuchField)",
         "base derived 0 nil"},
        {"a peer replaced by another",
         "tolua.setpeer(layer, {getTag = function() return 'first' end}) "
         "tolua.setpeer(layer, {other = 1}) return layer:getTag() .. ' ' .. layer.other",
         "3 1"},
        {"an environment set back to none",
         "debug.setfenv(layer, {getTag = function() return 'env' end}) "
         "debug.setfenv(layer, debug.getregistry()) "
         "return layer:getTag() .. ' ' .. tostring(tolua.getpeer(layer))",
         "3 nil"},
        {"a refused peer changes nothing",
         "layer.kept = 'yes' local ok = pcall(tolua.setpeer, layer, 5) "
         "return tostring(ok) .. ' ' .. layer.kept",
         "false yes"},
    };
    for (const Case& c : cases)
    {
        // The cases share `layer`, so its peer is removed first; otherwise a getTag stored by one
        // case would answer in the next.
        run("tolua.setpeer(layer, nil)");
        EXPECT_EQ(c.expected, eval(c.code)) << c.name;
    }
}

TEST_F(MethodLookupTest, ALoopSeesAPeerSetHalfway)
{
    // `before` and `after` have the same text, so the change of answer can come from nothing but
    // the peer set between them.
    EXPECT_EQ("3 peer",
              eval("return traced(function() return layer:getTag() end, "
                   "function() return layer:getTag() end, "
                   "function() tolua.setpeer(layer, {getTag = function() return 'peer' end}) end)"));
    // Storing a field on a handle gives it a peer without a call to setpeer. A fresh layer is used
    // because `layer` still has the peer from the step above.
    EXPECT_EQ("3 field", eval("local other = cc.Layer:create() other:setTag(3) "
                              "return traced(function() return other:getTag() end, "
                              "function() return other:getTag() end, "
                              "function() other.getTag = function() return 'field' end end)"));
}

// The first half reads a key that exists nowhere, so a miss that was remembered would keep the
// method hidden once cc.Node gets it; found, it gives 3 * 2 = 6. The store is made with rawset,
// which runs no metamethod, so the lookup gets no notice of the change and must find it by itself.
TEST_F(MethodLookupTest, BaseClassChangesAfterRegistrationReachSubclasses)
{
    // The module is shared by the tests of this program: every change is undone.
    EXPECT_EQ(
        "nil 6",
        eval("local r = traced(function() return layer.twiceTheTag end, "
             "function() return layer:twiceTheTag() end, "
             "function() rawset(cc.Node, 'twiceTheTag', function(self) return self:getTag() * 2 end) end) "
             "cc.Node.twiceTheTag = nil return r"));
    // This time a method that was already being found is replaced: 3 becomes 3 + 100. The
    // replacement calls the saved `original`, since calling self:getTag() would lead back to
    // itself without end.
    EXPECT_EQ("3 103", eval("local original = cc.Node.getTag "
                            "local r = traced(function() return layer:getTag() end, "
                            "function() return layer:getTag() end, "
                            "function() cc.Node.getTag = function(self) return original(self) + 100 end end) "
                            "cc.Node.getTag = original return r"));
    // Taking the changes back has to be noticed as well as making them.
    EXPECT_EQ("3 nil", eval("return layer:getTag() .. ' ' .. tostring(layer.twiceTheTag)"));
}

// Plain assignment of a new key can run a __newindex metamethod, which the rawset above passes by.
// After the traced "nil 6", the rest reads: 3 * 2 = 6 on the layer, 4 * 2 = 8 on a plain node,
// then onLayers, which the layer sees and the node does not, because a value stored in a class
// reaches its subclasses and not its base.
TEST_F(MethodLookupTest, AFunctionStoredInAClassReachesItsObjectsAndSubclasses)
{
    // Undone at the end: the module is shared by the tests of this program.
    EXPECT_EQ("nil 6 6 8 true nil",
              eval("local r = traced(function() return layer.twiceTheTag end, "
                   "function() return layer:twiceTheTag() end, "
                   "function() cc.Node.twiceTheTag = function(self) return self:getTag() * 2 end end) "
                   "local node = cc.Node:create() node:setTag(4) "
                   "cc.Layer.onLayers = true "
                   "r = r .. ' ' .. layer:twiceTheTag() .. ' ' .. node:twiceTheTag() .. ' ' .. "
                   "  tostring(layer.onLayers) .. ' ' .. tostring(node.onLayers) "
                   "cc.Node.twiceTheTag = nil cc.Layer.onLayers = nil "
                   "return r"));
    // rawget looks in the class table itself, so this tells a removed key from one that a lookup
    // merely fails to report.
    EXPECT_EQ("nil nil",
              eval("return tostring(layer.twiceTheTag) .. ' ' .. tostring(rawget(cc.Layer, 'onLayers'))"));
    struct Case
    {
        const char* name;
        const char* code;
        const char* expected;
    };
    // Where a store ends up depends on its target. A class table keeps the value itself, and so
    // does an ordinary table that has a class as its metatable; a handle puts it in its peer,
    // which leaves cc.Node without an x.
    const Case cases[] = {
        {"a root class",
         "cc.Ref.stored = 1 local r = cc.Ref.stored .. ' ' .. layer.stored "
         "cc.Ref.stored = nil return r",
         "1 1"},
        {"the method form",
         "function cc.Node:tagPlusOne() return self:getTag() + 1 end "
         "local r = layer:tagPlusOne() cc.Node.tagPlusOne = nil return r",
         "4"},
        {"a table of the class's kind", "local t = setmetatable({}, cc.Layer) t.x = 5 return rawget(t, 'x')",
         "5"},
        {"a handle still gets a peer",
         "local n = cc.Node:create() n.x = 2 "
         "return n.x .. ' ' .. type(tolua.getpeer(n)) .. ' ' .. tostring(rawget(cc.Node, 'x'))",
         "2 table nil"},
    };
    // No reset is needed between these cases: those that store in a class clear the key before
    // returning.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.code)) << c.name;
}

// Each object is asked for each key, and the answer is compared by rawequal with that of `walk`,
// the function in the registry's common class. Pairs that differ are listed as name.key, so an
// empty string means full agreement; sorting makes a failure read the same on each run, as pairs
// has no fixed order. The keys include the number 1 beside the string '1', names such as '.get'
// that tolua++ keeps in class tables, and an object used as a key.
TEST_F(MethodLookupTest, LookupsAnswerAsTheClassWalkDoes)
{
    // tolua++'s own lookup stays on its common root class; a class table's own keys are read
    // without any lookup.
    EXPECT_EQ("",
              eval("local walk = debug.getregistry().tolua_commonclass.__index "
                   "local node = cc.Node:create() "
                   "local forgedLayer = cc.Node:create() debug.setmetatable(forgedLayer, cc.Layer) "
                   "local objects = {layer = layer, node = node, director = cc.Director:getInstance(), "
                   "  layerClass = cc.Layer, nodeClass = cc.Node, forged = forgedLayer} "
                   "local keys = {'getTag', 'retain', 'create', 'isTouchEnabled', 'noSuchMethod', 1, '1', "
                   "  '.get', '__gc', 'tolua_ubox', node} "
                   "local differences = {} "
                   "for name, object in pairs(objects) do for _, key in ipairs(keys) do "
                   "  local expected = type(object) == 'table' and rawget(object, key) or nil "
                   "  if expected == nil then expected = walk(object, key) end "
                   "  if not rawequal(object[key], expected) then "
                   "    differences[#differences + 1] = name .. '.' .. tostring(key) end end end "
                   "table.sort(differences) return table.concat(differences, ' ')"));
    struct Case
    {
        const char* code;
        const char* expected;
    };
    // A cast leaves the handle's type at cc.Layer. The forged handle is a node wearing the
    // metatable of cc.Layer: getTag works and gives 4, while isTouchEnabled is found by the lookup
    // but returns no value. In the last case the method name has to appear in the error text, so a
    // failed lookup must leave Lua able to name what was called.
    const Case cases[] = {
        {"return tolua.type(tolua.cast(layer, 'cc.Node')) .. ' ' .. tolua.cast(layer, 'cc.Node'):getTag()",
         "cc.Layer 3"},
        {"local n = cc.Node:create() n:setTag(4) debug.setmetatable(n, cc.Layer) local forged = n "
         "return tostring(forged:getTag()) .. ' ' .. select('#', forged:isTouchEnabled())",
         "4 0"},
        {"return select(2, pcall(function() layer:noSuchMethod() end)):match(\"method 'noSuchMethod'\") ~= "
         "nil",
         "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.code)) << c.code;
}

// The two methods are told apart by their numbers, 1 for the base and 2 for the subclass. Neither
// reads its arguments, so the address behind the handle is not followed and need not be that of a
// real object.
int firstUseAnswerOne(lua_State* L)
{
    lua_pushinteger(L, 1);
    return 1;
}

int firstUseAnswerTwo(lua_State* L)
{
    lua_pushinteger(L, 2);
    return 1;
}

// Binds a class and a subclass no script has used, in module "<module>", with the global "M" for
// the module and "object" for a handle of the subclass, as the stack binds its own classes.
void bindFirstUseClasses(lua_State* L, const std::string& module, void* address)
{
    // The module is part of the full type name, which keeps the classes of different modules apart
    // as types even though their short names are the same.
    const std::string base = module + ".Base";
    const std::string derived = module + ".Derived";
    // A null name stands for the table of globals, so the module named next becomes a global,
    // which the lua_getglobal below relies on. Each beginmodule needs its endmodule to leave the
    // stack balanced.
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, module.c_str(), 0);
    tolua_beginmodule(L, module.c_str());
    bindings::registerClass(L, "Base", base.c_str(), "", nullptr, 1);
    tolua_beginmodule(L, "Base");
    tolua_function(L, "answer", firstUseAnswerOne);
    tolua_endmodule(L);
    // The base is given by its full type name and has been registered before, so the subclass can
    // be linked to it.
    bindings::registerClass(L, "Derived", derived.c_str(), base.c_str(), nullptr, 1);
    tolua_beginmodule(L, "Derived");
    tolua_function(L, "own", firstUseAnswerTwo);
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    bindings::installMethodLookup(L);
    lua_getglobal(L, module.c_str());
    lua_setglobal(L, "M");
    // The handle takes its metatable by type name, so the class must be registered before this
    // call.
    tolua_pushusertype(L, address, derived.c_str());
    lua_setglobal(L, "object");
}

TEST_F(MethodLookupTest, AClassAnswersAlikeWhateverItsFirstUse)
{
    struct Case
    {
        const char* name;
        const char* code;
        const char* expected;
    };
    // Each case makes a different operation the first one to touch the classes. Some results need
    // reading: the loop adds 1 three hundred times; "mine nil" says that an __index the script put
    // in stays in force and that object.y did not land in the class table; and "Lua" from
    // debug.getinfo says that the __index in place is a Lua function, where a C function would
    // give "C".
    const Case cases[] = {
        {"a method of the base read through an object", "return object:answer() .. ' ' .. object:own()",
         "1 2"},
        {"a store into the class table",
         "M.Derived.extra = 7 return tostring(rawget(M.Derived, 'extra')) .. ' ' .. tostring(rawget(M.Base, "
         "'extra'))",
         "7 nil"},
        {"a field stored on the object", "object.x = 3 return object.x .. ' ' .. type(tolua.getpeer(object))",
         "3 table"},
        {"a read from the subclass table, as tolua++'s walk reads it",
         "local walk = debug.getregistry().tolua_commonclass.__index "
         "return tostring(rawequal(M.Derived.answer, walk(M.Derived, 'answer')))",
         "true"},
        {"a miss", "return tostring(object.noSuchField) .. ' ' .. object:own()", "nil 2"},
        {"a read inside a traced loop", "local s = 0 for i = 1, 300 do s = s + object:answer() end return s",
         "300"},
        {"a lookup a script put in before",
         "rawset(M.Derived, '__index', function() return 'mine' end) object.y = 1 "
         "return object.anything .. ' ' .. tostring(rawget(M.Derived, 'y'))",
         "mine nil"},
        {"a read that leaves the compiled lookup in place",
         "local answer = object.answer return debug.getinfo(rawget(M.Derived, '__index'), 'S').what .. ' ' "
         ".. "
         "answer(object)",
         "Lua 1"},
    };
    // tolua++ finds an existing handle by address, so each case gets an address of its own and
    // thus a new handle. Being static, the array keeps those addresses from being reused while a
    // handle in Lua may still hold one.
    static int objects[std::size(cases)];
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        // A class can have its first use just once, so each case binds a new pair under its own
        // name: "firstUse0", "firstUse1" and so on.
        bindFirstUseClasses(L, "firstUse" + std::to_string(i), &objects[i]);
        EXPECT_EQ(cases[i].expected, eval(cases[i].code));
    }
    // Clears the two shared names; the modules stay reachable under their own.
    run("M = nil object = nil");
}

TEST_F(MethodLookupTest, AHandleOfADestroyedObjectStillFindsItsMethods)
{
    // The node is given no parent, so nothing keeps it alive past the end of the frame, while the
    // script still has its handle.
    run("gone = cc.Node:create() gone.note = 'peer'");
    endFrame();
    // The method is still found through the handle's class, but calling it returns no value, and
    // the note kept in the peer has gone with the object.
    EXPECT_EQ("function 0 nil",
              eval("return type(gone.getTag) .. ' ' .. select('#', gone:getTag()) .. ' ' .. "
                   "tostring(gone.note)"));
}

} // namespace
} // namespace tesmo::test
