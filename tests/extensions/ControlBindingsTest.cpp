/*
 * Runs the Lua bindings of the control classes against a live scene and checks what a script sees.
 * Each test runs Lua chunks that build controls in globals, then sends events from the script or
 * touches through the view. Handlers write short entries to a Lua log, and the test compares the
 * joined log, or the text of an evaluated expression, with an exact string. Such a string
 * therefore fixes the number and order of the handler calls as well as their arguments. Where a
 * test depends on object lifetime, it runs a pass first so that the autorelease pool lets go of
 * the control.
 */
#include "platform/GLViewProtocol.h"
#include "scripting/ScriptedViewTest.h"

#include <string>

namespace tesmo::test
{

namespace
{

// Adds to the scripted view fixture a Lua prelude shared by these tests and a helper that sends a
// single finger's touches.
class ControlBindingsTest : public ScriptedViewTest
{
protected:
    // The prelude's functions are globals because later chunks call them. logged() joins the
    // entries with spaces and empties the log, so each call returns only what was noted since the
    // one before. The __G__TRACKBACK__ function notes its message too, so an error reported
    // through it shows up in the log and breaks the expected string. sized() gives a sprite a
    // known extent through its texture rect, with no image file.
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
        // Comes before the base class's TearDown, the reverse of SetUp, so it still has the
        // fixture's state to work on.
        liftTouches(kTouchId, kTouchId);
        ScriptedViewTest::TearDown();
    }

    // Takes the touch phase as a pointer to member, so one helper serves begin, move and end. The
    // coordinates are in the scene's space, the same numbers the scripts give to setPosition.
    void touch(void (GLViewProtocol::*phase)(int, const intptr_t[], const float[], const float[]), float x, float y)
    {
        const intptr_t id = kTouchId;
        // The view's handlers count y from the opposite edge, so it is flipped here; without this
        // a touch would hit only controls at mid-height.
        const float viewY = kHeight - y;
        (view->*phase)(1, &id, &x, &viewY);
    }

    // One id for all phases, so that a move or an end belongs to the touch that was begun.
    static constexpr intptr_t kTouchId = 43;
};

// The counts are exact: binding a new function to one of these classes, or dropping one, means
// changing its row here.
TEST_F(ControlBindingsTest, EachClassTableHoldsItsFunctionsAndControlsInheritTheHandlerRows)
{
    // pairs() visits only the table's own entries, so inherited functions are not counted. Names
    // starting with two underscores are left out as metamethods. The type test comes first, so
    // k:sub is called only for keys that hold functions, and those keys must be strings.
    run("function own(class) local n = 0 for k, v in pairs(class) do "
        "  if type(v) == 'function' and k:sub(1, 2) ~= '__' then n = n + 1 end end return n end");
    const std::pair<const char*, int> counts[] = {
        {"Control", 17 + 2},   {"ControlButton", 40},        {"ControlHuePicker", 13},     {"ControlColourPicker", 13},
        {"ControlSlider", 25}, {"ControlSaturationBrightnessPicker", 11}, {"ControlPotentiometer", 20},
        {"ControlStepper", 23}, {"ControlSwitch", 8},
    };
    for (const auto& [name, count] : counts)
        EXPECT_EQ(std::to_string(count), eval(std::string("return own(cc.") + name + ")")) << name;
    // The slider finds both handler functions by lookup, while rawget, which skips metatables,
    // gives nil. Together these show that the functions are inherited and not copied into the
    // slider's table.
    EXPECT_EQ("function function nil",
              eval("local s = cc.ControlSlider:new() return type(s.registerControlEventHandler) .. ' ' .. "
                   "type(s.unregisterControlEventHandler) .. ' ' .. tostring(rawget(cc.ControlSlider, "
                   "'registerControlEventHandler'))"));
    EXPECT_EQ("function function", eval("return type(cc.ControlColourPicker.getcolourPicker) .. ' ' .. "
                                        "type(cc.ControlColourPicker.setcolourPicker)"));
}

// A part that holds its own control through its user object would form a reference cycle. The rows
// try the link in both orders: the part holds the control before it is handed over, or it is
// handed over first and asked to hold the control afterwards.
TEST_F(ControlBindingsTest, PartsThatHoldTheirControlAreRefusedEitherWayRound)
{
    // Each row has a description, a script, the text the script must return and the refusal
    // message. In the slider row, "false true 0" reads: the sprite holding the slider was not
    // taken, the plain one was, and the later link gave 0. Rows that start with "nil" use a
    // control made by new(), which has no part yet, so a refused setter leaves the getter at nil.
    // In the button row, a state's label stays in use after removeFromParent, so it is still
    // refused the later link.
    const RefusedLinkCase cases[] = {
        {"a slider's thumb sprite holding the slider; another sprite is taken and may not hold it later",
         "local s = cc.ControlSlider:create(sized(200, 20), sized(200, 20), sized(20, 30)) "
         "local t = sized(20, 30) t:setUserObject(s) s:setThumbSprite(t) "
         "local first = tostring(s:getThumbSprite() == t) "
         "local u = sized(20, 30) s:setThumbSprite(u) local later = links(u, s) "
         "return first .. ' ' .. tostring(s:getThumbSprite() == u) .. ' ' .. later",
         "false true 0", "ControlSlider: a sprite that is or holds the slider is refused"},
        {"a stepper's label or sprite holding the stepper, through a setter or the initialiser",
         "local st = cc.ControlStepper:create(sized(50, 40), sized(50, 40)) "
         "local l = cc.Label:createWithSystemFont('-', 'Arial', 12) l:setUserObject(st) st:setMinusLabel(l) "
         "local first = tostring(st:getMinusLabel() == l) "
         "local m = cc.Label:createWithSystemFont('+', 'Arial', 12) st:setPlusLabel(m) "
         "local later = links(m, st) "
         "local fresh, p = cc.ControlStepper:new(), sized(50, 40) p:setUserObject(fresh) "
         "return first .. ' ' .. tostring(st:getPlusLabel() == m) .. ' ' .. later .. ' ' "
         ".. tostring(fresh:initWithMinusSpriteAndPlusSprite(p, sized(50, 40)))",
         "false true 0 false", "ControlStepper: a sprite or label that is or holds the stepper is refused"},
        {"a button's title holding the button, as its label or a state's; a state's label taken off it later",
         "local b = cc.ControlButton:create(sized(100, 40), cc.Scale9Sprite:create()) "
         "local t = cc.Node:create() t:setUserObject(b) b:setTitleLabel(t) b:setTitleLabelForState(t, 2) "
         "local first = tostring(b:getTitleLabel() == t) .. ' ' .. tostring(b:getTitleLabelForState(2) == t) "
         "local h = cc.Node:create() b:setTitleLabelForState(h, 2) h:removeFromParent() "
         "local later = links(h, b) local g = cc.Scale9Sprite:create() b:setBackgroundSpriteForState(g, 4) "
         "g:removeFromParent() "
         "return first .. ' ' .. tostring(b:getTitleLabelForState(2) == h) .. ' ' .. later .. ' ' .. links(g, b)",
         "false false true 0 0", "ControlButton: a label or sprite that is or holds the button is refused"},
        {"a potentiometer's progress timer holding it; another part is taken",
         "local p = cc.ControlPotentiometer:new() local t = cc.ProgressTimer:create(sized(10, 10)) "
         "t:setUserObject(p) p:setProgressTimer(t) local first = tostring(p:getProgressTimer()) "
         "local k = sized(10, 10) p:setThumbSprite(k) local later = links(k, p) "
         "return first .. ' ' .. tostring(p:getThumbSprite() == k) .. ' ' .. later",
         "nil true 0",
         "ControlPotentiometer: a sprite or progress timer that is or holds the potentiometer is refused"},
        {"a hue picker's sprite holding it; another is taken",
         "local h = cc.ControlHuePicker:new() local s = sized(10, 10) s:setUserObject(h) h:setBackground(s) "
         "local first = tostring(h:getBackground()) "
         "local k = sized(10, 10) h:setSlider(k) local later = links(k, h) "
         "return first .. ' ' .. tostring(h:getSlider() == k) .. ' ' .. later",
         "nil true 0", "ControlHuePicker: a sprite that is or holds the picker is refused"},
        {"a colour picker's hue picker holding it; another is taken",
         "local c, h = cc.ControlColourPicker:new(), cc.ControlHuePicker:new() h:setUserObject(c) "
         "c:setHuePicker(h) local first = tostring(c:getHuePicker()) "
         "local k = cc.ControlHuePicker:new() c:setHuePicker(k) local later = links(k, c) "
         "return first .. ' ' .. tostring(c:getHuePicker() == k) .. ' ' .. later",
         "nil true 0", "ControlColourPicker: a part that is or holds the picker is refused"},
        {"a switch's sprite holding the switch at its initialiser, or once taken off the switch",
         "local w, on = cc.ControlSwitch:new(), sized(40, 20) on:setUserObject(w) "
         "local first = tostring(w:initWithMaskSprite(sized(40, 20), on, sized(40, 20), sized(20, 20))) "
         "local o = sized(40, 20) "
         "local v = cc.ControlSwitch:create(sized(40, 20), o, sized(40, 20), sized(20, 20)) "
         "o:removeFromParent() local later = links(o, v) "
         "return first .. ' ' .. tolua.type(v) .. ' ' .. later",
         "false cc.ControlSwitch 0", "ControlSwitch: a part that is or holds the switch is refused"},
    };
    expectRefusedLinks(L, cases);
}

// Handlers are kept by event type, not by the mask they were registered with, so a mask of several
// bits can later be replaced or removed one bit at a time.
TEST_F(ControlBindingsTest, EachEventTypeHoldsItsOwnFunction)
{
    // The three functions note different letters, so the log tells which one ran. Only f adds the
    // sender's type, which is why its entries are longer.
    run("control = cc.Control:create() scene:addChild(control) "
        "function f(sender, mask) note('f' .. mask .. tolua.type(sender)) end "
        "function g(sender, mask) note('g' .. mask) end "
        "function h(sender, mask) note('h' .. mask) end");
    // setUp is a Lua fragment run on a cleared control; expected is the log after event 1 and then
    // event 32 are sent, and is empty when nothing is registered.
    struct Case
    {
        const char* name;
        const char* setUp;
        const char* expected;
    };
    // In the second row, f is registered for 1 and 32 and h then takes over 1, so the log reads
    // "h1 f32cc.Control". The row with 512 + 1024 + 1 shows that a mask is refused as a whole:
    // even its valid bit 1 registers nothing.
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
        {"a mask with bits above 8 registers nothing", "control:registerControlEventHandler(g, 512 + 1024 + 1)", ""},
        {"nil, a missing mask or an extra argument registers nothing",
         "control:registerControlEventHandler(nil, 1) control:registerControlEventHandler(g) "
         "control:registerControlEventHandler(g, 1, 2) control:registerControlEventHandler(g, 'x')",
         ""},
    };
    for (const Case& c : cases)
    {
        // The cases share one control, so handlers left by the previous case must go first. 511 is
        // the sum of bits 0 to 8, every type a handler can be registered for.
        run(std::string("control:unregisterControlEventHandler(511) log = {} ") + c.setUp);
        // Two separate sends, so that each handler gets a single bit as its mask and the entry for
        // 1 comes before the one for 32.
        run("control:sendActionsForControlEvents(1) control:sendActionsForControlEvents(32)");
        EXPECT_EQ(c.expected, eval("return logged()")) << c.name;
    }
}

// Both handlers match the mask 33, and it is sent in two rounds, one for each bit, so two handlers
// give four entries. Each handler receives the whole mask, not the bit it was registered for.
TEST_F(ControlBindingsTest, AMaskOfTwoBitsRunsEachHandlerTwice)
{
    run("control = cc.Control:create() scene:addChild(control) "
        "control:registerControlEventHandler(function(_, mask) note('down' .. mask) end, 1) "
        "control:registerControlEventHandler(function(_, mask) note('up' .. mask) end, 32) "
        "control:sendActionsForControlEvents(33)");
    EXPECT_EQ("down33 up33 down33 up33", eval("return logged()"));
}

// The slider is 200 wide and centred on x = 320, so it spans 220 to 420, and a touch at 270 gives
// (270 - 220) / 200 = 0.25. Begin and end each send event 256, even though the value is the same
// both times, hence two entries.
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
    // The slider is a local of the do block and the handler uses only its sender argument, so once
    // the block ends no Lua variable or upvalue refers to the slider and it can be collected.
    run("do local slider = cc.ControlSlider:create(sized(200, 20), sized(200, 20), sized(20, 30)) "
        "slider:setPosition(320, 480) scene:addChild(slider) "
        "slider:registerControlEventHandler(function(sender) sender:removeFromParent() note('removed') end, 256) end "
        "collectgarbage()");
    // Empties the autorelease pool, so that the removal in the handler takes away the scene's hold
    // during the touch itself.
    pass();
    touch(&GLViewProtocol::handleTouchesBegin, 300, 480);
    touch(&GLViewProtocol::handleTouchesMove, 330, 480);
    touch(&GLViewProtocol::handleTouchesEnd, 330, 480);
    pass();
    // The begin already sends event 256 and removes the slider; the move and the end that follow
    // must add no second entry and no error.
    EXPECT_EQ("removed", eval("return logged()"));
}

// Here the script calls the touch method directly, without the view's touch dispatch, so the
// binding itself has to keep the slider alive until the method returns.
TEST_F(ControlBindingsTest, BoundTouchPhasesHoldTheControlWhileItsHandlersRun)
{
    // The slider's end sends value changed, whose handler removes the slider, and then lays it out.
    run("slider = cc.ControlSlider:create(sized(200, 20), sized(200, 20), sized(20, 30)) "
        "slider:setPosition(320, 480) scene:addChild(slider) slider:setSelected(true) "
        "slider:registerControlEventHandler(function(sender) "
        "  if slider then slider:removeFromParent() slider = nil note('removed') end end, 256)");
    // The slider leaves the autorelease pool, and the scene alone holds it.
    pass();
    // No touch was begun, which is why the script set the slider selected beforehand. The handler
    // clears the global, so it notes the removal once however often the event comes.
    run("slider:onTouchEnded(cc.Touch:new(), nil)");
    pass();
    EXPECT_EQ("removed", eval("return logged()"));
}

// select('#', ...) counts the returned values, so 0 means that nothing came back, whereas a
// returned nil would count as 1.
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
    // 0.1 has no exact binary form, so a trip through float changes it to about 0.10000000149. The
    // stepper must print 0.1 unchanged, while the slider's value must differ from the double 0.1.
    EXPECT_EQ("0.1 true", eval("local stepper = cc.ControlStepper:create(sized(50, 40), sized(50, 40)) "
                               "stepper:setValue(0.1) local slider = cc.ControlSlider:create(sized(200, 20), "
                               "sized(200, 20), sized(20, 30)) slider:setValue(0.1) "
                               "return tostring(stepper:getValue()) .. ' ' .. tostring(slider:getValue() ~= 0.1)"));
    // A mix of sprites and strings matches no form; a point that does not convert makes no call.
    EXPECT_EQ("0", eval("return select('#', cc.ControlSlider:create(sized(1, 1), 'b.png', 'c.png'))"));
    EXPECT_EQ("0", eval("return select('#', cc.ControlPotentiometer:new():distanceBetweenPointAndPoint({x = 0, y = 0}, "
                        "3))"));
    // The same call with two proper points returns the 3-4-5 distance, which shows that the 0
    // above comes from the argument 3 and not from the method.
    EXPECT_EQ("5", eval("return tostring(cc.ControlPotentiometer:new():distanceBetweenPointAndPoint({x = 0, y = 0}, "
                        "{x = 3, y = 4}))"));
}

// h is registered for 1 after f took 1 and 32, so h replaces f for the press and f keeps the
// release. The button must already count as pushed when the press handler runs.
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
    // Adding 39 to the number of returned values gives 40 only if getTitleForState returns exactly
    // one value.
    EXPECT_EQ("40", eval("return tostring(select('#', button:getTitleForState(1)) + 39)"));
    run("button:setBackgroundSpriteFrameForState(nil, 2) button:setTitleLabelForState(nil, 2)");
    // Passing nil for state 2 must leave the button with two children, as many as the parts given
    // to create.
    EXPECT_EQ("2", eval("return tostring(#button:getChildren())"));
}

} // namespace
} // namespace tesmo::test
