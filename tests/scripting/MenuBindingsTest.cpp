// Menus built by scripts: the hand-written creators, the tap handlers reached by touches on the
// view, the static font defaults and the layouts by counts.

#include "scripting/ScriptedViewTest.h"

#include "platform/GLViewProtocol.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "sprites-text-menus/Menu.h"
#include "sprites-text-menus/MenuItem.h"
#include "sprites-text-menus/MenuItemFont.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tesmo::test
{
namespace
{

// Menus are built by scripts in a running scene and pressed by touches sent through the view.
// Handlers write to the `log` table with `note`, and `logged` joins the entries with spaces, so
// the order and number of calls can be compared as one string. Tests that tap call pass() after
// building the scene and before the first tap. The log is not emptied between taps, so a later
// comparison covers everything heard since the test began.
class MenuBindingsTest : public ScriptedViewTest
{
protected:
    // `note` turns its entry into text because table.concat takes strings and numbers alone and
    // would raise an error on the booleans that some handlers log.
    MenuBindingsTest()
        : ScriptedViewTest("tesmo-menu-bindings",
                           "log = {} function note(entry) log[#log + 1] = tostring(entry) end "
                           "function logged() return table.concat(log, ' ') end "
                           "function count(...) return select('#', ...) end "
                           "scene = cc.Scene:create() "
                           "cc.Director:getInstance():runWithScene(scene)")
    {
    }

    void TearDown() override
    {
        liftTouches(1, 4);
        // The font size is a static default of the class and outlives the test, so the 30 and 31
        // set by the font test would otherwise reach items made by later tests.
        MenuItemFont::setFontSize(MenuItemFont::kDefaultFontSize);
        ScriptedViewTest::TearDown();
    }

    // A tap at a point in GL coordinates.
    void tap(float x, float y)
    {
        // Both calls use the same id, which makes them the press and the release of one touch.
        const intptr_t id = 1;
        // The view counts y downwards from its top edge and GL upwards from the bottom, so a tap
        // at y = 100 is sent as kHeight - 100.
        const float viewY = kHeight - y;
        view->handleTouchesBegin(1, &id, &x, &viewY);
        view->handleTouchesEnd(1, &id, &x, &viewY);
    }
};

TEST_F(MenuBindingsTest, MenusAndTogglesAreMadeFromTheMenuItemsAmongTheArguments)
{
    // An empty argument list still makes a menu, whereas a toggle made from no arguments, further
    // down, gives no value.
    EXPECT_EQ("cc.Menu 0", eval("local m = cc.Menu:create() return tolua.type(m) .. ' ' .. m:getChildrenCount()"));
    // The nil in the middle does not end the list: b is still found behind it, which gives 2.
    EXPECT_EQ("2", eval("local a, b = cc.MenuItemFont:create('a'), cc.MenuItemFont:create('b') "
                        "return cc.Menu:create(a, nil, b):getChildrenCount()"));
    EXPECT_EQ("1", eval("return cc.Menu:create(5, cc.Node:create(), cc.MenuItemFont:create('a')):getChildrenCount()"));

    EXPECT_EQ("0", eval("return count(cc.MenuItemToggle:create())"));
    // rawequal shows that the selected item comes back as the very handle the script already has,
    // not as a second one for the same object.
    EXPECT_EQ("cc.MenuItemToggle 0 true",
              eval("local a, b = cc.MenuItemFont:create('a'), cc.MenuItemFont:create('b') "
                   "local t = cc.MenuItemToggle:create(a, b) "
                   "return tolua.type(t) .. ' ' .. t:getSelectedIndex() .. ' ' .. "
                   "tostring(rawequal(t:getSelectedItem(), a))"));
    // Given an argument that is no item, the creator still makes a toggle, an empty one. Its
    // selection is one nil value, hence "nil" together with a count of 1, and setSubItems('x')
    // adds nothing and raises nothing.
    EXPECT_EQ("nil 1",
              eval("local t = cc.MenuItemToggle:create(5) t:setSubItems('x') "
                   "return tostring(t:getSelectedItem()) .. ' ' .. count(t:getSelectedItem())"));
    EXPECT_EQ("nil", eval("local t = cc.MenuItemToggle:create(5) t:addSubItem(nil) "
                          "return tostring(t:getSelectedItem())"));
}

TEST_F(MenuBindingsTest, ItemCreatorsTakeTheirDocumentedForms)
{
    // A nil in second place leaves out the selected image while the disabled one is still read
    // from third place. One name alone is no accepted form and yields no value.
    EXPECT_EQ("cc.MenuItemImage cc.MenuItemImage cc.MenuItemImage 0",
              eval("local a = cc.MenuItemImage:create() local b = cc.MenuItemImage:create('n.png', 's.png') "
                   "local c = cc.MenuItemImage:create('n.png', nil, 'd.png') "
                   "return tolua.type(a) .. ' ' .. tolua.type(b) .. ' ' .. tolua.type(c) .. ' ' .. "
                   "count(cc.MenuItemImage:create('n.png'))"));
    EXPECT_EQ("cc.MenuItemLabel true",
              eval("local label = cc.Node:create() local item = cc.MenuItemLabel:create(label) "
                   "return tolua.type(item) .. ' ' .. tostring(rawequal(item:getLabel(), label))"));
    // Just two images are given, so the disabled image is nil.
    EXPECT_EQ("cc.MenuItemSprite true nil",
              eval("local n = cc.Node:create() local item = cc.MenuItemSprite:create(n, cc.Node:create()) "
                   "return tolua.type(item) .. ' ' .. tostring(rawequal(item:getNormalImage(), n)) .. ' ' .. "
                   "tostring(item:getDisabledImage())"));
    EXPECT_EQ("cc.MenuItemFont hi", eval("local item = cc.MenuItemFont:create('hi') "
                                         "return tolua.type(item) .. ' ' .. item:getLabel():getString()"));
}

TEST_F(MenuBindingsTest, ATapCallsTheTapHandlerWithTheTagAndTheItemUntilItIsUnregistered)
{
    run("item = cc.MenuItemFont:create('press') item:setTag(42) "
        "item:registerScriptTapHandler(function(tag, sender) "
        "note(tag) note(rawequal(sender, item)) note(tolua.type(sender)) end) "
        "menu = cc.Menu:create(item) scene:addChild(menu)");
    pass();
    // The menu was given no position and so sits at the middle of the view, with its single item
    // at the menu's own origin.
    tap(kWidth / 2, kHeight / 2);
    EXPECT_EQ("42 true cc.MenuItemFont", eval("return logged()"));

    run("item:unregisterScriptTapHandler()");
    tap(kWidth / 2, kHeight / 2);
    // The same text as before means that the second tap added no entry.
    EXPECT_EQ("42 true cc.MenuItemFont", eval("return logged()"));
}

// A function registered with Lua is a plain pointer and cannot capture the fixture, so the test
// leaves its tap here. It must be set before a script calls `tap`, since calling an empty
// std::function throws.
std::function<void()> g_tap;

// Taps from inside a script, as the test chose.
int tapFromScript(lua_State* /*L*/)
{
    g_tap();
    return 0;
}

// A handler refused for nesting too deep ends its own chain only: a tap later in the same outermost
// handler reaches the menu's tap handler.
TEST_F(MenuBindingsTest, ATapOnceANestingTooDeepHasEndedIsHeard)
{
    g_tap = [this] { tap(kWidth / 2, kHeight / 2); };
    lua_register(L, "tap", tapFromScript);
    // Each node made by `deep` calls `deep` again from its enter handler, so adding one to the
    // running scene nests further and further until a handler is refused. The error text reaches
    // the log through __G__TRACKBACK__.
    run("function __G__TRACKBACK__(message) note('error: ' .. tostring(message)) end "
        "function deep() local c = cc.Node:create() "
        "  c:registerScriptHandler(function(e) if e == 'enter' then deep() end end) scene:addChild(c) end "
        "item = cc.MenuItemFont:create('press') item:registerScriptTapHandler(function() note('tapped') end) "
        "scene:addChild(cc.Menu:create(item))");
    pass();
    // Both taps and the failed nesting share one chunk and so one outermost script. If the nesting
    // depth stayed raised after the refusal, the second "tapped" would not appear.
    engine->getLuaStack()->executeString("tap() pcall(deep) tap()");
    EXPECT_EQ("tapped error: handlers nested too deep tapped", eval("return logged()"));
    // The stored function captured this fixture, which is destroyed after the test.
    g_tap = nullptr;
}

TEST_F(MenuBindingsTest, TapHandlersThatRemoveTheirItemOrTheirMenuRunClean)
{
    // One handler removes its own item and the other its whole menu, each while the tap that
    // called it is still being delivered. `otherMenu` is assigned after its handler is defined,
    // which works because a global is looked up when the handler runs.
    run("item = cc.MenuItemFont:create('gone') "
        "item:registerScriptTapHandler(function() note('item') item:removeFromParent() end) "
        "menu = cc.Menu:create(item) scene:addChild(menu) "
        "other = cc.MenuItemFont:create('menu') "
        "other:registerScriptTapHandler(function() note('menu') otherMenu:removeFromParent() end) "
        "otherMenu = cc.Menu:create(other) otherMenu:setPositionY(100) scene:addChild(otherMenu)");
    pass();
    pass();
    tap(kWidth / 2, kHeight / 2);
    pass();
    // The second menu was moved to y = 100, so this tap meets it and not the first.
    tap(kWidth / 2, 100);
    pass();
    pass();
    EXPECT_EQ("item menu", eval("return logged()"));
}

// The steps build on each other: the size set in one is still the default in the next, through the
// class or through any item.
TEST_F(MenuBindingsTest, FontDefaultsAreSetOnTheClassOrThroughAnItem)
{
    EXPECT_EQ("30", eval("cc.MenuItemFont:setFontSize(30) return cc.MenuItemFont:getFontSize()"));
    EXPECT_EQ("31", eval("local item = cc.MenuItemFont:create('x') item:setFontSize(31) "
                         "return cc.MenuItemFont:getFontSize()"));
    // Neither a call without a size nor one with a word changes the 31, and the first returns no
    // value.
    EXPECT_EQ("31 0", eval("local n = count(cc.MenuItemFont:setFontSize()) cc.MenuItemFont:setFontSize('big') "
                           "return cc.MenuItemFont:getFontSize() .. ' ' .. n"));
    // A new item takes the default in force when it is made.
    EXPECT_EQ("31", eval("return cc.MenuItemFont:create('y'):getFontSizeObj()"));
    EXPECT_EQ("Marker Felt", eval("return cc.MenuItemFont:getFontName()"));
}

TEST_F(MenuBindingsTest, LayoutsByCountsMatchTheEngineCall)
{
    // The fixed content size of 40 by 20 keeps the positions independent of how the font measures
    // its text.
    run("menu = cc.Menu:create() for i = 1, 3 do local item = cc.MenuItemFont:create('x') "
        "item:setContentSize(40, 20) menu:addChild(item) end "
        "function positions() local t = {} for _, child in ipairs(menu:getChildren()) do "
        "local x, y = child:getPosition() t[#t + 1] = string.format('%.2f,%.2f', x, y) end "
        "return table.concat(t, ' ') end");
    // Two columns cut the width into thirds, which puts the items a sixth of the width either side
    // of the middle: 640 / 6 = 106.67. The rows are 25 apart, the item height of 20 and a gap of
    // 5.
    EXPECT_EQ("-106.67,12.00 106.67,12.00 0.00,-13.00", eval("menu:alignItemsInColumns(2, 1) return positions()"));
    // Here the counts are items per column. The columns are 45 apart, the item width of 40 plus 5,
    // and the two items of the first column are 30 apart.
    EXPECT_EQ("-25.00,-435.00 -25.00,-465.00 20.00,-460.00", eval("menu:alignItemsInRows(2, 1) return positions()"));
    // Neither call moves anything: 1 + 1 has places for two of the three items, and the second
    // call gives no counts. The positions are those left by the step before.
    EXPECT_EQ("-25.00,-435.00 -25.00,-465.00 20.00,-460.00",
              eval("menu:alignItemsInRows(1, 1) menu:alignItemsInColumns() return positions()"));
    EXPECT_EQ("0.00,25.00 0.00,0.00 0.00,-25.00", eval("menu:alignItemsVertically() return positions()"));
}

} // namespace
} // namespace tesmo::test
