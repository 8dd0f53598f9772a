// Finding methods on object handles: the quick lookup must answer exactly as tolua++'s class
// walk does, for handles with and without peer tables, for methods added to or replaced in a
// base class after registration, and inside loops the JIT has compiled (the loops below run long
// enough to be traced, and change what a lookup must find halfway).

#include "scripting/BindingTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

class MethodLookupTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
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
    const Case cases[] = {
        {"a script subclass", "tolua.setpeer(layer, setmetatable({}, {__index = {getTag = function() return 'mine' end}})) "
                              "return layer:getTag() .. ' ' .. layer:getChildrenCount()",
         "mine 0"},
        {"a field stored on the handle", "layer.getTag = function() return 'stored' end layer.extra = 7 "
                                         "return layer:getTag() .. ' ' .. layer.extra",
         "stored 7"},
        {"an environment set by debug", "debug.setfenv(layer, {getTag = function() return 'env' end}) "
                                        "return layer:getTag()",
         "env"},
        {"a peer taken away again", "tolua.setpeer(layer, {getTag = function() return 'mine' end}) "
                                    "tolua.setpeer(layer, nil) return layer:getTag()",
         "3"},
        {"the peer of a handle pushed again", "local l = cc.Layer:create() l.getTag = function() return 'kept' end "
                                              "local parent = cc.Node:create() parent:addChild(l) "
                                              "return parent:getChildren()[1]:getTag()",
         "kept"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.code)) << c.name;
}

TEST_F(MethodLookupTest, ALoopSeesAPeerSetHalfway)
{
    EXPECT_EQ("3 peer", eval("return traced(function() return layer:getTag() end, "
                             "function() return layer:getTag() end, "
                             "function() tolua.setpeer(layer, {getTag = function() return 'peer' end}) end)"));
    EXPECT_EQ("3 field", eval("local other = cc.Layer:create() other:setTag(3) "
                              "return traced(function() return other:getTag() end, "
                              "function() return other:getTag() end, "
                              "function() other.getTag = function() return 'field' end end)"));
}

TEST_F(MethodLookupTest, BaseClassChangesAfterRegistrationReachSubclasses)
{
    // The module is shared by the tests of this program: every change is undone. A new key goes
    // in with rawset, since tolua++ refuses a plain assignment of one to a class table.
    EXPECT_EQ("nil 6", eval("local r = traced(function() return layer.twiceTheTag end, "
                            "function() return layer:twiceTheTag() end, "
                            "function() rawset(cc.Node, 'twiceTheTag', function(self) return self:getTag() * 2 end) end) "
                            "cc.Node.twiceTheTag = nil return r"));
    EXPECT_EQ("3 103", eval("local original = cc.Node.getTag "
                            "local r = traced(function() return layer:getTag() end, "
                            "function() return layer:getTag() end, "
                            "function() cc.Node.getTag = function(self) return original(self) + 100 end end) "
                            "cc.Node.getTag = original return r"));
    EXPECT_EQ("3 nil", eval("return layer:getTag() .. ' ' .. tostring(layer.twiceTheTag)"));
}

TEST_F(MethodLookupTest, LookupsAnswerAsTheClassWalkDoes)
{
    // tolua++'s own lookup stays on its common root class; a class table's own keys are read
    // without any lookup.
    EXPECT_EQ("", eval("local walk = debug.getregistry().tolua_commonclass.__index "
                       "local node = cc.Node:create() "
                       "local objects = {layer = layer, node = node, director = cc.Director:getInstance(), "
                       "  layerClass = cc.Layer, nodeClass = cc.Node, cast = tolua.cast(node, 'cc.Layer')} "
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
    const Case cases[] = {
        {"return tolua.type(tolua.cast(layer, 'cc.Node')) .. ' ' .. tolua.cast(layer, 'cc.Node'):getTag()",
         "cc.Layer 3"},
        {"local n = cc.Node:create() n:setTag(4) local forged = tolua.cast(n, 'cc.Layer') "
         "return tostring(forged:getTag()) .. ' ' .. select('#', forged:isTouchEnabled())",
         "4 0"},
        {"return select(2, pcall(function() layer:noSuchMethod() end)):match(\"method 'noSuchMethod'\") ~= nil",
         "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.code)) << c.code;
}

TEST_F(MethodLookupTest, AHandleOfADestroyedObjectStillFindsItsMethods)
{
    run("gone = cc.Node:create() gone.note = 'peer'");
    endFrame();
    EXPECT_EQ("function 0 nil", eval("return type(gone.getTag) .. ' ' .. select('#', gone:getTag()) .. ' ' .. "
                                     "tostring(gone.note)"));
}

} // namespace
} // namespace tesmo::test
