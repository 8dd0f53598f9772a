// Lua functions that the engine calls back: node life-cycle events, scheduled functions, layer
// switches and event listeners made from scripts, driven through real frames and a view.

#include "scripting/ScriptTouchFixtures.h"

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerTouchOneByOne.h"
#include "platform/GLViewProtocol.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tesmo::test
{
namespace
{

// Runs short Lua chunks against the engine's bindings, sets off the callbacks they register and
// compares what those noted with strings worked out by hand. Within a test, the chunks share state
// through Lua globals: handlers append words with note(), and logged() gives them back joined by
// spaces. Names a later chunk needs must therefore be globals, as a chunk's locals end with it.
// Scene changes, scheduled functions and drawing happen only while frames() turns the director's
// loop, and endFrame() gives up pooled references without running a frame. The parameterised
// fixture further down reuses all this on a thread with a small stack.
class ScriptHandlerBindingsTest : public LoggingBindingTest
{
protected:
    // Runs whole director frames one after another on the calling thread, so the callbacks due in
    // them have finished when it returns. A count of zero runs none.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            director->mainLoop();
    }
};

TEST_F(ScriptHandlerBindingsTest, RunningSceneIsTheScriptsHandleAndNodesHearTheirLifeCycle)
{
    // The child gets its handler before the scene runs, so its first events are heard too. Both
    // names are globals because later chunks compare the scene and remove the child.
    run("scene = cc.Scene:create() child = cc.Node:create() scene:addChild(child) "
        "child:registerScriptHandler(function(event) note(event) end) "
        "cc.Director:getInstance():runWithScene(scene)");
    // The scene given to runWithScene is brought on by the frame loop, so the checks below need
    // frames first.
    frames(2);
    // rawequal ignores any __eq metamethod, so it holds only if the getter hands back the very Lua
    // object the script created, not a second wrapper around the same scene.
    EXPECT_EQ("true cc.Scene",
              eval("local running = cc.Director:getInstance():getRunningScene() "
                   "return tostring(rawequal(running, scene)) .. ' ' .. tolua.type(running)"));
    // The first two words of the log come from the scene starting. This removal has to add the
    // last three at once, since no frame runs before the log is read.
    run("child:removeFromParent()");
    EXPECT_EQ("enter enterTransitionFinish exitTransitionStart exit cleanup", eval("return logged()"));
}

TEST_F(ScriptHandlerBindingsTest, UnregisteredOrReplacedNodeHandlersAreNotCalled)
{
    // Node a registers twice, so only the second function may speak, with the prefix "a". Node b
    // registers and unregisters before the scene runs. A stray call would show up as "first" or
    // "b" in the log.
    run("scene = cc.Scene:create() a, b = cc.Node:create(), cc.Node:create() scene:addChild(a) "
        "scene:addChild(b) "
        "a:registerScriptHandler(function(e) note('first ' .. e) end) "
        "a:registerScriptHandler(function(e) note('a ' .. e) end) "
        "b:registerScriptHandler(function(e) note('b ' .. e) end) b:unregisterScriptHandler() "
        "cc.Director:getInstance():runWithScene(scene)");
    frames(2);
    // Two events with one prefix: the entering events reach the replacement handler once each, and
    // neither the replaced nor the unregistered function adds a word.
    EXPECT_EQ("a enter a enterTransitionFinish", eval("return logged()"));
}

TEST_F(ScriptHandlerBindingsTest, HandlersThatFreeTheirNodeOrItsParentLeaveTheTreeSound)
{
    // Each case builds below a fresh `stage`, gives the frame's pool its references back, then
    // triggers: the node or parent a handler removes has no holder left but the tree. `family`
    // hangs `p` below a holder, with two children (protected ones for a protected kind) whose
    // handlers remove `p` at the event; `joining` puts a container `box` on the stage and holds a
    // `kid` whose handler removes the container at the event.
    run("director = cc.Director:getInstance() director:runWithScene(cc.Scene:create()) "
        "function once(event, act) return function(e) "
        "  if e == event and not done then done = true act() note('removed') end end end "
        "function leave(node) return function() node:removeFromParent() end end "
        "function family(holder, event, kind) p = (kind or cc.Node):create() holder:addChild(p) first = nil "
        "  for i = 1, 2 do local c = cc.Node:create() first = first or c "
        "    if kind then p:addProtectedChild(c) else p:addChild(c) end "
        "    c:registerScriptHandler(once(event, leave(p))) end end "
        "function joining(container, child, event) box = container stage:addChild(box) kid = child kid:retain() "
        "  kid:registerScriptHandler(once(event, leave(box))) end "
        "function joined(container, child, add) joining(container, child, 'exit') box[add or 'addChild'](box, kid) "
        "  kid:release() end "
        "function richText(parent, victim) box = ccui.RichText:create() parent:addChild(box) "
        "  parent:addChild(cc.Node:create()) "
        "  local custom = cc.Node:create() custom:registerScriptHandler(once('exit', leave(victim or box))) "
        "  box:pushBackElement(ccui.RichElementCustomNode:create(1, {r = 255, g = 255, b = 255}, 255, custom)) end");
    // The scene has to be running before the cases start, since nodes added to a stage below it
    // then enter at once, which the enter cases depend on.
    frames(2);
    // One scenario in two Lua chunks. They run separately so that the frame's pool can be emptied
    // between them, which means a local of the setup is out of reach in the trigger; shared nodes
    // such as box, kid, p, holder and first are globals.
    struct Case
    {
        // Printed when the comparison fails, as the loop would otherwise not tell which case it
        // was in.
        const char* name;
        std::string setup;
        // Empty where the frames run after it are what set the handler off, as with the scheduled
        // updates.
        std::string trigger;
        const char* expected; // the log, then how many children the stage keeps
    };
    // The holder starts outside the tree, so without the retain it would be gone once the pool is
    // emptied, before the trigger can add it to the stage.
    const std::string entering = "holder = cc.Node:create() holder:retain() ";
    // Here the stage itself keeps the holder alive, so no retain is needed and dropping it from
    // the stage leaves it without an owner.
    const std::string leaving = "holder = cc.Node:create() stage:addChild(holder) ";
    // Adding the holder makes the whole branch below it enter while the handler removes p from
    // that branch. The release then leaves the holder to the stage alone, which is why these cases
    // still count one child.
    const std::string enterHolder = "stage:addChild(holder) holder:release()";
    // Takes the whole branch off the stage, so the exit and cleanup events run through it while a
    // handler removes p. The stage ends up with no child.
    const std::string dropHolder = "holder:removeFromParent()";
    // The release comes after the add because joining() retained the kid to carry it across the
    // emptied pool. By then the handler may have removed the box, so the kid's own reference is
    // what keeps it valid for this line.
    const std::string addKid = "box:addChild(kid) kid:release()";
    // Lua source spliced into the batch constructors below. The batches are there for their child
    // handling, so a texture object with no image loaded into it is enough.
    const std::string emptyTexture = "cc.Texture2D:new()";
    // A sprite held by nothing but the script's reference once the frame's pool is given back,
    // whose enter handler gives that up and removes it from the batch it is added to.
    const auto batchedKid = [](const std::string& texture, const std::string& removal)
    {
        // The box stays on the stage, since only the kid is removed, so these cases expect one
        // child left. The removal text varies because a batch takes a tag or a name as the third
        // argument of addChild, and the handler looks the kid up by the same one.
        return "box = cc.SpriteBatchNode:createWithTexture(" + texture + ") stage:addChild(box) "
               "kid = cc.Sprite:create() kid:retain() kid:registerScriptHandler(function(e) "
               "  if e == 'enter' then kid:release() " + removal + " note('removed') end end)";
    };
    // The first frame formats the text, which puts the custom node into the tree. The second
    // element then makes the text format again during the frames that follow, and that takes the
    // custom node out and fires its exit handler in the middle of drawing.
    const std::string reformat = "director:mainLoop() box:pushBackElement(ccui.RichElementCustomNode:create(2, "
                                 "{r = 255, g = 255, b = 255}, 255, cc.Node:create()))";
    // The count that ends each expected text tells what survived. It is 0 where the handler or the
    // trigger took the stage's only child, and 1 where a holder, a batch or a sibling stays. Some
    // triggers note more in between: with two items in a list and the kid inserted at index 2, the
    // handler removes item 0 twice, so the kid ends at index 0 of 1 item on a stage with 1 child,
    // giving "removed 0 1 1".
    const Case cases[] = {
        {"an update removing its node",
         "local b = cc.Node:create() stage:addChild(b) "
         "b:scheduleUpdateWithPriorityLua(function() b:removeFromParent() note('removed') end, 0)",
         "", "removed 0"},
        {"an update removing its node, which has a component",
         "local b = cc.Node:create() stage:addChild(b) b:addComponent(cc.Component:create()) "
         "b:scheduleUpdateWithPriorityLua(function() b:removeFromParent() note('removed') end, 0)",
         "", "removed 0"},
        {"an update removing its node's parent",
         "local p = cc.Node:create() stage:addChild(p) local b = cc.Node:create() p:addChild(b) "
         "b:scheduleUpdateWithPriorityLua(function() p:removeFromParent() note('removed') end, 0)",
         "", "removed 0"},
        {"an exit handler removing the parent that removes all its children", "family(stage, 'exit')",
         "p:removeAllChildren()", "removed 0"},
        {"an exit handler removing its own node while the parent removes all its children",
         "p = cc.Node:create() stage:addChild(p) local a, b = cc.Node:create(), cc.Node:create() "
         "last = cc.Node:create() last:retain() p:addChild(a) p:addChild(b) p:addChild(last) "
         "b:registerScriptHandler(once('exit', leave(b)))",
         "p:removeAllChildren() note(tostring(last:getParent())) last:release()", "removed nil 1"},
        {"an enter handler removing the node it joins", "joining(cc.Node:create(), cc.Node:create(), 'enter')",
         addKid, "removed 0"},
        {"an enter handler releasing and removing the node being added",
         "c = cc.Node:create() c:retain() c:registerScriptHandler(function(e) "
         "  if e == 'enter' then c:release() c:removeFromParent() note('removed') end end)",
         "stage:addChild(c)", "removed 0"},
        {"an enter handler removing its entering parent", entering + "family(holder, 'enter')", enterHolder,
         "removed 1"},
        {"an enter-finished handler removing its parent", entering + "family(holder, 'enterTransitionFinish')",
         enterHolder, "removed 1"},
        {"an exit-started handler removing its leaving parent", leaving + "family(holder, 'exitTransitionStart')",
         dropHolder, "removed 0"},
        {"an exit handler removing its leaving parent", leaving + "family(holder, 'exit')", dropHolder,
         "removed 0"},
        {"a cleanup handler removing its parent", leaving + "family(holder, 'cleanup')", dropHolder, "removed 0"},
        {"an enter handler removing the protected child it is below",
         entering + "local p = cc.ProtectedNode:create() holder:addChild(p) local q = cc.ProtectedNode:create() "
                    "p:addProtectedChild(q) local c = cc.Node:create() q:addChild(c) "
                    "c:registerScriptHandler(once('enter', function() p:removeProtectedChild(q) end))",
         enterHolder, "removed 1"},
        {"a protected child's exit handler removing the parent that removes all its protected children",
         "family(stage, 'exit', cc.ProtectedNode)", "p:removeAllProtectedChildren()", "removed 0"},
        {"an exit handler removing its own protected node while the parent removes them all",
         "p = cc.ProtectedNode:create() stage:addChild(p) local a, b = cc.Node:create(), cc.Node:create() "
         "last = cc.Node:create() last:retain() p:addProtectedChild(a) p:addProtectedChild(b) "
         "p:addProtectedChild(last) b:registerScriptHandler(once('exit', function() p:removeProtectedChild(b) end))",
         "p:removeAllProtectedChildren() note(tostring(last:getParent())) last:release()", "removed nil 1"},
        {"a protected child's exit handler removing the parent that removes it",
         "family(stage, 'exit', cc.ProtectedNode)", "p:removeProtectedChild(first)", "removed 0"},
        {"an enter handler removing the layout it joins",
         "joining(ccui.Layout:create(), cc.Node:create(), 'enter')", addKid, "removed 0"},
        {"an exit handler removing the layout it leaves", "joined(ccui.Layout:create(), cc.Node:create())",
         "box:removeChild(kid)", "removed 0"},
        {"an exit handler removing the layout that removes all", "joined(ccui.Layout:create(), cc.Node:create())",
         "box:removeAllChildren()", "removed 0"},
        {"an enter handler removing the list it joins",
         "joining(ccui.ListView:create(), ccui.Widget:create(), 'enter')", addKid, "removed 0"},
        {"an enter handler removing the list it joins as a pushed item",
         "joining(ccui.ListView:create(), ccui.Widget:create(), 'enter')",
         "box:pushBackCustomItem(kid) kid:release()", "removed 0"},
        {"an enter handler removing the list it joins as an inserted item",
         "joining(ccui.ListView:create(), ccui.Widget:create(), 'enter')",
         "box:insertCustomItem(kid, 0) kid:release()", "removed 0"},
        {"an enter handler removing the items before the index its item is inserted at",
         "joining(ccui.ListView:create(), ccui.Widget:create(), 'enter') "
         "for i = 1, 2 do box:pushBackCustomItem(ccui.Widget:create()) end "
         "kid:registerScriptHandler(once('enter', function() box:removeItem(0) box:removeItem(0) end))",
         "box:insertCustomItem(kid, 2) kid:release() note(box:getIndex(kid) .. ' ' .. #box:getItems())",
         "removed 0 1 1"},
        {"an exit handler removing the list whose item it is",
         "joined(ccui.ListView:create(), ccui.Widget:create())", "box:removeItem(0)", "removed 0"},
        {"an enter handler removing the page view it joins as a page",
         "joining(ccui.PageView:create(), ccui.Layout:create(), 'enter')", "box:addPage(kid) kid:release()",
         "removed 0"},
        {"an enter handler removing the page view it joins as an inserted page",
         "joining(ccui.PageView:create(), ccui.Layout:create(), 'enter') box:addPage(ccui.Layout:create())",
         "box:insertPage(kid, 0) kid:release()", "removed 0"},
        {"an exit handler removing the page view whose page it is",
         "joined(ccui.PageView:create(), ccui.Layout:create(), 'addPage')", "box:removePage(kid)", "removed 0"},
        {"an exit handler removing the page view that removes all pages",
         "joined(ccui.PageView:create(), ccui.Layout:create(), 'addPage')", "box:removeAllPages()", "removed 0"},
        {"an exit handler removing the list that removes all",
         "joined(ccui.ListView:create(), ccui.Widget:create())", "box:removeAllChildren()", "removed 0"},
        {"a custom node's exit handler removing the rich text that formats it again while it is drawn",
         "richText(stage)", reformat, "removed 1"},
        {"a custom node's exit handler removing the rich text's parent while it is drawn",
         "local p = cc.Node:create() stage:addChild(p) richText(p, p)", reformat, "removed 0"},
        {"the same below a clipping node", "local c = cc.ClippingNode:create() stage:addChild(c) richText(c)",
         reformat, "removed 1"},
        {"the same below a grid node", "local g = cc.NodeGrid:create() stage:addChild(g) richText(g)", reformat,
         "removed 1"},
        {"an enter handler removing the sprite batch it joins",
         "joining(cc.SpriteBatchNode:createWithTexture(" + emptyTexture + "), cc.Sprite:create(), 'enter')",
         addKid, "removed 0"},
        {"an enter handler releasing and removing by tag the sprite it adds to a batch",
         batchedKid(emptyTexture, "box:removeChildByTag(7)"), "box:addChild(kid, 0, 7)", "removed 1"},
        {"an enter handler releasing and removing by name the sprite it adds to a batch",
         batchedKid(emptyTexture, "box:removeChildByName('kid')"), "box:addChild(kid, 0, 'kid')", "removed 1"},
        {"an exit handler removing the sprite batch that removes all",
         "joined(cc.SpriteBatchNode:createWithTexture(" + emptyTexture + "), cc.Sprite:create())",
         "box:removeAllChildren()", "removed 0"},
        {"an enter handler removing the particle batch it joins",
         "joining(cc.ParticleBatchNode:createWithTexture(" + emptyTexture +
             "), cc.ParticleSystemQuad:createWithTotalParticles(4), 'enter')",
         addKid, "removed 0"},
    };
    // The cases share one Lua state and one running scene, so whatever a case leaves behind must
    // be reset here or it would change the next result.
    for (const Case& c : cases)
    {
        // done has to be cleared because once() acts only the first time. It sets the flag before
        // acting, so events that the removal itself causes, such as those of a sibling, do not act
        // again.
        run("log = {} done = false stage = cc.Node:create() director:getRunningScene():addChild(stage)");
        run(c.setup);
        // Must come between the two chunks: a reference still in the pool would keep the removed
        // node alive, and the case would pass without testing anything.
        endFrame();
        run(c.trigger);
        // Runs the updates and the drawing that some cases wait for. For the others, it lets the
        // tree be walked again after the removal.
        frames(2);
        // A handler that never ran leaves out "removed", so a case cannot pass merely because the
        // tree survived.
        EXPECT_EQ(c.expected, eval("return logged() .. ' ' .. stage:getChildrenCount()")) << c.name;
        // Clears away what a case left on its stage, so later frames do not visit it.
        run("stage:removeFromParent()");
    }
}

TEST_F(ScriptHandlerBindingsTest, ScheduledFunctionsRunAtTheirIntervalUntilUnscheduled)
{
    // An interval of 0 asks for a call every frame. The function keeps the last time step in
    // elapsed, and the returned entry is needed to unschedule it.
    run("scheduler = cc.Director:getInstance():getScheduler() ticks = 0 "
        "entry = scheduler:scheduleScriptFunc(function(dt) ticks = ticks + 1 elapsed = dt end, 0, false) "
        "cc.Director:getInstance():runWithScene(cc.Scene:create())");
    frames(4);
    // Kept as text so that the count after unscheduling can be compared with exactly this value.
    const std::string ticks = eval("return ticks");
    // Four frames may give two or three calls: starting up costs a frame or two, and the test does
    // not pin down which.
    EXPECT_TRUE(ticks == "2" || ticks == "3") << ticks;
    // A sixtieth of a second is 0.01667, which three decimals round to 0.017.
    EXPECT_EQ("0.017", eval("return string.format('%.3f', elapsed)"));
    run("scheduler:unscheduleScriptEntry(entry)");
    frames(3);
    // Three more frames without a change show that the entry is really gone, not just delayed.
    EXPECT_EQ(ticks, eval("return ticks"));
    // The third argument is missing here. Counting results with select tells a call that returns
    // nothing from one that returns nil, which would count as 1.
    EXPECT_EQ("0", eval("return select('#', scheduler:scheduleScriptFunc(function() end, 0))"));
}

TEST_F(ScriptHandlerBindingsTest, NodeUpdateRunsEveryFrameWhileScheduled)
{
    // The update is attached to the scene before it runs, and ticks is a global so that later
    // chunks can read and overwrite it.
    run("scene = cc.Scene:create() ticks = 0 scene:scheduleUpdateWithPriorityLua(function() ticks = ticks + "
        "1 end, 0) "
        "cc.Director:getInstance():runWithScene(scene)");
    frames(3);
    const std::string afterThree = eval("return ticks");
    // Only that it ran at all matters here; the exact number depends on how many frames pass
    // before the first call.
    EXPECT_NE("0", afterThree);
    // The two frames after this would raise the count if the update were still scheduled.
    run("scene:unscheduleUpdate()");
    frames(2);
    EXPECT_EQ(afterThree, eval("return ticks"));
    // A priority that is no number schedules nothing.
    run("scene:scheduleUpdateWithPriorityLua(function() ticks = -100 end, 'high')");
    // Had the call been accepted with some default priority, a frame would have set ticks to -100,
    // a value that counting upwards cannot reach.
    frames(2);
    EXPECT_EQ(afterThree, eval("return ticks"));
}

TEST_F(ScriptHandlerBindingsTest, AFrameAskedForInsideAFrameDoesNothing)
{
    // Each scheduled call asks for two more frames from inside the running one. If those ran, they
    // would call the scheduled function again and nest without end.
    run("director = cc.Director:getInstance() director:runWithScene(cc.Scene:create()) calls = 0 "
        "director:getScheduler():scheduleScriptFunc(function() calls = calls + 1 director:mainLoop() "
        "director:drawScene() end, 0, false)");
    frames(1);
    // Frames that the frame driver runs, as much as those a script runs.
    const unsigned int before = director->getTotalFrames();
    // Three frames carry the nested requests along, yet the total may grow by three only.
    frames(3);
    EXPECT_EQ(before + 3, director->getTotalFrames());
    // The same call made outside a frame has to work, which shows that the refusal depends on a
    // frame being in progress and not on the caller being a script.
    run("director:mainLoop()");
    EXPECT_EQ(before + 4, director->getTotalFrames());
    // Without this, the frame counts above would also hold if the function had never been called
    // and nothing had been nested.
    EXPECT_NE("0", eval("return calls"));
}

TEST_F(ScriptHandlerBindingsTest, TouchListenerFromAScriptClaimsATouchThroughTheView)
{
    ScriptTouchGate gate;
    // The number after each function selects the touch phase it hears: 40 the begin, 41 the move
    // and 42 the end. The begin function returns true to claim the touch, which the later phases
    // depend on.
    run("listener = cc.EventListenerTouchOneByOne:create() "
        "listener:registerScriptHandler(function(touch, event) "
        "  note('began ' .. tolua.type(touch) .. ' ' .. tolua.type(event)) return true end, 40) "
        "listener:registerScriptHandler(function(touch, event) "
        "  note('moved ' .. tolua.type(touch) .. ' ' .. tolua.type(event)) end, 41) "
        "listener:registerScriptHandler(function(touch, event) "
        "  note('ended ' .. touch:getLocationInView().x .. ' ' .. tolua.type(event)) end, 42) "
        "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)");
    // The touches enter through the view's own handlers instead of being dispatched directly, so
    // the path from the view to the listener is covered as well.
    gate.touch(&GLViewProtocol::handleTouchesBegin, 10, 20);
    gate.touch(&GLViewProtocol::handleTouchesMove, 15, 20);
    gate.touch(&GLViewProtocol::handleTouchesEnd, 30, 20);
    // The 30 is the x handed to the view for the end phase, so the script sees the touch's latest
    // position and not the 10 it began at. The type names show that both arguments arrive as their
    // own classes.
    EXPECT_EQ("began cc.Touch cc.EventTouch moved cc.Touch cc.EventTouch ended 30 cc.EventTouch",
              eval("return logged()"));
}

TEST_F(ScriptHandlerBindingsTest, AnUnclaimedTouchGetsNoLaterPhasesAndCloneKeepsTheFunctions)
{
    ScriptTouchGate gate;
    // The begin function returns the global claim, so the chunks below can change its answer
    // without registering again. Only the copy is added to the dispatcher, so each word in the log
    // comes through the cloned functions.
    run("source = cc.EventListenerTouchOneByOne:create() source:setSwallowTouches(true) "
        "source:registerScriptHandler(function() note('began') return claim end, 40) "
        "source:registerScriptHandler(function() note('ended') end, 42) "
        "source:registerScriptHandler(function() note('nope') end, 52) "
        "copy = source:clone() "
        "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(copy, 1)");
    // The swallow switch was set on the source before cloning, so reading true from the copy shows
    // that the setting is carried over with the functions.
    EXPECT_EQ("cc.EventListenerTouchOneByOne true",
              eval("return tolua.type(copy) .. ' ' .. tostring(copy:isSwallowTouches())"));
    // Drops the script's name for the source, so the copy has to manage with its own hold on the
    // functions. The claim becomes false for the first touch.
    run("source = nil claim = false");
    endFrame();
    gate.touch(&GLViewProtocol::handleTouchesBegin, 1, 1);
    gate.touch(&GLViewProtocol::handleTouchesEnd, 1, 1);
    // A number instead of true: the begin function's answer of 1 has to count as a claim too.
    run("claim = 1");
    gate.touch(&GLViewProtocol::handleTouchesBegin, 1, 1);
    gate.touch(&GLViewProtocol::handleTouchesEnd, 1, 1);
    // The unclaimed touch gives one "began" with no end, the claimed one gives "began ended". The
    // function under 52 stays silent, as no touch here is cancelled.
    EXPECT_EQ("began began ended", eval("return logged()"));
}

TEST_F(ScriptHandlerBindingsTest, CustomAndKeyboardListenersForwardTheirEvents)
{
    // Each listener is offered one event it wants and one it must ignore: "ping" against "pong",
    // and for the keyboard function under 39 the event made with false against the one made with
    // true.
    run("custom = cc.EventListenerCustom:create('ping', function(event) note(event:getEventName()) end) "
        "keys = cc.EventListenerKeyboard:create() "
        "keys:registerScriptHandler(function(code, event) note('key ' .. code .. ' ' .. tolua.type(event)) "
        "end, 39) "
        "dispatcher = cc.Director:getInstance():getEventDispatcher() "
        "dispatcher:addEventListenerWithFixedPriority(custom, 1) "
        "dispatcher:addEventListenerWithFixedPriority(keys, 1) "
        "dispatcher:dispatchEvent(cc.EventCustom:new('ping')) "
        "dispatcher:dispatchEvent(cc.EventCustom:new('pong')) "
        "dispatcher:dispatchEvent(cc.EventKeyboard:new(7, true)) "
        "dispatcher:dispatchEvent(cc.EventKeyboard:new(7, false))");
    // One word for the custom event and one entry for the key. A second "key 7" would mean that
    // the other key state had reached this function as well.
    EXPECT_EQ("ping key 7 cc.EventKeyboard", eval("return logged()"));
    // Create without an argument returns no value at all, hence the 0, while any argument, even
    // false, gives a listener.
    EXPECT_EQ("0 cc.EventListenerMouse", eval("return select('#', cc.EventListenerMouse:create()) .. ' ' .. "
                                              "tolua.type(cc.EventListenerMouse:create(false))"));
}

TEST_F(ScriptHandlerBindingsTest, LayerSwitchesLiveInTheLayerAndForwardTouches)
{
    ScriptTouchGate gate;
    // A layer's touch function gets the phase and two coordinates, not touch and event objects as
    // a listener does. Nothing but the enabled switch is set, so the mode and swallowing read
    // below are defaults.
    run("scene = cc.Scene:create() layer = cc.Layer:create() scene:addChild(layer) "
        "layer:registerScriptTouchHandler(function(phase, x, y) note(phase .. ' ' .. type(x) .. ',' .. "
        "type(y)) "
        "  return true end) "
        "layer:setTouchEnabled(true) cc.Director:getInstance():runWithScene(scene)");
    frames(2);
    // Touch mode 1 and swallowing true are what a layer reports when the script has chosen
    // neither.
    EXPECT_EQ("1 true true",
              eval("return layer:getTouchMode() .. ' ' .. tostring(layer:isSwallowsTouches()) .. ' ' "
                   ".. tostring(layer:isTouchEnabled())"));
    gate.touch(&GLViewProtocol::handleTouchesBegin, 10, 20);
    gate.touch(&GLViewProtocol::handleTouchesEnd, 10, 20);
    EXPECT_EQ("began number,number ended number,number", eval("return logged()"));
}

// Checks the number of values the five getters return, not just what they are. A layer without
// switches returns none, and setting any one of the switches tried here makes all five answer.
TEST_F(ScriptHandlerBindingsTest, LayerGettersAnswerNothingUntilAScriptSetsASwitch)
{
    // answers() joins five counts into one text, so "00000" means five empty results and "11111"
    // one value from each getter. It is a local function, so it has to be put in front of the code
    // that uses it in the same chunk.
    const char* getters = "local function answers(layer) return select('#', layer:isTouchEnabled()) .. "
                          "select('#', layer:getTouchMode()) .. select('#', layer:isSwallowsTouches()) .. "
                          "select('#', layer:isKeyboardEnabled()) .. select('#', layer:isAccelerometerEnabled()) "
                          "end ";
    // Registering handlers of other kinds sets no switch.
    EXPECT_EQ("00000", eval(std::string(getters) + "local layer = cc.Layer:create() "
                                                   "layer:registerScriptKeypadHandler(function() end) "
                                                   "return answers(layer)"));
    struct Case
    {
        const char* setter;
        // The five counts, then the keyboard switch. That is true only in the case that sets it,
        // so the other setters must leave it at false.
        const char* answer;
    };
    const Case cases[] = {
        {"layer:setTouchEnabled(false)", "11111 false"},
        {"layer:setTouchMode(1)", "11111 false"},
        {"layer:setSwallowsTouches(false)", "11111 false"},
        {"layer:setKeyboardEnabled(true)", "11111 true"},
        {"layer:setAccelerometerEnabled(false)", "11111 false"},
        {"layer:registerScriptTouchHandler(function() end)", "11111 false"},
    };
    // Every case makes its own layer, since one switch set earlier would already make all the
    // getters answer.
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, eval(std::string(getters) + "local layer = cc.Layer:create() " + c.setter +
                                 " return answers(layer) .. ' ' .. tostring(layer:isKeyboardEnabled())"))
            << c.setter;
}

TEST_F(ScriptHandlerBindingsTest, AFixedPriorityLayerHearsTouchesUntilItIsCleanedUp)
{
    ScriptTouchGate gate;
    // Off the stage: a fixed priority does not depend on the scene graph.
    run("layer = cc.Layer:create() layer:retain() "
        "layer:registerScriptTouchHandler(function(phase) note(phase) return true end, false, -2) "
        "layer:setTouchEnabled(true)");
    gate.touch(&GLViewProtocol::handleTouchesBegin, 10, 20);
    gate.touch(&GLViewProtocol::handleTouchesEnd, 10, 20);
    // Called directly, as the layer has no parent whose removal would do it. The layer itself
    // lives on through the script's reference, so its switches can still be read.
    run("layer:cleanup()");
    gate.touch(&GLViewProtocol::handleTouchesBegin, 10, 20);
    // The begin sent after the cleanup adds no word, and the touch switch reads false. It is read
    // into a local before the release, because the layer may be gone afterwards.
    EXPECT_EQ("began ended false", eval("local on = tostring(layer:isTouchEnabled()) layer:release() "
                                        "return logged() .. ' ' .. on"));
}

// A script calling a node's cleanup itself holds the node by nothing but its own reference, which
// the node's "cleanup" handler drops: the class's own steps after the node's run on a live node.
TEST_F(ScriptHandlerBindingsTest, ACleanupCalledFromAScriptWhoseHandlerFreesTheNodeFinishes)
{
    // Each node text is the body of a Lua function returning the node, so its locals vanish and
    // victim is the only name left for it.
    struct Case
    {
        const char* what;
        const char* node;
    };
    const Case cases[] = {
        {"a layer with a touch priority",
         "local l = cc.Layer:create() l:registerScriptTouchHandler(function() return true end, false, -2) "
         "l:setTouchEnabled(true) return l"},
        {"a transition", "return cc.TransitionFade:create(1, cc.Scene:create())"},
    };
    for (const Case& c : cases)
    {
        run(std::string("victim = (function() ") + c.node + " end)() victim:retain()");
        // After this the script's retain is the only reference, which is what the handler below
        // gives up in the middle of the cleanup.
        endFrame();
        // victim is set to nil only after the cleanup has returned, because the handler still
        // reaches the node through that global to release it.
        run("victim:registerScriptHandler(function(e) if e == 'cleanup' then note(e) victim:release() end end) "
            "victim:cleanup() victim = nil");
        // The text is taken before the log is emptied, so the next case starts with a clean one. A
        // single "cleanup" also shows that the handler was not called twice.
        EXPECT_EQ("cleanup", eval("local text = logged() log = {} return text")) << c.what;
    }
}

// Handlers that make the engine call them again, each from inside the last: the nesting stops
// at the bound with a script error, on a stack as small as a phone's main thread. The error ends
// every handler above it, but where a script catches it: from there on they return as usual.
struct NestedPattern
{
    // Lua chunk that builds one kind of nesting and starts it. It calls enter() at the start of a
    // level and leave() at its end, so a level ended by an error is entered but never left.
    const char* code;
    // deepest, depth and returned once the nesting has stopped, worked out by hand.
    const char* reached;
};

class NestedHandlerTest : public ScriptHandlerBindingsTest,
                          public ::testing::WithParamInterface<NestedPattern>
{
};

// Each of the 100 levels entered and none left: the error ends them all.
constexpr const char* kEndedAll = "100 100 0";
// Each entered and left: the level refused is caught by the script below it.
constexpr const char* kCaught = "100 0 100";

// Compares the three counters and then demands that the log holds at least one entry and nothing
// but the nesting error, so a different failure along the way cannot pass as the bound.
TEST_P(NestedHandlerTest, StopsAtTheBoundWithAScriptError)
{
    // One mebibyte for the whole nesting. With 100 levels, each has about 10 KiB of native stack
    // for the engine, the binding and Lua together, so larger frames would overflow here first.
    runOnSmallStack(1024 * 1024,
                    [this]
                    {
                        // The counters and helpers are globals because the pattern runs as a
                        // separate chunk.
                        run("depth, deepest, returned = 0, 0, 0 "
                            "function enter() depth = depth + 1 deepest = math.max(deepest, depth) end "
                            "function leave() depth = depth - 1 returned = returned + 1 end "
                            "dispatcher = cc.Director:getInstance():getEventDispatcher()");
                        run(GetParam().code);
                        // The wording has to match exactly. Where a script catches the error, it
                        // notes it with the prefix "error: " itself, so the message must arrive
                        // without a source position in front.
                        EXPECT_EQ(std::string(GetParam().reached) + " true",
                                  eval("local refused = #log > 0 for _, entry in ipairs(log) do "
                                       "  refused = refused and entry == 'error: handlers nested too deep' end "
                                       "return deepest .. ' ' .. depth .. ' ' .. returned .. ' ' .. tostring(refused)"))
                            << eval("return logged()");
                        // The patterns' listeners have fixed priorities and belong to no node, so
                        // no node's removal would take them off the dispatcher.
                        run("dispatcher:removeAllEventListeners()");
                        endFrame();
                    });
}

// The table patterns nest on one key only ("x" or "width") and answer 0 for the rest, so each
// level opens just one more. In the last pattern the listener's handler enters level 1, the table
// read inside setPosition level 2, the next handler level 3, and so on. The bound of 100 is thus
// reached with 50 of each; two separate depths would let it go to about 200.
INSTANTIATE_TEST_SUITE_P(
    Patterns, NestedHandlerTest,
    ::testing::Values(
        NestedPattern{"local l = cc.EventListenerCustom:create('again', function() enter() "
                      "  dispatcher:dispatchEvent(cc.EventCustom:new('again')) leave() end) "
                      "dispatcher:addEventListenerWithFixedPriority(l, 1) "
                      "dispatcher:dispatchEvent(cc.EventCustom:new('again'))",
                      kEndedAll},
        NestedPattern{"local keys = cc.EventListenerKeyboard:create() "
                      "keys:registerScriptHandler(function() enter() "
                      "  dispatcher:dispatchEvent(cc.EventKeyboard:new(7, true)) leave() end, 38) "
                      "dispatcher:addEventListenerWithFixedPriority(keys, 1) "
                      "dispatcher:dispatchEvent(cc.EventKeyboard:new(7, true))",
                      kEndedAll},
        // (A stepper's value handler and a table view's cell handler calling their own call again
        // stop at the first level now: ReentryBindingsTest.)
        // A table argument whose read calls its binding again, through a generated binding and
        // a hand-written one, and alternating with a handler: one depth counts both.
        NestedPattern{"local function again(f, ...) local ok, e = pcall(f, ...) if not ok then note('error: ' .. e) end end "
                      "local v, t = cc.Node:create() "
                      "t = setmetatable({}, {__index = function(_, k) if k == 'x' then enter() "
                      "  again(v.setPosition, v, t) leave() end return 0 end}) v:setPosition(t)",
                      kCaught},
        NestedPattern{"local function again(f, ...) local ok, e = pcall(f, ...) if not ok then note('error: ' .. e) end end "
                      "local v, t = cc.Node:create() "
                      "t = setmetatable({}, {__index = function(_, k) if k == 'width' then enter() "
                      "  again(v.setContentSize, v, t) leave() end return 0 end}) v:setContentSize(t)",
                      kCaught},
        NestedPattern{"local function again(f, ...) local ok, e = pcall(f, ...) if not ok then note('error: ' .. e) end end "
                      "local t, points t = setmetatable({}, {__index = function(_, k) if k == 'x' then enter() "
                      "  again(cc.BezierBy.create, cc.BezierBy, 1, points) leave() end return 0 end}) "
                      "points = {t, {x = 0, y = 0}, {x = 0, y = 0}} cc.BezierBy:create(1, points)",
                      kCaught},
        NestedPattern{"local v, t = cc.Node:create() "
                      "t = setmetatable({}, {__index = function(_, k) if k == 'x' then enter() "
                      "  dispatcher:dispatchEvent(cc.EventCustom:new('again')) leave() end return 0 end}) "
                      "local l = cc.EventListenerCustom:create('again', function() enter() v:setPosition(t) leave() end) "
                      "dispatcher:addEventListenerWithFixedPriority(l, 1) "
                      "dispatcher:dispatchEvent(cc.EventCustom:new('again'))",
                      kEndedAll}));

} // namespace
} // namespace tesmo::test
