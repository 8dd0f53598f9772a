// The older script interface through the real Lua stack: the value classes, "CCArray",
// "CCString", the matrix functions, "tolua.cast" and the array creators.

#include "core/Director.h"
#include "core/Layer.h"
#include "core/__Array.h"
#include "core/__String.h"
#include "scripting/BindingTestSupport.h"
#include "scripting/lua-bindings/manual/LuaDeprecated.h"
#include "scripting/lua-bindings/manual/LuaDeprecatedSupport.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <fstream>
#include <string>
#include <utility>

namespace tesmo::test
{
namespace
{

// One row of a table-driven check: a Lua chunk and the text its result must give. Numbers,
// booleans and nil are compared as text too, so a count of three is written "3" and an absent
// object "nil".
struct DeprecatedCase
{
    // Printed only when the row fails, to tell it from its neighbours under the same test.
    const char* name;
    // A whole chunk ending in a return. Its locals end with it, while globals set by an earlier
    // run() stay visible to it.
    const char* code;
    const char* expected;
};

// Adds the table runner to the binding fixture; the tests below use it for one-line checks and
// call run() and eval() directly where steps share state.
class DeprecatedBindingsTest : public BindingTest
{
protected:
    // Runs the rows in the order given, in one Lua state. A mismatch is reported with the row's
    // name and the loop goes on, so a row must not rely on an earlier one having passed.
    void expectCases(std::initializer_list<DeprecatedCase> cases)
    {
        for (const DeprecatedCase& c : cases)
            EXPECT_EQ(c.expected, eval(c.code)) << c.name;
    }
};

// Each way of calling the class must give a plain Lua table, not user data, which is why the first
// row also checks type(p). No arguments at all means zeros.
TEST_F(DeprecatedBindingsTest, ValueClassesMakePlainTables)
{
    // The last row gives one number, which is neither the empty form nor the full one. The called
    // class itself counts as argument 1 and the 3 as argument 2, so the missing y is reported as
    // argument #3. select(2, pcall(...)) picks the error text out of the failed call.
    expectCases({
        {"call", "local p = CCPoint(3, 4) return type(p) .. p.x .. ',' .. p.y", "table3,4"},
        {"new", "local p = CCPoint:new(3, 4) return p.x .. ',' .. p.y", "3,4"},
        {"new_local", "local p = CCPoint:new_local(3, 4) return p.x .. ',' .. p.y", "3,4"},
        {"zero", "local p = CCPoint() return p.x .. ',' .. p.y", "0,0"},
        {"size", "local s = CCSize(2, 5) return s.width .. ',' .. s.height", "2,5"},
        {"rect", "local r = CCRect(1, 2, 3, 4) return r.x .. ',' .. r.y .. ',' .. r.width .. ',' .. r.height",
         "1,2,3,4"},
        {"neither form", "return select(2, pcall(CCPoint, 3)):match(\"error in function 'new'%.\\n.*argument #3\") ~= nil",
         "true"},
    });
}

TEST_F(DeprecatedBindingsTest, ArrayIndicesOutsideTheArrayChangeNothing)
{
    // These helpers are globals because each later eval() is a chunk of its own and could not see
    // locals. filled() makes a new array of three nodes, whose valid indices are 0 to 2.
    run("function filled() local a = CCArray:create() for i = 1, 3 do a:addObject(cc.Node:create()) end return a end "
        "function tags(a) local t = {} for i = 0, a:count() - 1 do a:objectAtIndex(i):setTag(i) end "
        "  for i = 0, a:count() - 1 do t[#t + 1] = a:objectAtIndex(i):getTag() end return table.concat(t, ',') end");
    // One index below the range, one that is not a number (0/0 is NaN in Lua) and one just past
    // the end. The text is pasted in as Lua source after the array exists, so a:count() gives 3.
    for (const char* index : {"-1", "0/0", "a:count()"})
    {
        SCOPED_TRACE(index);
        // Every check builds its own array, so a removal that wrongly succeeded in one check could
        // not alter the count seen by the next.
        const std::string setup = std::string("local a = filled() local i = ") + index + " ";
        EXPECT_EQ("nil", eval(setup + "return a:objectAtIndex(i)"));
        EXPECT_EQ("3", eval(setup + "a:removeObjectAtIndex(i) return a:count()"));
        EXPECT_EQ("3", eval(setup + "a:fastRemoveObjectAtIndex(i) return a:count()"));
        EXPECT_EQ("0,1,2", eval(setup + "tags(a) a:exchangeObjectAtIndex(0, i) return tags(a)"));
        EXPECT_EQ("3", eval(setup + "a:replaceObjectAtIndex(i, cc.Node:create()) return a:count()"));
    }
    // Inserting allows one position more than reading does: with three objects, index 3 appends
    // and gives 4, while index 4 is refused and the count stays 3. An absent object's index comes
    // back as 4294967295, the largest 32-bit unsigned number, so scripts must compare with that
    // and not with nil or -1.
    expectCases({
        {"insert after the end", "local a = filled() a:insertObject(cc.Node:create(), 4) return a:count()", "3"},
        {"insert at the end", "local a = filled() a:insertObject(cc.Node:create(), 3) return a:count()", "4"},
        {"exchange an absent object",
         "local a = filled() tags(a) a:exchangeObject(a:objectAtIndex(0), cc.Node:create()) return tags(a)", "0,1,2"},
        {"fast remove an absent object", "local a = filled() a:fastRemoveObject(cc.Node:create()) return a:count()",
         "3"},
        {"remove the last of none", "local a = CCArray:create() a:removeLastObject() return a:count()", "0"},
        {"index of an absent object", "return filled():indexOfObject(cc.Node:create())", "4294967295"},
        {"last and random of none", "local a = CCArray:create() return tostring(a:lastObject()) .. tostring(a:randomObject())",
         "nilnil"},
    });
    endFrame();
}

// Nil is accepted without a Lua error: creators return nil, questions answer false, and changes
// leave the empty array at count 0. Comparing a string with nil gives a positive number, so the
// string sorts after it.
TEST_F(DeprecatedBindingsTest, NilArgumentsActOnNothing)
{
    expectCases({
        {"creators", "return tostring(CCArray:createWithObject(nil)) .. tostring(CCArray:createWithArray(nil)) .. "
                     "tostring(CCString:create(nil)) .. tostring(CCString:createWithData(nil, 3))",
         "nilnilnilnil"},
        {"tests", "local a = CCArray:create() return tostring(a:containsObject(nil)) .. tostring(a:isEqualToArray(nil))",
         "falsefalse"},
        {"changes",
         "local a = CCArray:create() a:addObject(nil) a:addObjectsFromArray(nil) a:insertObject(nil, 0) "
         "a:removeObject(nil) a:removeObjectsInArray(nil) a:exchangeObject(nil, nil) a:fastRemoveObject(nil) "
         "a:replaceObjectAtIndex(0, nil) return a:count()",
         "0"},
        {"compare with nil", "return CCString:create('a'):compare(nil) > 0", "true"},
    });
    endFrame();
}

TEST_F(DeprecatedBindingsTest, ArraysAreRefsThatScriptsKeep)
{
    // Only the outer array is retained by the script. The inner one gets no retain of its own, so
    // finding it alive after endFrame() shows that being an element is enough to keep it.
    run("kept = CCArray:create() kept:retain() held = CCArray:create() kept:addObject(held) "
        "held:addObject(cc.Node:create())");
    endFrame();
    // The held array is found again as the one handle it has: an array, still alive.
    EXPECT_EQ("CCArray true 1", eval("local h = kept:objectAtIndex(0) "
                                     "return tolua.type(h) .. ' ' .. tostring(rawequal(h, held)) .. ' ' .. h:count()"));
    // The count is 1 straight after creation, so the script's handle adds no reference of its own;
    // a script that wants to keep an array must retain it, as above.
    EXPECT_EQ("true", eval("return CCArray:create():getReferenceCount() == 1"));
    // Balances the retain above. The handle in the global outlives the array, and the next check
    // wants a Lua error from it rather than a call on freed memory.
    run("kept:release()");
    // kept.count is looked up before pcall starts, so the lookup on the stale handle has to
    // succeed; only the call itself is expected to fail, on its self argument.
    EXPECT_EQ("true", eval("return select(2, pcall(kept.count, kept)):match(\"invalid 'self' in function 'count'\") ~= nil"));
    endFrame();
}

TEST_F(DeprecatedBindingsTest, CountsAndTextsFromScriptsStayInBounds)
{
    // Sizes from a script are limited, not trusted: a capacity of 4294967295 becomes 65536, and a
    // length of 99 for a six-letter text yields just those six letters. The last row compares the
    // node's reference count before and after, so the array must give back exactly the reference
    // it took.
    expectCases({
        {"capacity hint", "return CCArray:createWithCapacity(4294967295):capacity()", "65536"},
        {"NaN capacity", "return CCArray:createWithCapacity(0/0):capacity()", "7"},
        {"data longer than the text", "return CCString:createWithData('abcdef', 99):getCString()", "abcdef"},
        {"data shorter than the text", "return CCString:createWithData('abcdef', 3):getCString()", "abc"},
        {"equal strings", "return CCString:create('x'):isEqual(CCString:create('x'))", "true"},
        {"numbers", "local s = CCString:create('12.5') return s:intValue() .. ' ' .. s:floatValue() .. ' ' .. s:length()",
         "12 12.5 4"},
        {"removed object released", "local n = cc.Node:create() local before = n:getReferenceCount() "
                                    "local a = CCArray:createWithObject(n) a:removeObject(n) "
                                    "return n:getReferenceCount() == before",
         "true"},
    });
    endFrame();
}

TEST_F(DeprecatedBindingsTest, LegacyStringsFromAFileAreRefsUntilCast)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the script reads the file.
    std::ofstream(_root.path() + "/names.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>first</string>"
           "<string>second</string></array></plist>";
    // Strings loaded from a file first appear to Lua as plain cc.Ref, which has no getCString; the
    // cast to CCString makes it reachable. Indices start at 0, so index 1 is the text "second".
    expectCases({
        {"element type", "local a = CCArray:createWithContentsOfFile('names.plist') "
                         "return a:count() .. ' ' .. tolua.type(a:objectAtIndex(1))",
         "2 cc.Ref"},
        {"cast", "local a = CCArray:createWithContentsOfFile('names.plist') "
                 "return tolua.cast(a:objectAtIndex(1), 'CCString'):getCString()",
         "second"},
    });
    endFrame();
}

TEST_F(DeprecatedBindingsTest, MatrixFunctionsActOnTheDirectorsStack)
{
    const MATRIX_STACK_TYPE modelView = MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;
    // Elements may be numbers or strings that Lua can convert: '5' gives 5, and ' 0x10 ',
    // hexadecimal with spaces around it, gives 16. Lua's element i + 1 lands in m[i], so the loop
    // below expects 1 to 16 in order.
    run("local m = {} for i = 1, 16 do m[i] = i end m[5] = '5' m[16] = ' 0x10 ' kmGLLoadMatrix(m)");
    const Mat4 loaded = director->getMatrix(modelView);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<float>(i + 1), loaded.m[i]) << i;
    // A string that is no number raises a Lua error naming the function, instead of being read as
    // zero.
    EXPECT_EQ("true", eval("local m = {} for i = 1, 16 do m[i] = 0 end m[5] = 'x' "
                           "return select(2, pcall(kmGLLoadMatrix, m)):match(\"error in function 'kmGLLoadMatrix'%.\") ~= nil"));
    // An empty table is not an error: it loads the identity, which also gives the push and pop
    // checks below a known start.
    run("kmGLLoadMatrix({})");
    EXPECT_TRUE(director->getMatrix(modelView).isIdentity());

    // The depth is recorded rather than assumed, so the test holds whatever the director has
    // already pushed. The translation must touch only the pushed copy; m[12] is its x part, here
    // 1.
    const size_t depth = director->getMatrixStackDepth(modelView);
    run("kmGLPushMatrix() kmGLTranslatef(1, 2, 3)");
    EXPECT_EQ(1.0f, director->getMatrix(modelView).m[12]);
    run("kmGLPopMatrix()");
    EXPECT_TRUE(director->getMatrix(modelView).isIdentity());
    EXPECT_EQ(depth, director->getMatrixStackDepth(modelView));
    // Pops down to the last matrix: from a depth of 3 the loop runs twice, and from a depth of 1
    // not at all.
    for (size_t i = 1; i < depth; ++i)
        run("kmGLPopMatrix()");
    // A pop with one matrix left must do nothing. The translation by 4 is made first so that a
    // replaced or reset matrix would show up in m[12].
    run("kmGLTranslatef(4, 0, 0) kmGLPopMatrix()");
    EXPECT_EQ(1u, director->getMatrixStackDepth(modelView));
    EXPECT_EQ(4.0f, director->getMatrix(modelView).m[12]);
}

// The cast once retyped anything it was handed, so methods of one class ran on another's objects.
TEST_F(DeprecatedBindingsTest, CastRetypesOnlyObjectsOfTheNamedClass)
{
    run("sprite = cc.Sprite:create() scroll = cc.ScrollView:create({width = 10, height = 10}) "
        "node = cc.Node:create()");
    // Light user data is a bare pointer with no class of its own recorded in Lua. Even though this
    // one does point to a node, the cast must answer nil because nothing in Lua proves it.
    Node* light = Node::create();
    lua_pushlightuserdata(L, light);
    lua_setglobal(L, "lightNode");
    // A refused cast gives nil, not an error. An accepted one returns the same handle, still under
    // its real class, as the rawequal in the first row shows. In the last row the table yields the
    // sprite on the first read and the node afterwards; "cc.Sprite1" means one read was made, so
    // the object checked is the object returned.
    expectCases({
        {"base name", "local c = tolua.cast(sprite, 'Node') return tolua.type(c) .. tostring(rawequal(c, sprite))",
         "cc.Spritetrue"},
        {"old name", "return tolua.type(tolua.cast(sprite, 'CCSprite'))", "cc.Sprite"},
        {"plain node as a node", "return tolua.type(tolua.cast(node, 'Node'))", "cc.Node"},
        {"extension scroll view", "return tolua.type(tolua.cast(scroll, 'CCScrollView'))", "cc.ScrollView"},
        {"another class", "return tostring(tolua.cast(sprite, 'cc.Label'))", "nil"},
        {"a node as a subclass", "return tostring(tolua.cast(node, 'cc.Layer'))", "nil"},
        {"the short name of another module", "return tostring(tolua.cast(scroll, 'ScrollView'))", "nil"},
        {"light user data", "return tostring(tolua.cast(lightNode, 'cc.Node'))", "nil"},
        {"nil", "return tostring(tolua.cast(nil, 'cc.Node'))", "nil"},
        {"empty rest", "return tostring(tolua.cast(node, 'CC'))", "nil"},
        {"kept whole", "return tostring(tolua.cast(node, 'CCString'))", "nil"},
        {"no name", "return tostring(tolua.cast(node))", "nil"},
        {"an instance table, read once",
         "local reads = 0 local t = setmetatable({}, {__index = function() reads = reads + 1 "
         "  if reads == 1 then return sprite end return node end}) "
         "return tolua.type(tolua.cast(t, 'Sprite')) .. reads",
         "cc.Sprite1"},
    });
    endFrame();
}

TEST_F(DeprecatedBindingsTest, ArrayCreatorsNeedClassesUnderBareNames)
{
    // tolua++ keeps class metatables in the registry under their names, so a nil there means no
    // class is registered as bare "Sequence".
    EXPECT_EQ("nil nil", eval("return tostring(debug.getregistry().Sequence) .. ' ' .. "
                              "tostring(rawget(cc.Sequence, 'createWithTwoActions'))"));
    // A state that registers the bare names gets them.
    tolua_open(L);
    for (const char* name : {"Sequence", "Animation"})
    {
        // Declares an empty class under the bare name, with no base and no collector. The null
        // module name stands for the global table, and each beginmodule needs its endmodule to
        // take that table off the stack again.
        tolua_usertype(L, name);
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_cclass(L, name, name, "", nullptr);
        tolua_endmodule(L);
    }
    // Clears what the set-up left on the stack. The registration has to run after the classes
    // exist, since it adds the array creators to classes it finds under these names.
    lua_settop(L, 0);
    register_all_tesmo_manual_deprecated(L);
    // The array deliberately mixes a frame with a string. The creators below skip the string, so
    // one frame results.
    run("Sequence = debug.getregistry().Sequence Animation = debug.getregistry().Animation "
        "frame = cc.SpriteFrame:create('x', {x = 0, y = 0, width = 1, height = 1}) "
        "frames = CCArray:create() frames:addObject(frame) frames:addObject(CCString:create('s'))");
    // The sequence lasts 1 + 1 = 2 seconds. Without a delay argument the animation's delay is 0,
    // and a plain Lua table of frames is still accepted beside the array form.
    expectCases({
        {"sequence of an array",
         "local a = CCArray:create() a:addObject(cc.MoveBy:create(1, {x = 1, y = 0})) "
         "a:addObject(cc.DelayTime:create(1)) local s = Sequence:create(a) "
         "return tolua.type(s) .. ' ' .. s:getDuration()",
         "cc.Sequence 2"},
        {"frames", "local a = Animation:createWithSpriteFrames(frames) return #a:getFrames() .. ' ' .. a:getDelayPerUnit()",
         "1 0"},
        {"frames and delay", "return Animation:createWithSpriteFrames(frames, 0.5):getDelayPerUnit()", "0.5"},
        {"the generated form", "return #Animation:createWithSpriteFrames({frame}, 0.25):getFrames()", "1"},
    });
    endFrame();
}

TEST_F(DeprecatedBindingsTest, ArraysHoldingThemselvesAreCopiedWithoutThemselves)
{
    // Casts the nested element to an array so that count() can be called on it.
    run("function inner(c, i) return tolua.cast(c:objectAtIndex(i), 'CCArray') end");
    // Each case breaks its own cycle at the end, since an array holding itself is never freed.
    expectCases({
        {"itself", "local a = CCArray:create() a:addObject(a) a:addObject(CCString:create('x')) "
                   "local c = CCArray:createWithArray(a) a:removeAllObjects() return c:count()",
         "1"},
        {"a cycle of two", "local a, b = CCArray:create(), CCArray:create() a:addObject(b) b:addObject(a) "
                           "local c = CCArray:createWithArray(a) a:removeAllObjects() "
                           "return c:count() .. inner(c, 0):count()",
         "10"},
        {"one array held twice", "local x = CCArray:createWithObject(CCString:create('s')) "
                                 "local a = CCArray:create() a:addObject(x) a:addObject(x) "
                                 "local c = CCArray:createWithArray(a) "
                                 "return c:count() .. inner(c, 0):count() .. inner(c, 1):count() .. "
                                 "tostring(rawequal(inner(c, 0), inner(c, 1)))",
         "211false"},
    });
    endFrame();
}

// An array cannot be made to hold itself (the link is refused), so the script keeps it alive
// itself; emptying it then frees nothing halfway.
TEST_F(DeprecatedBindingsTest, AnArrayHeldOnlyByItsOwnObjectsOutlivesItsEmptying)
{
    // Each pair is how the arrays are linked and how the first is then emptied. The second pair
    // passes the array as its own list of objects to remove.
    const std::pair<const char*, const char*> cases[] = {
        {"a:addObject(a)", "a:removeAllObjects()"},
        {"a:addObject(a)", "a:removeObjectsInArray(a)"},
        {"a:addObject(b) b:addObject(a)", "a:removeAllObjects()"},
    };
    for (const auto& [holding, emptying] : cases)
    {
        SCOPED_TRACE(std::string(holding) + " " + emptying);
        run(std::string("a, b = CCArray:create(), CCArray:create() a:retain() b:retain() ") + holding);
        endFrame();
        // Neither array may contain the first one. In the third pair b inside a is allowed; it is
        // the link back from b to a that is turned down.
        EXPECT_EQ("false", eval("return tostring(a:containsObject(a) or b:containsObject(a))"));
        run(emptying);
        // Matches the two retains, then drops the handles so that the next pair starts with new
        // arrays.
        run("a:release() b:release() a, b = nil, nil");
        endFrame();
    }
}

TEST_F(DeprecatedBindingsTest, DeeplyNestedArraysAreCopiedAndFreedWithoutRecursion)
{
    // With 20000 levels on 256 KiB there are about 13 bytes of stack per level, too few for one
    // call frame each, so copying or freeing by recursion would overflow. endFrame() is called
    // inside the function so that what it frees is freed on the small stack too.
    runOnSmallStack(256 * 1024,
                    [this]
                    {
                        run("local a = CCArray:create() for i = 1, 20000 do "
                            "local b = CCArray:create() b:addObject(a) a = b end deep = CCArray:createWithArray(a)");
                        EXPECT_EQ("1", eval("return deep:count()"));
                        endFrame();
                    });
    run("deep = nil");
}

// Calls the conversions directly from C++. Elements of another kind are dropped without making the
// conversion fail: of frame, string and layer, the first call keeps only the frame and the second
// only the text.
TEST_F(DeprecatedBindingsTest, ArrayConversionsKeepElementsOfTheirKind)
{
    __Array* array = __Array::create();
    array->addObject(SpriteFrame::create("x", Rect(0, 0, 1, 1)));
    array->addObject(__String::create("text"));
    array->addObject(Layer::create());
    Vector<SpriteFrame*> frames;
    EXPECT_TRUE(bindings::deprecated::array_to_vector_t_deprecated(*array, frames));
    EXPECT_EQ(1u, frames.size());
    ValueVector values;
    EXPECT_TRUE(bindings::deprecated::array_to_valuevector_deprecated(*array, values));
    ASSERT_EQ(1u, values.size());
    EXPECT_EQ("text", values[0].asString());
    // An empty array makes the conversion return false and leaves the output as it was, still
    // holding the one earlier value, so a caller must not take false to mean that the output was
    // cleared.
    EXPECT_FALSE(bindings::deprecated::array_to_valuevector_deprecated(*__Array::create(), values));
    EXPECT_EQ(1u, values.size());
    endFrame();
}

} // namespace
} // namespace tesmo::test
