// How every generated binding reads its object and arguments, picks its form, pushes its result
// and fails: through the real bindings of module "cc", one script per case.

#include "scripting/BindingTestSupport.h"

#include "core/Node.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// Pins the conventions shared by the bindings of module "cc" by running short scripts and
// comparing their results as text. SetUp leaves a node and the helpers count and all in the Lua
// state; expectCases runs the rows of a table one after another on that state, so a row sees what
// earlier rows did to the node. A refused call returns no value and raises nothing, which count
// shows as 0, while a returned nil counts as 1. Tests about lifetime call endFrame to let the
// autorelease pool drop its references, leaving those the scripts retained.
struct ScriptCase
{
    // Names the rule the row checks; it is printed with the code when the row fails.
    const char* what;
    const char* code;
    // The text eval gives for the result, so a number is written "2" and a boolean "true".
    const char* expected;
};

class BindingConventionTest : public BindingTest
{
protected:
    // The retain keeps the node alive when a test calls endFrame. The helper all loops up to
    // select('#', ...) and not to the table's length, so nil values in the middle or at the end
    // are still listed.
    void SetUp() override
    {
        BindingTest::SetUp();
        // A node and a few helpers every case may use; the node lives for the whole test.
        run("node = cc.Node:create() node:retain() "
            "function count(...) return select('#', ...) end "
            "function all(...) local t = {...} for i = 1, select('#', ...) do t[i] = tostring(t[i]) end "
            "return table.concat(t, ',') end");
    }

    // The release is itself a script, so it runs before the base class tears down.
    void TearDown() override
    {
        run("node:release() node = nil");
        BindingTest::TearDown();
    }

    // Uses a check that does not stop the test, so one failing row leaves the later rows to run.
    // Rows run in the order given, and a row that depends on a starting value has to set it
    // itself.
    void expectCases(std::initializer_list<ScriptCase> cases)
    {
        for (const ScriptCase& c : cases)
            EXPECT_EQ(c.expected, eval(c.code)) << c.what << "\n" << c.code;
    }
};

// A refused argument is seen by what did not change: such rows first set a known value, try the
// bad one and read the first back.
TEST_F(BindingConventionTest, ArgumentKindsConvertAsTheirConversions)
{
    // Bytes keep the value modulo 256: 300 gives 44, -1 gives 255 and 256 gives 0. Integers
    // instead stop at the limit, so 1e20 gives 2147483647. The result "03" is two parts, no
    // returned value and then the unchanged tag 3. In the colour row 300 wraps to 44, -1 to 255,
    // and 12.7 loses its fraction.
    expectCases({
        {"int truncates", "node:setTag(2.9) return node:getTag()", "2"},
        {"int truncates toward zero", "node:setTag(-2.9) return node:getTag()", "-2"},
        {"int reads numeric text", "node:setTag('5') return node:getTag()", "5"},
        {"int saturates", "node:setTag(1e20) return node:getTag()", "2147483647"},
        {"int refuses other text", "node:setTag(3) node:setTag('five') return node:getTag()", "3"},
        {"int refuses a boolean", "node:setTag(3) return count(node:setTag(true)) .. node:getTag()", "03"},
        {"byte keeps the low 8 bits", "node:setOpacity(300) return node:getOpacity()", "44"},
        {"byte of -1", "node:setOpacity(-1) return node:getOpacity()", "255"},
        {"byte of 256", "node:setOpacity(256) return node:getOpacity()", "0"},
        {"float narrows", "node:setRotation(0.1) return node:getRotation() == 0.1", "false"},
        {"bool takes a boolean", "node:setVisible(false) return node:isVisible()", "false"},
        {"nil is false", "node:setVisible(true) node:setVisible(nil) return node:isVisible()", "false"},
        {"bool refuses numbers", "node:setVisible(true) node:setVisible(0) return node:isVisible()", "true"},
        {"string takes a number", "node:setName(12) return node:getName()", "12"},
        {"nil is the empty string", "node:setName('a') node:setName(nil) return '[' .. node:getName() .. ']'",
         "[]"},
        {"string refuses a table", "node:setName('a') node:setName({}) return node:getName()", "a"},
        {"point table", "node:setPosition({x = 10, y = 20}) return all(node:getPosition())", "10,20"},
        {"missing field is 0", "node:setPosition({y = 7}) return all(node:getPosition())", "0,7"},
        {"point refuses a number",
         "node:setPosition(1, 2) node:setPosition(5) return all(node:getPosition())", "1,2"},
        {"size table",
         "local s = cc.Scene:createWithSize({width = 30, height = 40}) "
         "local size = s:getContentSize() return size.width .. 'x' .. size.height",
         "30x40"},
        {"colour bytes wrap",
         "node:setColor({r = 300, g = -1, b = 12.7}) local c = node:getColor() "
         "return all(c.r, c.g, c.b)",
         "44,255,12"},
        {"matrix array",
         "local m = {} for i = 1, 16 do m[i] = i end node:setNodeToParentTransform(m) "
         "local back = node:getNodeToParentTransform() return all(#back, back[1], back[16])",
         "16,1,16"},
        {"enumeration as a number", "local e = cc.EventTouch:new() e:setEventCode(2) return e:getEventCode()",
         "2"},
        {"vector result",
         "local a, b = cc.Node:create(), cc.Node:create() node:addChild(a) node:addChild(b) "
         "local c = node:getChildren() return all(#c, c[1] == a, c[2] == b)",
         "2,true,true"},
        {"string list round trip",
         "local f = cc.FileUtils:getInstance() f:setSearchPaths({'a', 5, {}}) "
         "local p = f:getSearchPaths() return all(#p > 2, p[1]:sub(-1), p[2]:sub(-1))",
         "true,/,/"},
    });
}

TEST_F(BindingConventionTest, ObjectArgumentsCheckTheirClass)
{
    // The release undoes the retain, so the pool holds the last reference and endFrame destroys
    // the node. The global dead then remains as a handle to an object that is gone.
    run("dead = cc.Node:create() dead:retain() dead:release()");
    endFrame();
    // Refusals are read from the child count, which stays 0. The dead node is tried with one
    // argument and with three, since these are different forms of addChild. The transform is read
    // at index 13, which is the x translation of a matrix stored by columns and counted from 1: tx
    // = 5 gives 5, and after nil it is back to 0.
    expectCases({
        {"a derived class passes",
         "local p = cc.Node:create() p:addChild(cc.Layer:create()) "
         "return p:getChildrenCount()",
         "1"},
        {"an unrelated class fails",
         "local p = cc.Node:create() p:addChild(cc.EventCustom:new('x')) "
         "return p:getChildrenCount()",
         "0"},
        {"an instance table stands for its object",
         "local p, child = cc.Node:create(), cc.Node:create() p:addChild({['.c_instance'] = child}) "
         "return p:getChildren()[1] == child",
         "true"},
        {"nil reaches a method that accepts null",
         "node:setUserObject(node) node:setUserObject(nil) return 'ok'", "ok"},
        {"nil is refused where the engine needs the object",
         "local p = cc.Node:create() return count(p:addChild(nil)) .. p:getChildrenCount()", "00"},
        {"a destroyed object is refused like nil",
         "local p = cc.Node:create() p:addChild(dead) p:addChild(dead, 1, 'x') return p:getChildrenCount()",
         "0"},
        {"a type nobody registers takes only nil, and the renderer is needed",
         "return count(node:visit(nil, {}, 0)) .. count(node:visit(node, {}, 0))", "00"},
        {"nil switches the additional transform off",
         "node:setAdditionalTransform({a = 1, b = 0, c = 0, d = 1, tx = 5, ty = 0}) "
         "node:setAdditionalTransform(nil) return node:getNodeToParentTransform()[13]",
         "0"},
        {"a transform table is taken first",
         "node:setAdditionalTransform({a = 1, b = 0, c = 0, d = 1, tx = 5, ty = 0}) "
         "return node:getNodeToParentTransform()[13]",
         "5"},
    });
}

// Where two forms take the same number of arguments, the first whose arguments all convert is
// used, so the order of the forms decides cases that fit both.
TEST_F(BindingConventionTest, FormsAreChosenByCountThenByConversion)
{
    // With three arguments the tag form is tried before the name form: '7' converts to an integer
    // and becomes the tag, while 'seven' does not and becomes the name, leaving the tag at its
    // default -1. The binding counts what follows the first argument, so cc.Node.create() falls
    // short even of an empty list, and cc.Node.create(5) passes because the 5 stands where the
    // class would. In the row on wrong counts, the x of 1 shows that neither call moved the node.
    expectCases({
        {"a number third is the tag",
         "local c = cc.Node:create() node:addChild(c, 2, 7) "
         "return all(c:getTag(), c:getLocalZOrder(), c:getName() == '')",
         "7,2,true"},
        {"numeric text third is the tag",
         "local c = cc.Node:create() node:addChild(c, 2, '7') return c:getTag()", "7"},
        {"other text third is the name",
         "local c = cc.Node:create() node:addChild(c, 2, 'seven') "
         "return all(c:getTag(), c:getName())",
         "-1,seven"},
        {"one number scales both axes", "node:setScale(2) return all(node:getScaleX(), node:getScaleY())",
         "2,2"},
        {"two numbers scale each axis", "node:setScale(2, 3) return all(node:getScaleX(), node:getScaleY())",
         "2,3"},
        {"a default fills the shorter form",
         "local c = cc.Node:create() c:retain() node:addChild(c) c:setName('kept') node:removeChild(c) "
         "local running = c:isRunning() c:release() return tostring(running)",
         "false"},
        {"too few and too many arguments do nothing",
         "node:setPosition(1, 2) return all(count(node:setPosition()), count(node:setPosition(5, 6, 7)), "
         "node:getPositionX())",
         "0,0,1"},
        {"a wrong count returns no value and raises nothing", "return count(node:getTag(1))", "0"},
        {"a static function called with a point sees one argument fewer", "return count(cc.Node.create())",
         "0"},
        {"a static function ignores what stands first", "return tolua.type(cc.Node.create(5))", "cc.Node"},
    });
}

TEST_F(BindingConventionTest, RemoveAllChildrenCoversBothNativeForms)
{
    // Both nodes are retained because the script goes on using them after the removal has dropped
    // the parent's reference.
    run("a, b = cc.Node:create(), cc.Node:create() a:retain() b:retain() "
        "node:addChild(a) a:addChild(b) node:removeAllChildren(false)");
    // Without cleanup the grandchild keeps its parent link; the child is only detached.
    EXPECT_EQ("0,true", eval("return all(node:getChildrenCount(), b:getParent() == a)"));
    // The node can be added again because the first removal cleared its parent. This time no
    // argument is given, which picks the other form.
    run("node:addChild(a) node:removeAllChildren()");
    EXPECT_EQ("0", eval("return node:getChildrenCount()"));
    // A number is not taken as a boolean, so this call is refused instead of being read as true.
    EXPECT_EQ("0", eval("return count(node:removeAllChildren(1))"));
    run("a:release() b:release()");
}

TEST_F(BindingConventionTest, SelfMustBeALiveObjectOfTheClass)
{
    // Everything made here is retained except dead, so the endFrame that follows destroys that one
    // alone. The tags 9, 4 and 6 tell which object a successful call reached.
    run("node:setTag(9) other = cc.EventCustom:new('x') other:retain() dead = cc.Node:create() "
        "layer = cc.Layer:create() layer:setTag(4) layer:retain() "
        "colour = cc.LayerColor:create() colour:setTag(6) colour:retain()");
    endFrame();
    // Both roads: LuaJIT's memory read where its layout is known, the C interface elsewhere.
    forEachHandleRoad([&]
    {
        // The whole table runs once for each road, so a row must not change what the others read.
        // The repeated layer row follows the first directly, because the first lookup is what
        // fills the cache. In the forged row the metatable claims cc.LayerColor while the object
        // is a plain node; the width must not become 77, so the metatable's word alone is not
        // enough for the call to go through.
        expectCases({
            {"its own class", "return node:getTag()", "9"},
            {"a subclass", "return cc.Node.getTag(layer)", "4"},
            {"a subclass again, from the cache", "return cc.Node.getTag(layer)", "4"},
            {"an instance table", "return cc.Node.getTag({['.c_instance'] = node})", "9"},
            {"nil", "return count(cc.Node.getTag(nil))", "0"},
            {"a number", "return count(cc.Node.getTag(5))", "0"},
            {"the class table", "return count(cc.Node:getTag())", "0"},
            {"a base class table", "return count(cc.Ref.getReferenceCount(cc.Node))", "0"},
            {"a destroyed object", "return count(dead:getTag())", "0"},
            {"another class", "return count(cc.Node.getTag(other))", "0"},
            {"a live singleton's functions refuse other handles",
             "return count(cc.FileUtils.getWritablePath(node))", "0"},
            {"a subclass two levels down", "return cc.Node.getTag(colour)", "6"},
            {"a base class's handle",
             "cc.LayerColor.changeWidth(layer, 77) return layer:getContentSize().width ~= 77", "true"},
            {"a handle whose class a script forged",
             "local n = cc.Node:create() debug.setmetatable(n, cc.LayerColor) local forged = n "
             "forged:changeWidth(77) return n:getContentSize().width ~= 77",
             "true"},
        });
    });
    // Balances the three retains above; dead had none to give back.
    run("other:release() layer:release() colour:release()");
}

// Converting a table argument reads it with its metamethods, and the handler may drop the last
// reference to the object called on or to an object argument read before the table: the binding
// holds them until it returns, and they go then. In each case the script's own reference to v is
// its last, and the first read of a table made by T (fields) or I (standing for an object) drops it.
TEST_F(BindingConventionTest, AnObjectFreedWhileAnArgumentIsConvertedLivesUntilTheCallReturns)
{
    struct Case
    {
        const char* what;
        // An expression that makes the object; its result becomes the global v.
        const char* victim;
        // A chunk placed in the body of a Lua function, so it must contain its own return. It can
        // use drop, T and I, which are locals declared around it.
        const char* call;
        // What the call returned and v's reference count afterwards (nil once it is gone).
        const char* expected;
    };
    // Each expected text is the result and then the count. In "2 nil" the converted point is still
    // computed, with y = 2, although v was dropped on the way, and v is gone afterwards.
    // "cc.Follow 1" and "cc.MenuItemSprite 1" differ because the new object keeps v, so one
    // reference remains. In the uniform row the values start as a plain table; setting t[1] to nil
    // makes its read fall through to __index, which drops v in the middle of the conversion.
    const Case cases[] = {
        {"setPosition", "cc.Node:create()", "return v:setPosition(T({x = 1, y = 2}))", "nil nil"},
        {"convertToWorldSpace", "cc.Node:create()", "return v:convertToWorldSpace(T({x = 1, y = 2})).y", "2 nil"},
        {"setPosition3D", "cc.Node:create()", "return v:setPosition3D(T({x = 1, y = 2, z = 3}))", "nil nil"},
        {"setAdditionalTransform", "cc.Node:create()",
         "return v:setAdditionalTransform(T({a = 1, b = 0, c = 0, d = 1, tx = 5, ty = 0}))", "nil nil"},
        {"LayerColor:setColor", "cc.LayerColor:create()", "return v:setColor(T({r = 1, g = 2, b = 3}))", "nil nil"},
        {"Sprite:setTextureRect", "cc.Sprite:create()",
         "return v:setTextureRect(T({x = 0, y = 0, width = 2, height = 2}))", "nil nil"},
        {"Label:setTextColor", "cc.Label:create()", "return v:setTextColor(T({r = 1, g = 2, b = 3, a = 4}))",
         "nil nil"},
        {"DrawNode:drawDot", "cc.DrawNode:create()",
         "return v:drawDot(T({x = 1, y = 1}), 2, T({r = 1, g = 1, b = 1, a = 1}))", "nil nil"},
        {"RenderTexture:setClearColor", "cc.RenderTexture:new()",
         "return v:setClearColor(T({r = 1, g = 0, b = 0, a = 1}))", "nil nil"},
        {"Scale9Sprite:setCapInsets", "cc.Scale9Sprite:new()",
         "return v:setCapInsets(T({x = 0, y = 0, width = 1, height = 1}))", "nil nil"},
        {"ScrollView:setInnerContainerSize", "ccui.ScrollView:create()",
         "return v:setInnerContainerSize(T({width = 10, height = 10}))", "nil nil"},
        {"an object argument read before the table", "cc.Node:create()",
         "return tolua.type(cc.Follow:create(v, T({x = 0, y = 0, width = 9, height = 9})))", "cc.Follow 1"},
        {"an instance table freeing the object called on", "cc.Node:create()",
         "return v:addChild(I(cc.Node:create()))", "nil nil"},
        {"Node:setContentSize", "cc.Node:create()", "return v:setContentSize(T({width = 1, height = 2}))",
         "nil nil"},
        {"Node:setAnchorPoint", "cc.Node:create()", "return v:setAnchorPoint(T({x = 0, y = 0}))", "nil nil"},
        {"DrawNode:drawPolygon", "cc.DrawNode:create()",
         "local c = {r = 1, g = 1, b = 1, a = 1} "
         "return v:drawPolygon({T({x = 0, y = 0}), {x = 4, y = 0}, {x = 4, y = 4}}, 3, c, 1, c)",
         "nil nil"},
        {"Menu:alignItemsInColumns", "cc.Menu:create()", "return v:alignItemsInColumns(T({}))", "nil nil"},
        {"LayoutParameter:setMargin", "ccui.LayoutParameter:create()", "return v:setMargin(T({left = 1}))",
         "nil nil"},
        {"MenuItemSprite:create, an earlier object argument", "cc.Sprite:create()",
         "return tolua.type(cc.MenuItemSprite:create(v, I(cc.Sprite:create())))", "cc.MenuItemSprite 1"},
        {"GLProgram:setUniformLocationWith2iv, a hole in its values", "cc.GLProgram:new()",
         "local t = setmetatable({0, 0}, {__index = function() drop() return 0 end}) t[1] = nil "
         "return v:setUniformLocationWith2iv(-1, t, 1)",
         "nil nil"},
        {"CCBProxy:getNodeTypeName", "cc.CCBProxy:create()", "return v:getNodeTypeName(I(cc.Node:create()))",
         "No Support nil"},
        {"CCBAnimationManager:setCallFuncForLuaCallbackNamed", "cc.CCBAnimationManager:new()",
         "return v:setCallFuncForLuaCallbackNamed(I(cc.CallFunc:create(function() end)), 'k')", "nil nil"},
        {"CCBReader:load, its size", "cc.CCBProxy:create():createCCBReader()",
         "return v:load('missing.ccbi', nil, T({width = 4, height = 4}))", "nil nil"},
    };
    for (const Case& c : cases)
    {
        // After the retain, endFrame takes away the pool's reference. The script's own is then the
        // last one, which the release in drop depends on.
        run(std::string("v = ") + c.victim + " v:retain()");
        endFrame();
        // The flag fired limits drop to one release, though T is read once for every field; a
        // second would act on an object that may be gone. Storing the call in r turns a missing
        // result into nil. The extra parentheses around getReferenceCount do the same for a dead
        // v, since tostring with no argument at all raises an error.
        EXPECT_EQ(c.expected,
                  eval(std::string("local fired = false "
                                   "local function drop() if not fired then fired = true v:release() end end "
                                   "local function T(fields) return setmetatable({}, "
                                   "{__index = function(_, k) drop() return fields[k] end}) end "
                                   "local function I(object) return setmetatable({}, "
                                   "{__index = function(_, k) drop() if k == '.c_instance' then return object end end}) end "
                                   "local r = (function() ") +
                       c.call + " end)() return tostring(r) .. ' ' .. tostring((v:getReferenceCount()))"))
            << c.what;
        // Lets go of what this case created, so that the next one starts with an empty pool.
        endFrame();
    }
}

// A table argument whose read calls its binding again, uncaught: the refusal at the bound unwinds
// every binding it passed, which give back what they held and the depth they entered.
TEST_F(BindingConventionTest, ARefusedNestingUnwindsEveryBindingItPassed)
{
    // The stack is kept to 1 MiB so that the bound on nesting has to stop the recursion before the
    // native stack runs out.
    runOnSmallStack(1024 * 1024,
                    [this]
                    {
                        // Reading x calls setPosition with the same table, which reads x again, so
                        // every level goes through the binding once more. No level catches the
                        // error; the single pcall in attempt is outside them all, so the refusal
                        // has to unwind the whole chain. The variable deepest counts the handlers
                        // entered.
                        run("v = cc.Node:create() v:retain() "
                            "t = setmetatable({}, {__index = function(_, k) "
                            "  if k == 'x' then deepest = deepest + 1 v:setPosition(t) end return 0 end}) "
                            "function attempt() deepest = 0 local ok, e = pcall(v.setPosition, v, t) "
                            "  return tostring(ok) .. ' ' .. e .. ' ' .. deepest .. ' ' .. v:getReferenceCount() end");
                        // Drops the pool's reference, so a count of 1 later means that no unwound
                        // binding still holds v.
                        endFrame();
                        // Reads as failure, message, number of handlers entered and reference
                        // count. The number is taken from the constant, so changing the bound
                        // needs no change here.
                        const std::string refused =
                            "false handlers nested too deep " + std::to_string(LuaStack::kMaxNestedCalls) + " 1";
                        EXPECT_EQ(refused, eval("return attempt()"));
                        // The second attempt must go exactly as deep as the first. Had the
                        // unwinding left some depth counted, the refusal would come earlier and
                        // deepest would be smaller.
                        EXPECT_EQ(refused, eval("return attempt()"));
                        run("v:release()");
                    });
}

TEST_F(BindingConventionTest, ResultsWithoutALuaFormAreNil)
{
    bool called = false;
    // Made in C++ because the script setter cannot store a function, as the end of this test
    // shows. The node is not retained, so the pointer stays good only while no frame ends.
    Node* native = Node::create();
    native->setOnEnterCallback([&called] { called = true; });
    object_to_luaval(L, "cc.Node", native);
    // Takes the pushed handle off the stack again, leaving the stack as it was.
    lua_setglobal(L, "withCallback");
    // Each row checks the count as well as the value: 1 with nil means that a nil was really
    // returned, which a refused call would not do.
    expectCases({
        {"a stored callback",
         "return all(count(withCallback:getOnEnterCallback()), "
         "withCallback:getOnEnterCallback())",
         "1,nil"},
        {"a type nobody registers", "return count(node:getGLProgram())", "1"},
        {"a null object", "return all(count(node:getParent()), node:getParent())", "1,nil"},
    });
    // The setter of a stored callback reads no script value: it clears the callback.
    run("withCallback:setOnEnterCallback(function() end)");
    // The script passed a function, yet the native side is left with an empty callback: the old
    // one is gone and the new one was not stored.
    EXPECT_FALSE(static_cast<bool>(native->getOnEnterCallback()));
    // Neither reading the callback nor clearing it may run it.
    EXPECT_FALSE(called);
}

TEST_F(BindingConventionTest, EnumerateChildrenWithItsEmptyCallbackEnumeratesNothing)
{
    // The child's name matches the search below, so there is something to find and an idle
    // callback is not due to an empty node.
    run("local c = cc.Node:create() c:setName('x') node:addChild(c)");
    // If the script function were called, its error would show up in the result in place of the 0.
    EXPECT_EQ("0", eval("return count(node:enumerateChildren('x', function() error('called') end))"));
    EXPECT_EQ("0", eval("return count(node:enumerateChildren('x'))"));
}

TEST_F(BindingConventionTest, ObjectResultsAreTypedByTheirDynamicClass)
{
    // The parent is a scene, while getParent is a function of the node class, so the plain class
    // name would come back if the type were taken from the declaration and not from the object.
    run("scene = cc.Scene:create() scene:addChild(node)");
    EXPECT_EQ("cc.Scene", eval("return tolua.type(node:getParent())"));
    EXPECT_EQ("cc.Scene", eval("return tolua.type(node:getScene())"));
    // The same object always comes back as the same handle, fields and all.
    EXPECT_EQ("true,kept", eval("scene.mark = 'kept' local again = node:getParent() "
                                "return all(rawequal(again, scene), again.mark)"));
}

} // namespace
} // namespace tesmo::test
