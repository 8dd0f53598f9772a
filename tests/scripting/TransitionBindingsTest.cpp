// Scene transitions from scripts, through the real Lua stack: creation, refusals and hand-overs.

#include "scripting/BindingTestSupport.h"
#include "scripting/ScriptedViewTest.h"

#include "core/Director.h"
#include "core/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// Every transition class with the arguments its create takes besides the duration and scene.
const char* const kTransitionCreates[][2] = {
    {"TransitionScene", ""},
    {"TransitionSceneOriented", ", 1"},
    {"TransitionRotoZoom", ""},
    {"TransitionJumpZoom", ""},
    {"TransitionMoveInL", ""},
    {"TransitionMoveInR", ""},
    {"TransitionMoveInT", ""},
    {"TransitionMoveInB", ""},
    {"TransitionSlideInL", ""},
    {"TransitionSlideInR", ""},
    {"TransitionSlideInB", ""},
    {"TransitionSlideInT", ""},
    {"TransitionShrinkGrow", ""},
    {"TransitionFlipX", ""},
    {"TransitionFlipY", ", 0"},
    {"TransitionFlipAngular", ""},
    {"TransitionZoomFlipX", ", 1"},
    {"TransitionZoomFlipY", ""},
    {"TransitionZoomFlipAngular", ""},
    {"TransitionFade", ", {r = 1, g = 2, b = 3}"},
    {"TransitionCrossFade", ""},
    {"TransitionTurnOffTiles", ""},
    {"TransitionSplitCols", ""},
    {"TransitionSplitRows", ""},
    {"TransitionFadeTR", ""},
    {"TransitionFadeBL", ""},
    {"TransitionFadeUp", ""},
    {"TransitionFadeDown", ""},
    {"TransitionPageTurn", ", false"},
    {"TransitionProgress", ""},
    {"TransitionProgressRadialCCW", ""},
    {"TransitionProgressRadialCW", ""},
    {"TransitionProgressHorizontal", ""},
    {"TransitionProgressVertical", ""},
    {"TransitionProgressInOut", ""},
    {"TransitionProgressOutIn", ""},
};

// Starts each test with a plain scene on the director, kept in the script global running. Tests
// compare getRunningScene() with it to see whether a refused call left the scene in place.
class TransitionBindingsTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // The script's own retain keeps the scene usable even after a test has replaced it.
        // TearDown gives that reference back.
        run("running = cc.Scene:create() running:retain() cc.Director:getInstance():runWithScene(running)");
        // Setting a scene takes effect in the main loop, so frames are run until it is the running
        // one.
        director->mainLoop();
        director->mainLoop();
    }
    void TearDown() override
    {
        // Must come before the base TearDown, while the script state still answers.
        run("running:release()");
        BindingTest::TearDown();
    }
};

TEST_F(TransitionBindingsTest, EveryCreateTakesAnySceneAndRefusesWhatIsNoUsableScene)
{
    // Every class goes through the same checks. The second column is appended after the duration
    // and scene, so it has to start with a comma or be empty.
    for (const auto& [className, extra] : kTransitionCreates)
    {
        SCOPED_TRACE(className);
        const std::string create = std::string("cc.") + className + ":create";
        // A handle of the class's own type, for a plain scene and for a derived one.
        EXPECT_EQ(std::string("cc.") + className,
                  eval("return tolua.type(" + create + "(1, cc.Scene:create()" + extra + "))"));
        // A string that reads as a number is accepted as a duration, as Lua itself does in
        // arithmetic.
        EXPECT_EQ(std::string("cc.") + className,
                  eval("return tolua.type(" + create + "('0.5', cc.Scene:create()" + extra + "))"));
        // Nothing for a missing, wrong, running or transition scene, one held as a child, or a
        // duration that is no number.
        run("held = cc.Scene:create() cc.Node:create():addChild(held)");
        // The extra parentheses round create turn an empty result into one nil, which tostring
        // needs. Returning nil and returning nothing therefore look alike here.
        for (const char* scene : {"nil", "cc.Node:create()", "running", "cc.TransitionScene:create(1, cc.Scene:create())", "held"})
            EXPECT_EQ("nil", eval("return tostring((" + create + "(1, " + scene + extra + ")))")) << scene;
        run("held = nil");
        // A wrong argument type is a different refusal from an unusable scene: counting with
        // select shows that create returns no value at all.
        EXPECT_EQ("0", eval("return select('#', " + create + "(true, cc.Scene:create()" + extra + "))"));
        endFrame();
    }
}

// A scene that is nil, or missing because a create given the wrong arguments returned nothing,
// is named by the call it was given to, and the running scene stays.
TEST_F(TransitionBindingsTest, ADirectorCallGivenNoSceneSaysSo)
{
    for (const char* call : {"runWithScene", "pushScene", "replaceScene"})
    {
        // The empty text calls the function with no argument. The page turn lacks its last
        // argument, so its create returns nothing and the director's call again receives none.
        for (const char* scene : {"nil", "", "cc.TransitionPageTurn:create(1, cc.Scene:create())"})
        {
            SCOPED_TRACE(std::string(call) + "(" + scene + ")");
            ::testing::internal::CaptureStdout();
            run(std::string("cc.Director:getInstance():") + call + "(" + scene + ")");
            director->mainLoop();
            EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                      std::string("tesmo: Director::") + call + ": the scene is null\n");
            EXPECT_EQ("true", eval("return cc.Director:getInstance():getRunningScene() == running"));
        }
    }
}

TEST_F(TransitionBindingsTest, OptionalArgumentsChooseTheForm)
{
    // The number of returned values tells the forms apart: 0 is a refused call, 1 a transition.
    // With the duration alone there is no scene, so create refuses, while the orientation may be
    // left out. The scene s serves twice, as being given to a transition that has not run does not
    // make it unusable.
    EXPECT_EQ("0 1 1", eval("local s = cc.Scene:create() "
                            "return tostring(select('#', cc.TransitionFlipY:create(1))) .. ' ' .. "
                            "tostring(select('#', cc.TransitionFlipY:create(1, s))) .. ' ' .. "
                            "tostring(select('#', cc.TransitionFlipY:create(1, s, 1)))"));
    // The fade follows the same pattern, with a colour as its optional third argument.
    EXPECT_EQ("0 1 1", eval("local s = cc.Scene:create() "
                            "return tostring(select('#', cc.TransitionFade:create(1))) .. ' ' .. "
                            "tostring(select('#', cc.TransitionFade:create(1, s))) .. ' ' .. "
                            "tostring(select('#', cc.TransitionFade:create(1, s, {r = 255, g = 0, b = 0})))"));
}

TEST_F(TransitionBindingsTest, InheritedAndOwnActionsAndTheEasingInterface)
{
    // The action made by the transition is passed back to it, and the wrapper's class shows which
    // easing was chosen.
    EXPECT_EQ("cc.MoveTo cc.EaseOut",
              eval("local t = cc.TransitionMoveInR:create(1, cc.Scene:create()) local a = t:action() "
                   "return tolua.type(a) .. ' ' .. tolua.type(t:easeActionWithAction(a))"));
    EXPECT_EQ("cc.MoveBy cc.EaseOut",
              eval("local t = cc.TransitionSlideInR:create(1, cc.Scene:create()) local a = t:action() "
                   "return tolua.type(a) .. ' ' .. tolua.type(t:easeActionWithAction(a))"));
    // The split transitions ease at both ends, unlike the move and slide ones above.
    EXPECT_EQ("cc.EaseInOut", eval("local t = cc.TransitionSplitRows:create(1, cc.Scene:create()) "
                                   "return tolua.type(t:easeActionWithAction(t:action()))"));
    // The tile action needs a grid size, which is passed as a plain table.
    EXPECT_EQ("cc.FadeOutUpTiles",
              eval("return tolua.type(cc.TransitionFadeUp:create(1, cc.Scene:create()):actionWithSize("
                   "{width = 4, height = 3}))"));
    // The interface table reaches every easing transition through its own handle; other
    // objects get nothing, without a crash.
    EXPECT_EQ("cc.EaseOut cc.EaseOut cc.EaseOut cc.EaseInOut cc.DelayTime cc.DelayTime",
              eval("local names = {} "
                   "for _, class in ipairs({cc.TransitionSlideInR, cc.TransitionMoveInB, cc.TransitionShrinkGrow, "
                   "cc.TransitionSplitCols, cc.TransitionTurnOffTiles, cc.TransitionFadeUp}) do "
                   "local t = class:create(1, cc.Scene:create()) "
                   "names[#names + 1] = tolua.type(cc.TransitionEaseScene.easeActionWithAction(t, "
                   "cc.DelayTime:create(1))) end "
                   "return table.concat(names, ' ')"));
    // The function is called with a dot, so the first argument can be anything: a node, a
    // transition without easing, or an action. Each gives no value, not even nil.
    EXPECT_EQ("0 0 0", eval("local d = cc.DelayTime:create(1) "
                            "return select('#', cc.TransitionEaseScene.easeActionWithAction(cc.Node:create(), d)) .. "
                            "' ' .. select('#', cc.TransitionEaseScene.easeActionWithAction("
                            "cc.TransitionFade:create(1, cc.Scene:create()), d)) .. ' ' .. "
                            "select('#', cc.TransitionEaseScene.easeActionWithAction(d, d))"));
}

TEST_F(TransitionBindingsTest, NewMakesAnUninitialisedTransitionThatTheDirectorRefuses)
{
    // A transition may switch input off while it runs, so the state is noted here to show at the
    // end that a refused one changed nothing.
    const bool inputWas = director->getEventDispatcher()->isEnabled();
    // An object from new becomes usable through initWithDuration, which applies the same scene
    // rules as create: a fresh scene is taken, the running one is refused.
    EXPECT_EQ("true", eval("local t = cc.TransitionPageTurn:new() "
                           "return tostring(t:initWithDuration(1, cc.Scene:create(), false))"));
    EXPECT_EQ("false", eval("local t = cc.TransitionPageTurn:new() "
                            "return tostring(t:initWithDuration(1, running, false))"));
    // This transition was never given a scene, so the director has to refuse it and keep the one
    // it has.
    run("cc.Director:getInstance():replaceScene(cc.TransitionProgress:new())");
    director->mainLoop();
    director->mainLoop();
    EXPECT_EQ("true", eval("return cc.Director:getInstance():getRunningScene() == running"));
    // Offered as a child, an uninitialised page turn is refused like any transition; its
    // calls touch no scene.
    EXPECT_EQ("true", eval("local t = cc.TransitionPageTurn:new() running:addChild(t) t:finish() t:hideOutShowIn() "
                           "pageTurn = t return t:getParent() == nil"));
    // Frames are run before and after the removal, to show that neither drawing nor cleaning up
    // trips over the refused page turn.
    director->mainLoop();
    // The page turn was never added, so removing it must do no harm. Clearing the global drops the
    // script's handle.
    run("running:removeChild(pageTurn) pageTurn = nil");
    director->mainLoop();
    // Input is left as it was.
    EXPECT_EQ(inputWas, director->getEventDispatcher()->isEnabled());
}

TEST_F(TransitionBindingsTest, ATransitionIsRefusedAsAChildOverAnyScene)
{
    // Below the running scene a transition would enter, draw and clean up the scene that holds it.
    for (const auto& [className, extra] : kTransitionCreates)
    {
        SCOPED_TRACE(className);
        // Three parents are tried: the running scene, a node below it, and a node outside any
        // scene. The duration is 0, so a transition that did enter would have no time to wait
        // before its hand-over.
        run(std::string("inTree = cc.Node:create() running:addChild(inTree) "
                        "local t = cc.") +
            className + ":create(0, cc.Scene:create()" + extra + ") " +
            "running:addChild(t, 255) inTree:addChild(t) cc.Node:create():addChild(t) "
            "transition = t");
        // The one child is inTree, so no attempt added the transition.
        EXPECT_EQ("nil 1", eval("return tostring(transition:getParent()) .. ' ' .. running:getChildrenCount()"));
        // Two frames give a wrongly attached transition the chance to enter and replace the
        // running scene, which the last check would show.
        director->mainLoop();
        director->mainLoop();
        // Empties the scene and the globals, so the next class again starts from a count of one.
        run("running:removeAllChildren() transition = nil inTree = nil");
        director->mainLoop();
    }
    EXPECT_EQ("true", eval("return cc.Director:getInstance():getRunningScene() == running"));
}

TEST_F(TransitionBindingsTest, ATransitionMetAgainInsideItsInSceneIsNotEnteredTwice)
{
    // A stencil is entered with its clipping node, so the transition is reached again through
    // the scene it enters; it runs to the hand-over all the same.
    run("nextScene = cc.Scene:create() nextScene:retain() "
        "transition = cc.TransitionScene:create(1, nextScene) transition:retain() "
        "nextScene:addChild(cc.ClippingNode:create(transition)) "
        "cc.Director:getInstance():replaceScene(transition)");
    // These frames make the transition the running scene and let it enter the next scene, which
    // holds it as a stencil.
    director->mainLoop();
    director->mainLoop();
    // Ends the one-second transition early, so the test does not depend on time.
    run("transition:finish()");
    director->mainLoop();
    director->mainLoop();
    EXPECT_EQ("true", eval("return cc.Director:getInstance():getRunningScene() == nextScene"));
    // The scene holds the clipping node, which holds the transition, which was made for that same
    // scene. Removing the children first breaks this ring, so the two releases can free both.
    run("nextScene:removeAllChildren() transition:release() nextScene:release()");
    director->mainLoop();
}

TEST_F(TransitionBindingsTest, AScriptsFinishHandsOverOnce)
{
    // Both objects are retained because finish is called again after the hand-over, when the
    // director no longer needs the transition.
    run("nextScene = cc.Scene:create() nextScene:retain() "
        "transition = cc.TransitionScene:create(1, nextScene) transition:retain() "
        "cc.Director:getInstance():replaceScene(transition)");
    // One frame puts the transition in place. Finishing it earlier would test something else.
    director->mainLoop();
    // The second call comes before the hand-over has taken effect and must not start another one.
    run("transition:finish() transition:finish()");
    director->mainLoop();
    director->mainLoop();
    EXPECT_EQ("true", eval("return cc.Director:getInstance():getRunningScene() == nextScene"));
    // A late finish, on a transition that has already handed over, must leave the new scene
    // running. The script's references are dropped only after that call.
    run("transition:finish() transition:release() nextScene:release()");
    director->mainLoop();
    EXPECT_EQ("true", eval("return cc.Director:getInstance():getRunningScene() == nextScene"));
}

// Runs the same bindings in a view driven by whole passes, starting from an empty scene. Here
// transitions play to their end without a script's finish.
class TransitionScriptedViewTest : public ScriptedViewTest
{
protected:
    TransitionScriptedViewTest()
        : ScriptedViewTest("tesmo-transition-bindings", "cc.Director:getInstance():runWithScene(cc.Scene:create())")
    {
    }
};

TEST_F(TransitionScriptedViewTest, AFadeThroughRedRunsToTheHandOver)
{
    // The target is retained so that the comparison after the fade still has a live object on both
    // sides.
    run("target = cc.Scene:create() target:retain() "
        "cc.Director:getInstance():replaceScene(cc.TransitionFade:create(1, target, {r = 255, g = 0, b = 0}))");
    // The number of passes has to cover the full second of the fade and the hand-over that follows
    // it.
    for (int i = 0; i < 80; ++i)
        pass();
    EXPECT_EQ("true", eval("return cc.Director:getInstance():getRunningScene() == target"));
    run("target:release()");
}

TEST_F(TransitionScriptedViewTest, ANegativeDurationHandsOverAtOnceAndGivesInputBack)
{
    // The two bases run no action of their own and wait for a script's finish.
    for (const auto& [name, arguments] : kTransitionCreates)
    {
        // Copied into a string so that the comparison below is by content and not by pointer.
        const std::string className = name;
        if (className == "TransitionScene" || className == "TransitionSceneOriented")
            continue;
        SCOPED_TRACE(className);
        // With a duration below zero there is nothing to play, so the hand-over has to come within
        // the few passes that follow. The target is retained to outlive the transition.
        run("target = cc.Scene:create() target:retain() "
            "local t = cc." + className + ":create(-0.5, target" + arguments + ") "
            "cc.Director:getInstance():replaceScene(t)");
        for (int i = 0; i < 12; ++i)
            pass();
        // The scene and the input are checked together: a transition that reached its target but
        // left events disabled would still fail.
        EXPECT_EQ("true true", eval("return tostring(cc.Director:getInstance():getRunningScene() == target) .. "
                                    "' ' .. tostring(cc.Director:getInstance():getEventDispatcher():isEnabled())"));
        // The target is still the running scene, so only the script's reference goes. The next
        // class then replaces it in its turn.
        run("target:release() target = nil");
    }
}

} // namespace
} // namespace tesmo::test
