#include "platform/GLViewProtocol.h"
#include "scripting/ScriptedViewTest.h"

#include <string>

namespace tesmo::test
{

namespace
{

class ControlBindingsTest : public ScriptedViewTest
{
protected:
    ControlBindingsTest()
        : ScriptedViewTest("tesmo-control-bindings",
                           "log = {} function note(entry) log[#log + 1] = tostring(entry) end "
                           "function logged() local text = table.concat(log, ' ') log = {} return text end "
                           "function __G__TRACKBACK__(message) note('error: ' .. tostring(message)) end "
                           "function sized(width, height) local s = cc.Sprite:create() "
                           "  s:setTextureRect({x = 0, y = 0, width = width, height = height}) return s end "
                           "scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene)")
    {
    }

    void SetUp() override
    {
        ScriptedViewTest::SetUp();
        // The prelude's scene is switched in by the second pass.
        pass();
    }

    void TearDown() override
    {
        liftTouches(kTouchId, kTouchId);
        ScriptedViewTest::TearDown();
    }

    void touch(void (GLViewProtocol::*phase)(int, const intptr_t[], const float[], const float[]), float x, float y)
    {
        const intptr_t id = kTouchId;
        const float viewY = kHeight - y;
        (view->*phase)(1, &id, &x, &viewY);
    }

    static constexpr intptr_t kTouchId = 43;
};

TEST_F(ControlBindingsTest, EachClassTableHoldsItsFunctionsAndControlsInheritTheHandlerRows)
{
    run("function own(class) local n = 0 for k, v in pairs(class) do "
        "  if type(v) == 'function' and k:sub(1, 2) ~= '__' then n = n + 1 end end return n end");
    const std::pair<const char*, int> counts[] = {
        {"Control", 17 + 2},   {"ControlButton", 40},        {"ControlHuePicker", 13},     {"ControlColourPicker", 13},
        {"ControlSlider", 25}, {"ControlSaturationBrightnessPicker", 11}, {"ControlPotentiometer", 20},
        {"ControlStepper", 23}, {"ControlSwitch", 8},
    };
    for (const auto& [name, count] : counts)
        EXPECT_EQ(std::to_string(count), eval(std::string("return own(cc.") + name + ")")) << name;
    EXPECT_EQ("function function nil",
              eval("local s = cc.ControlSlider:new() return type(s.registerControlEventHandler) .. ' ' .. "
                   "type(s.unregisterControlEventHandler) .. ' ' .. tostring(rawget(cc.ControlSlider, "
                   "'registerControlEventHandler'))"));
    EXPECT_EQ("function function", eval("return type(cc.ControlColourPicker.getcolourPicker) .. ' ' .. "
                                        "type(cc.ControlColourPicker.setcolourPicker)"));
}

TEST_F(ControlBindingsTest, EachEventTypeHoldsItsOwnFunction)
{
    run("control = cc.Control:create() scene:addChild(control) "
        "function f(sender, mask) note('f' .. mask .. tolua.type(sender)) end "
        "function g(sender, mask) note('g' .. mask) end "
        "function h(sender, mask) note('h' .. mask) end");
    struct Case
    {
        const char* name;
        const char* setUp;
        const char* expected;
    };
    const Case cases[] = {
        {"one function for two bits", "control:registerControlEventHandler(f, 1 + 32)", "f1cc.Control f32cc.Control"},
        {"replacing one type keeps the other",
         "control:registerControlEventHandler(f, 1 + 32) control:registerControlEventHandler(h, 1)",
         "h1 f32cc.Control"},
        {"removing one type keeps the other",
         "control:registerControlEventHandler(f, 1 + 32) control:unregisterControlEventHandler(1)", "f32cc.Control"},
        {"unregistering a mask removes every type of it",
         "control:registerControlEventHandler(f, 1) control:registerControlEventHandler(g, 32) "
         "control:unregisterControlEventHandler(1 + 32)",
         ""},
        {"and a shared function goes from both",
         "control:registerControlEventHandler(f, 1 + 32) control:unregisterControlEventHandler(1 + 32)", ""},
        {"bits above 8 are ignored", "control:registerControlEventHandler(g, 512 + 1024)", ""},
        {"nil, a missing mask or an extra argument registers nothing",
         "control:registerControlEventHandler(nil, 1) control:registerControlEventHandler(g) "
         "control:registerControlEventHandler(g, 1, 2) control:registerControlEventHandler(g, 'x')",
         ""},
    };
    for (const Case& c : cases)
    {
        run(std::string("control:unregisterControlEventHandler(511) log = {} ") + c.setUp);
        run("control:sendActionsForControlEvents(1) control:sendActionsForControlEvents(32)");
        EXPECT_EQ(c.expected, eval("return logged()")) << c.name;
    }
}

TEST_F(ControlBindingsTest, AMaskOfTwoBitsRunsEachHandlerTwice)
{
    run("control = cc.Control:create() scene:addChild(control) "
        "control:registerControlEventHandler(function(_, mask) note('down' .. mask) end, 1) "
        "control:registerControlEventHandler(function(_, mask) note('up' .. mask) end, 32) "
        "control:sendActionsForControlEvents(33)");
    EXPECT_EQ("down33 up33 down33 up33", eval("return logged()"));
}

TEST_F(ControlBindingsTest, ASliderDragReachesItsHandlerTypedByItsClass)
{
    run("slider = cc.ControlSlider:create(sized(200, 20), sized(200, 20), sized(20, 30)) "
        "slider:setPosition(320, 480) scene:addChild(slider) "
        "slider:registerControlEventHandler(function(sender, mask) "
        "  note(tolua.type(sender) .. ' ' .. mask .. ' ' .. string.format('%.2f', sender:getValue())) end, 256)");
    touch(&GLViewProtocol::handleTouchesBegin, 270, 480);
    touch(&GLViewProtocol::handleTouchesEnd, 270, 480);
    EXPECT_EQ("cc.ControlSlider 256 0.25 cc.ControlSlider 256 0.25", eval("return logged()"));
}

TEST_F(ControlBindingsTest, AHandlerThatRemovesItsControlRunsClean)
{
    run("do local slider = cc.ControlSlider:create(sized(200, 20), sized(200, 20), sized(20, 30)) "
        "slider:setPosition(320, 480) scene:addChild(slider) "
        "slider:registerControlEventHandler(function(sender) sender:removeFromParent() note('removed') end, 256) end "
        "collectgarbage()");
    pass();
    touch(&GLViewProtocol::handleTouchesBegin, 300, 480);
    touch(&GLViewProtocol::handleTouchesMove, 330, 480);
    touch(&GLViewProtocol::handleTouchesEnd, 330, 480);
    pass();
    EXPECT_EQ("removed", eval("return logged()"));
}

TEST_F(ControlBindingsTest, BoundTouchPhasesHoldTheControlWhileItsHandlersRun)
{
    // The slider's end sends value changed, whose handler removes the slider, and then lays it out.
    run("slider = cc.ControlSlider:create(sized(200, 20), sized(200, 20), sized(20, 30)) "
        "slider:setPosition(320, 480) scene:addChild(slider) slider:setSelected(true) "
        "slider:registerControlEventHandler(function(sender) "
        "  if slider then slider:removeFromParent() slider = nil note('removed') end end, 256)");
    // The slider leaves the autorelease pool, and the scene alone holds it.
    pass();
    run("slider:onTouchEnded(cc.Touch:new(), nil)");
    pass();
    EXPECT_EQ("removed", eval("return logged()"));
}

TEST_F(ControlBindingsTest, NilTouchesAndTargetsMakeNoCall)
{
    EXPECT_EQ("0 0 0 0 0", eval("local c = cc.Control:create() local s = cc.ControlSlider:new() "
                                "return select('#', c:isTouchInside(nil)) .. ' ' .. select('#', c:getTouchLocation(nil)) "
                                ".. ' ' .. select('#', s:locationFromTouch(nil)) .. ' ' .. "
                                "select('#', c:onTouchBegan(nil, nil)) .. ' ' .. "
                                "select('#', cc.ControlHuePicker:create(nil, {x = 0, y = 0}))"));
}

TEST_F(ControlBindingsTest, TheStepperKeepsDoublesAndTheSliderNarrowsToFloat)
{
    EXPECT_EQ("0.1 true", eval("local stepper = cc.ControlStepper:create(sized(50, 40), sized(50, 40)) "
                               "stepper:setValue(0.1) local slider = cc.ControlSlider:create(sized(200, 20), "
                               "sized(200, 20), sized(20, 30)) slider:setValue(0.1) "
                               "return tostring(stepper:getValue()) .. ' ' .. tostring(slider:getValue() ~= 0.1)"));
    // A mix of sprites and strings matches no form; a point that does not convert makes no call.
    EXPECT_EQ("0", eval("return select('#', cc.ControlSlider:create(sized(1, 1), 'b.png', 'c.png'))"));
    EXPECT_EQ("0", eval("return select('#', cc.ControlPotentiometer:new():distanceBetweenPointAndPoint({x = 0, y = 0}, "
                        "3))"));
    EXPECT_EQ("5", eval("return tostring(cc.ControlPotentiometer:new():distanceBetweenPointAndPoint({x = 0, y = 0}, "
                        "{x = 3, y = 4}))"));
}

TEST_F(ControlBindingsTest, ATapReachesTheButtonsHandlersTypedByItsClass)
{
    run("button = cc.ControlButton:create(sized(100, 40), cc.Scale9Sprite:create()) button:setPosition(320, 480) "
        "scene:addChild(button) "
        "function f(sender, mask) note('f' .. mask .. ' ' .. tolua.type(sender)) end "
        "function h(sender, mask) note('h' .. mask .. ' ' .. tostring(sender:isPushed())) end "
        "button:registerControlEventHandler(f, 1 + 32) button:registerControlEventHandler(h, 1)");
    touch(&GLViewProtocol::handleTouchesBegin, 320, 480);
    touch(&GLViewProtocol::handleTouchesEnd, 320, 480);
    EXPECT_EQ("h1 true f32 cc.ControlButton", eval("return logged()"));
    EXPECT_EQ("40", eval("return tostring(select('#', button:getTitleForState(1)) + 39)"));
    run("button:setBackgroundSpriteFrameForState(nil, 2) button:setTitleLabelForState(nil, 2)");
    EXPECT_EQ("2", eval("return tostring(#button:getChildren())"));
}

} // namespace
} // namespace tesmo::test
