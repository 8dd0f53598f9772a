// Scripts make nine-slice sprites through "cc.Scale9Sprite", whose overloads are told apart by
// the kinds of their arguments.

#include "scripting/ImageFolderBindingTest.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// Fixture for the "cc.Scale9Sprite" binding. Expected values are compared as strings, so each
// script puts the sprite's rects and sizes into text with the two Lua helpers that SetUp defines.
class Scale9SpriteBindingsTest : public ImageFolderBindingTest
{
protected:
    Scale9SpriteBindingsTest() : ImageFolderBindingTest("scale9-bindings-", false) {}

    void SetUp() override
    {
        // The base goes first, because writing the image and running Lua below both rely on what
        // it sets up.
        ImageFolderBindingTest::SetUp();
        // Width and height differ, so a swapped pair would show. Where a form is given no
        // rectangle, "30 24" is the size expected back.
        writeWhitePng("a.png", 30, 24);
        // Prints a rect or size table as "x y w h" / "w h".
        run("function rectText(r) return r.x .. ' ' .. r.y .. ' ' .. r.width .. ' ' .. r.height end "
            "function sizeText(s) return s.width .. ' ' .. s.height end");
    }
};

// Each row is checked by its effect: the cap insets and original size the sprite ends up with show
// which overload was picked, since all of them share the name create.
TEST_F(Scale9SpriteBindingsTest, CreateTellsItsFormsApartByArgumentKinds)
{
    struct Case
    {
        // A Lua expression, pasted after "local s = " and again inside tolua.type(...), so it must
        // stay a single expression with no statement around it.
        const char* call;
        // Cap insets as "x y w h", then " | ", then the original size as "w h", in the very format
        // the script below builds.
        const char* insetsAndSize;
    };
    const Case cases[] = {
        // A table first: the cap insets, then the file.
        {"cc.Scale9Sprite:create({x = 1, y = 1, width = 2, height = 2}, 'a.png')", "1 1 2 2 | 30 24"},
        // A string first: the file and its rectangle.
        {"cc.Scale9Sprite:create('a.png', {x = 0, y = 0, width = 12, height = 9})", "0 0 0 0 | 12 9"},
        {"cc.Scale9Sprite:create('a.png', {x = 0, y = 0, width = 12, height = 9}, {x = 3, y = 3, width = 3, "
         "height = 3})",
         "3 3 3 3 | 12 9"},
        {"cc.Scale9Sprite:create('a.png')", "0 0 0 0 | 30 24"},
        {"cc.Scale9Sprite:create()", "0 0 0 0 | 0 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // For the three-argument row this gives "3 3 3 3 | 12 9": the insets come from the last
        // table and the size from the file's rectangle, not from the 30 by 24 image.
        EXPECT_EQ(c.insetsAndSize, eval(std::string("local s = ") + c.call +
                                        " return rectText(s:getCapInsets()) .. ' | ' .. sizeText(s:getOriginalSize())"));
        // Evaluates the call a second time, on a new sprite, to check that Lua sees the exact
        // class and not a base type.
        EXPECT_EQ("cc.Scale9Sprite", eval(std::string("return tolua.type(") + c.call + ")"));
    }
    // No form takes two strings or four arguments.
    EXPECT_EQ("0", eval("return select('#', cc.Scale9Sprite:create('a.png', 'b.png'))"));
    // select('#', ...) counts the values returned, so "0" means the call gave back nothing at all,
    // which differs from returning one nil.
    EXPECT_EQ("0", eval("return select('#', cc.Scale9Sprite:create('a.png', {}, {}, {}))"));
}

TEST_F(Scale9SpriteBindingsTest, InitWithFileFallsThroughToTheCapInsetsForm)
{
    // String first, then a rectangle: the insets stay zero and the size is the rectangle's 10 by
    // 8.
    EXPECT_EQ("true 0 0 0 0 | 10 8",
              eval("local s = cc.Scale9Sprite:new() local ok = s:initWithFile('a.png', {x = 0, y = 0, width = 10, "
                   "height = 8}) return tostring(ok) .. ' ' .. rectText(s:getCapInsets()) .. ' | ' .. "
                   "sizeText(s:getOriginalSize())"));
    // Table first, then the string: the table is now the insets, and the size is that of the whole
    // image.
    EXPECT_EQ("true 2 2 4 4 | 30 24",
              eval("local s = cc.Scale9Sprite:new() local ok = s:initWithFile({x = 2, y = 2, width = 4, height = 4}, "
                   "'a.png') return tostring(ok) .. ' ' .. rectText(s:getCapInsets()) .. ' | ' .. "
                   "sizeText(s:getOriginalSize())"));
}

// One sprite is changed step by step, so the order of the checks matters: the insets set in one
// script are still there in the next.
TEST_F(Scale9SpriteBindingsTest, SizesInsetsAndCopiesReachTheSprite)
{
    // The global is used by several later scripts, so it takes a reference of its own; the release
    // at the end of the test gives it back.
    run("sprite = cc.Scale9Sprite:create('a.png') sprite:retain()");
    // The preferred size is what the sprite is stretched to; the original size must stay that of
    // the image.
    EXPECT_EQ("40 30 | 30 24", eval("sprite:setPreferredSize({width = 40, height = 30}) "
                                    "return sizeText(sprite:getPreferredSize()) .. ' | ' .. "
                                    "sizeText(sprite:getOriginalSize())"));
    // The four insets become one rectangle inside the 30 by 24 image: x 2.5, y 3, width 30 - 2.5 -
    // 4 = 23.5, height 24 - 3 - 5 = 16. The half checks that fractions survive the binding.
    EXPECT_EQ("2.5 3 4 5 | 2.5 3 23.5 16",
              eval("sprite:setInsetLeft(2.5) sprite:setInsetTop(3) sprite:setInsetRight(4) sprite:setInsetBottom(5) "
                   "return sprite:getInsetLeft() .. ' ' .. sprite:getInsetTop() .. ' ' .. sprite:getInsetRight() .. "
                   "' ' .. sprite:getInsetBottom() .. ' | ' .. rectText(sprite:getCapInsets())"));
    EXPECT_EQ("cc.Scale9Sprite 1 2 3 4",
              eval("local copy = sprite:resizableSpriteWithCapInsets({x = 1, y = 2, width = 3, height = 4}) "
                   "return tolua.type(copy) .. ' ' .. rectText(copy:getCapInsets())"));
    // Inherited from "cc.Node".
    EXPECT_EQ("0.5", eval("return sprite:getAnchorPoint().x"));
    // A frame from the sprite-frame cache, and a missing one.
    EXPECT_EQ("true false",
              eval("local frame = cc.SpriteFrame:create('a.png', {x = 0, y = 0, width = 6, height = 6}) "
                   "local s = cc.Scale9Sprite:new() return tostring(s:initWithSpriteFrame(frame)) .. ' ' .. "
                   "tostring(s:initWithSpriteFrame(nil))"));
    // An unknown frame name yields nil to the script rather than a sprite without an image.
    EXPECT_EQ("nil", eval("return tostring(cc.Scale9Sprite:createWithSpriteFrameName('no such frame'))"));
    run("sprite:release()");
}

TEST_F(Scale9SpriteBindingsTest, ABatchNodeSlicesAndAnEmptySpriteTakesEverything)
{
    // The two flags are the results of the init and the update; "5 6" is the slice's size, not the
    // 30 by 24 of the batch's texture.
    EXPECT_EQ("true true 5 6",
              eval("local batch = cc.SpriteBatchNode:create('a.png') local s = cc.Scale9Sprite:new() "
                   "local first = s:initWithBatchNode(batch, {x = 0, y = 0, width = 5, height = 6}, false, "
                   "{x = 0, y = 0, width = 0, height = 0}) "
                   "local second = s:updateWithBatchNode(batch, {x = 0, y = 0, width = 5, height = 6}, true, "
                   "{x = 1, y = 1, width = 1, height = 1}) "
                   "return tostring(first) .. ' ' .. tostring(second) .. ' ' .. sizeText(s:getOriginalSize())"));
    // A new() sprite has no image: everything runs and changes nothing but what it stores.
    EXPECT_EQ("true 0 0 0 0",
              eval("local s = cc.Scale9Sprite:new() s:setCapInsets({x = 1, y = 1, width = 1, height = 1}) "
                   "s:setSpriteFrame(nil) s:setInsetLeft(3) s:visit() "
                   "return tostring(s:init()) .. ' ' .. rectText(s:getCapInsets())"));
}

} // namespace
} // namespace tesmo::test
