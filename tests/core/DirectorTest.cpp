/*
 * Checks the director's logic without a view: frame timing, the scene stack, transitions, matrix
 * stacks and coordinate conversion. Probe scenes write their life-cycle calls into one shared log,
 * and the tests compare that log after a pass or a series of passes, so the order of the calls
 * counts as much as their presence. Scene changes are requested at once but take effect in a later
 * pass, after the update step. The matrix tests run no passes and work on the director directly.
 * The last test repeats transitions with real actions thousands of times and counts the objects
 * left.
 */
#include "core/Director.h"

#include "SceneGraphProbes.h"
#include "core/DisplayLinkDirector.h"
#include "core/EventCustom.h"
#include "core/EventDispatcher.h"
#include "core/LegacyMatrixFunctions.h"
#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "core/Scheduler.h"
#include "actions/ActionManager.h"
#include "effects/TransitionMoveInL.h"

#include <functional>
#include <iterator>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <cmath>

namespace tesmo::test
{
namespace
{

// Absolute tolerance for coordinates that have passed through a projection in single precision.
constexpr float kTolerance = 1e-3f;

// A director whose clock advances by one 60th of a second per reading.
class DirectorFrameTest : public SceneGraphTest
{
protected:
    // Installs a clock that the test steers. The function keeps a pointer to the fixture, whose
    // two members decide the time and whether a reading succeeds.
    void SetUp() override
    {
        SceneGraphTest::SetUp();
        director->setClock(
            [this](timeval* now)
            {
                // Splits the running microseconds into whole seconds and a rest: 1016667 becomes 1
                // s and 16667 us. The step is added after the split, so the first reading is
                // exactly 1 s.
                now->tv_sec = microseconds / 1000000;
                now->tv_usec = static_cast<suseconds_t>(microseconds % 1000000);
                microseconds += 16667;
                return clockWorks;
            });
    }

    // Scenes made here share the fixture's log, so calls on different scenes appear in the order
    // in which they happened.
    ProbeScene* scene(const char* label) { return ProbeScene::create(label, &log); }

    // Runs one pass in which `queue` runs once from a per-frame update, which the scheduler runs
    // before its timers, and so before a transition's hand-over due in that pass.
    void passQueueingFirst(const std::function<void()>& queue)
    {
        // Serves two purposes: it keeps the queue from running twice, and its address is the
        // target under which the update is registered, which cannot clash with another target.
        bool queued = false;
        Scheduler* scheduler = director->getScheduler();
        scheduler->schedulePerFrame(
            [&queued, &queue](float)
            {
                if (!queued)
                {
                    queued = true;
                    queue();
                }
            },
            &queued, -1, false);
        // Calls the main loop directly and not through pass, which would clear the log that the
        // calling case is still collecting.
        director->mainLoop();
        // The update refers to a local and to the caller's function, so it has to be removed
        // before this method returns.
        scheduler->unscheduleUpdate(&queued);
    }

    // Runs one pass and returns what it logged.
    CallLog pass()
    {
        // Whatever was logged since the last pass is dropped here. A test that wants to see what a
        // call logs at once has to read the log before the next pass. The result is a copy, so it
        // stays as it is when the log is cleared again.
        log.clear();
        director->mainLoop();
        return log;
    }

    // Starts at one second, not at zero, and grows with each reading, so the time between two
    // frames depends on the number of readings alone.
    long long microseconds = 1000000;
    // Set to false, it makes the clock report failure; the director then has no time to work with.
    bool clockWorks = true;
};

// Follows the frame counter through run, pause, resume and a failing clock. A skipped pass shows
// as a delta of zero and an unchanged counter, and the scene waits for the first pass that does
// have time.
TEST_F(DirectorFrameTest, FirstPassAfterRunWithSceneOrResumeHasNoTime)
{
    director->runWithScene(scene("A"));
    EXPECT_TRUE(pass().empty());
    EXPECT_FLOAT_EQ(0.0f, director->getDeltaTime());
    EXPECT_EQ(0u, director->getTotalFrames());

    EXPECT_EQ((CallLog{"A enter", "A enterDone"}), pass());
    // One reading lies between the two passes: 16667 us, or 0.016667 s.
    EXPECT_NEAR(1.0f / 60.0f, director->getDeltaTime(), 1e-4f);
    EXPECT_EQ(1u, director->getTotalFrames());

    // Pausing restarts the animation at 4 frames per second, which starts without time too.
    director->pause();
    // The first paused pass is skipped and the second counts, although nothing is updated while
    // paused: the counter follows drawn frames and not updates.
    pass();
    EXPECT_EQ(1u, director->getTotalFrames());
    pass();
    EXPECT_EQ(2u, director->getTotalFrames());
    director->resume();
    pass();
    EXPECT_FLOAT_EQ(0.0f, director->getDeltaTime());
    EXPECT_EQ(2u, director->getTotalFrames());
    pass();
    EXPECT_EQ(3u, director->getTotalFrames());

    // A clock that cannot be read skips the frame.
    clockWorks = false;
    pass();
    EXPECT_FLOAT_EQ(0.0f, director->getDeltaTime());
    EXPECT_EQ(3u, director->getTotalFrames());
}

// The difference lies in the cleanup call. A pushed-over scene exits without it and can enter
// again, while a popped one is cleaned because it will not come back.
TEST_F(DirectorFrameTest, PushKeepsTheLowerSceneAndPopCleansTheUpperOne)
{
    director->runWithScene(scene("A"));
    // Two passes get A running: the first has no time, the second enters the scene. Many tests
    // below begin the same way.
    pass();
    pass();
    director->pushScene(scene("B"));
    EXPECT_EQ((CallLog{"A exitStart", "A exit", "B enter", "B enterDone"}), pass());
    EXPECT_EQ(2, director->getSceneStackSize());

    director->popScene();
    EXPECT_EQ((CallLog{"B exitStart", "B exit", "B cleanup", "A enter", "A enterDone"}), pass());
    EXPECT_EQ(1, director->getSceneStackSize());

    // With one scene left there is nothing to return to, so the pop asks for the director's end
    // instead.
    director->popScene();
    EXPECT_TRUE(director->isPurgeDirectorInNextLoop());
}

TEST_F(DirectorFrameTest, PopToLevelOneCleansEveryUpperScene)
{
    director->runWithScene(scene("1"));
    // Three pushes before any pass. Only the scene on top is entered afterwards; the ones below it
    // have never been on screen.
    director->pushScene(scene("2"));
    director->pushScene(scene("3"));
    director->pushScene(scene("4"));
    pass();
    EXPECT_EQ((CallLog{"4 enter", "4 enterDone"}), pass());

    log.clear();
    director->popToRootScene();
    // Scenes 3 and 2 are cleaned inside the call, from the top down, and without an exit because
    // they never entered. Scene 4 is running, so its exit and cleanup wait for the switch in the
    // next pass.
    EXPECT_EQ((CallLog{"3 cleanup", "2 cleanup"}), log);
    EXPECT_EQ((CallLog{"4 exitStart", "4 exit", "4 cleanup", "1 enter", "1 enterDone"}), pass());
    EXPECT_EQ(1, director->getSceneStackSize());

    // Level 5 is above the stack of one scene and -1 is below it: both are ignored. Level 0 is
    // different, as it leaves no scene and so asks for the end.
    director->popToSceneStackLevel(5);
    director->popToSceneStackLevel(-1);
    EXPECT_FALSE(director->isPurgeDirectorInNextLoop());
    director->popToSceneStackLevel(0);
    EXPECT_TRUE(director->isPurgeDirectorInNextLoop());
}

// A pending scene that is replaced before its turn is cleaned at once, without enter or exit.
// Replacing it with itself must not clean it, since it is still the one to be shown.
TEST_F(DirectorFrameTest, ReplacingTwiceCleansThePendingSceneOnly)
{
    director->runWithScene(scene("A"));
    pass();
    pass();
    log.clear();
    ProbeScene* b = scene("B");
    director->replaceScene(b);
    director->replaceScene(b);
    director->replaceScene(scene("C"));
    EXPECT_EQ((CallLog{"B cleanup"}), log);
    EXPECT_EQ((CallLog{"A exitStart", "A exit", "A cleanup", "C enter", "C enterDone"}), pass());
    EXPECT_EQ(1, director->getSceneStackSize());
}

// A transition spreads the usual calls over its run. At its start the old scene hears just
// exitStart and the new one just enter; the matching exit and enterDone follow at the hand-over.
TEST_F(DirectorFrameTest, TransitionTakesOverTheExitAndTheEnter)
{
    director->runWithScene(scene("A"));
    pass();
    pass();
    ProbeScene* b = scene("B");
    ProbeTransition* transition = ProbeTransition::create("T", &log, b);
    director->replaceScene(transition);
    EXPECT_EQ((CallLog{"T enter", "A exitStart", "B enter", "T enterDone"}), pass());

    // The finished transition hands over, on the scheduler's next pass, to its incoming scene,
    // which it has entered itself.
    transition->finish();
    // The first pass after the finish shows nothing; the hand-over and the switch come with the
    // second. The cases further down run two passes after a finish for the same reason.
    EXPECT_TRUE(pass().empty());
    // B is not entered a second time, it just gets the enterDone that was still due. The cleanups
    // come last, after the incoming scene is complete.
    EXPECT_EQ((CallLog{"T exitStart", "T exit", "A exit", "B enterDone", "T cleanup", "A cleanup"}), pass());
    EXPECT_EQ(b, director->getRunningScene());
}

// On an empty stack these calls have nothing to act on, and null scenes are turned away. A pop
// must not count as popping the last scene, so no end is requested; two passes then show that
// nothing was left pending.
TEST_F(DirectorFrameTest, SceneCallsOnAnEmptyStackAreRefused)
{
    director->popScene();
    director->replaceScene(scene("A"));
    director->popToRootScene();
    director->pushScene(nullptr);
    director->runWithScene(nullptr);
    EXPECT_FALSE(director->isPurgeDirectorInNextLoop());
    EXPECT_EQ(0, director->getSceneStackSize());
    pass();
    pass();
    EXPECT_EQ(nullptr, director->getRunningScene());
}

TEST_F(DirectorFrameTest, PauseTwiceThenResumeRestoresTheInterval)
{
    director->setAnimationInterval(1.0 / 30.0);
    director->pause();
    EXPECT_DOUBLE_EQ(0.25, director->getAnimationInterval());
    director->pause();
    director->resume();
    EXPECT_DOUBLE_EQ(1.0 / 30.0, director->getAnimationInterval());
    EXPECT_FALSE(director->isPaused());
}

TEST_F(DirectorFrameTest, AnIntervalThatWouldHoldBackEveryFrameIsRefused)
{
    director->setAnimationInterval(1.0 / 30.0);
    // Besides an endless and a very long interval the list holds a NaN, for which each ordered
    // comparison is false, so a plain range check can let it through. A refused value must leave
    // the previous one in force.
    for (const double interval : {std::numeric_limits<double>::infinity(), 1.0e9, std::nan(""), -1.0})
    {
        SCOPED_TRACE(interval);
        director->setAnimationInterval(interval);
        EXPECT_DOUBLE_EQ(1.0 / 30.0, director->getAnimationInterval());
    }
    // One second is slow but still accepted, which shows that the refusals above do not hit long
    // intervals in general.
    director->setAnimationInterval(1.0);
    EXPECT_DOUBLE_EQ(1.0, director->getAnimationInterval());
}

TEST_F(DirectorFrameTest, StoppedAnimationDrawsNothingAndEndReleasesTheDirector)
{
    director->runWithScene(scene("A"));
    auto* displayLink = static_cast<DisplayLinkDirector*>(director);
    displayLink->stopAnimation();
    // While stopped, even two passes do not bring in the pending scene. After the restart it takes
    // the usual timeless pass and then the entry.
    pass();
    pass();
    EXPECT_EQ(nullptr, director->getRunningScene());
    displayLink->startAnimation();
    pass();
    EXPECT_EQ((CallLog{"A enter", "A enterDone"}), pass());

    // Shutting down gives up the director's own reference.
    director->retain();
    director->end();
    EXPECT_EQ((CallLog{"A exit", "A cleanup"}), pass());
    // The director's own reference is gone and the test's is left. Without the retain above, the
    // object would already be destroyed when its count and stack size are read.
    EXPECT_EQ(1u, director->getReferenceCount());
    EXPECT_EQ(0, director->getSceneStackSize());
    director->release();
}

TEST_F(DirectorFrameTest, ActionManagerAndSchedulerRunOncePerFrame)
{
    int updates = 0;
    // The callback refers to a local of this test and is registered under the fixture, so it is
    // unscheduled at the end of the body.
    director->getScheduler()->schedulePerFrame([&](float) { ++updates; }, this, 0, false);
    director->runWithScene(scene("A"));
    pass();
    pass();
    pass();
    // Three passes give two updates, as the first has no time. The two paused passes add none,
    // although the second of them draws.
    EXPECT_EQ(2, updates);
    director->pause();
    pass();
    pass();
    EXPECT_EQ(2, updates);
    director->getScheduler()->unscheduleUpdate(this);
}

TEST_F(DirectorFrameTest, EveryDrawnFrameSendsItsThreeEvents)
{
    EventDispatcher* dispatcher = director->getEventDispatcher();
    // This fixture attaches no view, so the test switches the dispatcher on itself before it
    // listens.
    dispatcher->setEnabled(true);
    for (const char* name :
         {Director::EVENT_AFTER_UPDATE, Director::EVENT_AFTER_VISIT, Director::EVENT_AFTER_DRAW})
    {
        dispatcher->addCustomEventListener(name,
                                           [this](EventCustom* event)
                                           {
                                               // The events carry the director as their user data.
                                               // The names go into the same log as the scene calls,
                                               // which places them relative to each other.
                                               EXPECT_EQ(director, event->getUserData());
                                               log.push_back(event->getEventName());
                                           });
    }
    director->runWithScene(scene("A"));
    pass();
    // The order shows the steps of a frame: update, then the switch to the pending scene, then
    // visit, then draw. A scene change requested during the update therefore takes effect in the
    // same frame.
    EXPECT_EQ((CallLog{"director_after_update", "A enter", "A enterDone", "director_after_visit",
                       "director_after_draw"}),
              pass());
    director->pause();
    pass();
    // A paused frame skips the update and its event but is still visited and drawn. The pass
    // before this one was the timeless one after the pause.
    EXPECT_EQ((CallLog{"director_after_visit", "director_after_draw"}), pass());
}

TEST_F(DirectorFrameTest, ProjectionChangeIsAnnouncedOnce)
{
    int announcements = 0;
    director->getEventDispatcher()->setEnabled(true);
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_PROJECTION_CHANGED,
                                                           [&](EventCustom*) { ++announcements; });
    // There is no view to supply a size, so it is set by hand. The total of 1 also shows that
    // setting the size does not announce anything.
    director->setWinSize(Size(640, 960));
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(1, announcements);
}

// ---- Matrix stacks ----

using DirectorMatrixTest = SceneGraphTest;

TEST_F(DirectorMatrixTest, StacksNeverLoseTheirLastMatrix)
{
    const auto modelView = MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;
    Mat4 translation;
    Mat4::createTranslation(1, 2, 3, &translation);

    director->loadMatrix(modelView, translation);
    // The stack holds one matrix, so both pops are refused and the loaded translation stays.
    director->popMatrix(modelView);
    director->popMatrix(modelView);
    EXPECT_EQ(1u, director->getMatrixStackDepth(modelView));
    EXPECT_EQ(translation, director->getMatrix(modelView));

    director->pushMatrix(modelView);
    director->multiplyMatrix(modelView, translation);
    // A push copies the top, so the translation is multiplied by itself and x becomes 1 + 1 = 2.
    // Elements 12, 13 and 14 hold the translation.
    EXPECT_FLOAT_EQ(2.0f, director->getMatrix(modelView).m[12]);
    director->popMatrix(modelView);
    EXPECT_EQ(translation, director->getMatrix(modelView));

    // Unknown stacks are ignored; reading one reads the model-view stack.
    const auto unknown = static_cast<MATRIX_STACK_TYPE>(7);
    // If either call fell back to the model-view stack as reading does, the translation would be
    // replaced by the identity and the next check would fail.
    director->pushMatrix(unknown);
    director->loadIdentityMatrix(unknown);
    EXPECT_EQ(translation, director->getMatrix(unknown));

    for (auto type : {MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE})
    {
        director->loadMatrix(type, translation);
        director->resetMatrixStack();
        EXPECT_EQ(Mat4::IDENTITY, director->getMatrix(type));
    }
}

TEST_F(DirectorMatrixTest, ChangesOnTopOfAPushedModelViewLeaveItAndTheMatricesBelowAsTheyWere)
{
    // Deeper than the stack reserves up front, each level a node's model-view changed in place by
    // a load or a product, then a level copied by a push and loaded.
    const auto modelView = MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;
    // Depth and top matrix are remembered so that the end can show the stack back where it began,
    // whatever was on it before.
    const size_t baseDepth = director->getMatrixStackDepth(modelView);
    const Mat4 base = director->getMatrix(modelView);
    constexpr int kLevels = 40;
    std::vector<Mat4> owned(kLevels);
    std::vector<Mat4> expected(kLevels);
    for (int level = 0; level < kLevels; ++level)
    {
        const auto f = static_cast<float>(level);
        Mat4::createTranslation(f, -f, 2 * f, &owned[static_cast<size_t>(level)]);
    }
    // A copy to compare with at the end: the matrices handed to the stack belong to their nodes,
    // and no product or load on the stack may write through to them.
    const std::vector<Mat4> ownedBefore = owned;
    Mat4 scale;
    // A default matrix is the identity, so this one just doubles x.
    scale.m[0] = 2.0f;
    for (int level = 0; level < kLevels; ++level)
    {
        const auto index = static_cast<size_t>(level);
        director->pushModelViewMatrix(owned[index]);
        EXPECT_EQ(owned[index], director->getMatrix(modelView));
        // Even levels change the top by a product and odd ones by a load, so both ways of writing
        // are tried on a pushed model-view. At level 2 the translation (2, -2, 4) is multiplied by
        // the scale; at level 3 a shift of 3 along y replaces it.
        if (level % 2 == 0)
        {
            director->multiplyMatrix(modelView, scale);
            // The current top is the left factor and the new matrix the right one. The other order
            // would double the translation along x as well.
            expected[index] = owned[index] * scale;
        }
        else
        {
            Mat4::createTranslation(0, static_cast<float>(level), 0, &expected[index]);
            director->loadMatrix(modelView, expected[index]);
        }
        // Puts a copied level on top, overwrites it and takes it off again. The level below must
        // still hold its own value and not the identity.
        director->pushMatrix(modelView);
        director->loadIdentityMatrix(modelView);
        director->popMatrix(modelView);
        EXPECT_EQ(expected[index], director->getMatrix(modelView)) << level;
    }
    for (int level = kLevels - 1; level >= 0; --level)
    {
        // Checked before each pop, from the top down. A level that was damaged by a later one, or
        // lost when the stack grew, shows up here, although it was right when it was written.
        EXPECT_EQ(expected[static_cast<size_t>(level)], director->getMatrix(modelView)) << level;
        director->popModelViewMatrix();
    }
    EXPECT_EQ(baseDepth, director->getMatrixStackDepth(modelView));
    EXPECT_EQ(base, director->getMatrix(modelView));
    EXPECT_EQ(ownedBefore, owned);
}

// The old free functions keep no stack of their own: what they do is read back through the
// director. The projection stack must stay untouched.
TEST_F(DirectorMatrixTest, LegacyFunctionsActOnTheModelViewStack)
{
    const auto modelView = MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;
    kmGLPushMatrix();
    kmGLTranslatef(4, 5, 6);
    EXPECT_EQ(2u, director->getMatrixStackDepth(modelView));
    EXPECT_FLOAT_EQ(5.0f, director->getMatrix(modelView).m[13]);
    // A null matrix is ignored, so the y translation of 5 is still there.
    kmGLLoadMatrix(nullptr);
    EXPECT_FLOAT_EQ(5.0f, director->getMatrix(modelView).m[13]);
    const Mat4 identity;
    kmGLLoadMatrix(&identity);
    EXPECT_EQ(identity, director->getMatrix(modelView));
    kmGLPopMatrix();
    // One pop too many. The last matrix cannot be removed, so the depth stays at 1.
    kmGLPopMatrix();
    EXPECT_EQ(1u, director->getMatrixStackDepth(modelView));
    EXPECT_EQ(Mat4::IDENTITY, director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION));
}

TEST_F(DirectorMatrixTest, ThreeDimensionalProjectionShowsTheWindowAtItsSize)
{
    director->setWinSize(Size(640, 960));
    director->setProjection(Director::Projection::_3D);
    // 960 / 1.1566 = 830.02, which depends on the window's height and not on its width.
    EXPECT_NEAR(830.02f, director->getZEye(), 0.01f);

    Mat4 clip;
    director->GLToClipTransform(&clip);
    Vec4 centre;
    // After division by w the visible range is -1 to 1, so the window's centre has to land on 0 in
    // both directions.
    clip.transformVector(Vec4(320, 480, 0, 1), &centre);
    EXPECT_NEAR(0.0f, centre.x / centre.w, kTolerance);
    EXPECT_NEAR(0.0f, centre.y / centre.w, kTolerance);
    // The eye distance is h / 1.1566 and the angle is the one that shows the window at its size
    // from there: the window's corners are the screen's.
    Vec4 corner;
    clip.transformVector(Vec4(640, 960, 0, 1), &corner);
    // The tolerance is tight for a reason. Half the height over the distance is 480 / 830.02 =
    // 0.5783, an angle of about 60.08 degrees; a plain 60 degrees would put the corner at about
    // 1.0016, which a tolerance of 0.01 would let pass.
    EXPECT_NEAR(1.0f, corner.x / corner.w, 1e-5f);
    EXPECT_NEAR(1.0f, corner.y / corner.w, 1e-5f);

    // View coordinates count downwards from the top left and scene coordinates upwards from the
    // bottom left, so (0, 0) becomes (0, 960).
    const Vec2 topLeft = director->convertToGL(Vec2(0, 0));
    EXPECT_NEAR(0.0f, topLeft.x, 0.01f);
    EXPECT_NEAR(960.0f, topLeft.y, 0.01f);
    for (const Vec2& view : {Vec2(0, 0), Vec2(100, 200), Vec2(640, 960)})
    {
        // The two conversions have to undo each other, at the window's corners as well as inside
        // it.
        const Vec2 back = director->convertToUI(director->convertToGL(view));
        EXPECT_NEAR(view.x, back.x, 0.01f);
        EXPECT_NEAR(view.y, back.y, 0.01f);
    }
    const Vec2 centre2 = director->convertToGL(Vec2(320, 480));
    EXPECT_NEAR(320.0f, centre2.x, 0.01f);
    EXPECT_NEAR(480.0f, centre2.y, 0.01f);
}

TEST_F(DirectorMatrixTest, TwoDimensionalProjectionAndSizes)
{
    director->setWinSize(Size(320, 480));
    director->setContentScaleFactor(2.0f);
    // The window size is in points, and the scale factor turns it into pixels: 320 * 2 by 480 * 2.
    EXPECT_EQ(Size(640, 960), director->getWinSizeInPixels());
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(Director::Projection::_2D, director->getProjection());
    const Vec2 scene = director->convertToGL(Vec2(10, 30));
    EXPECT_NEAR(10.0f, scene.x, kTolerance);
    // Turned over along y: 480 - 30 = 450. The scale factor of 2 has no part in it, as both sides
    // are in points.
    EXPECT_NEAR(450.0f, scene.y, kTolerance);

    // A custom projection leaves the stacks alone.
    const Mat4 projection = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->setProjection(Director::Projection::CUSTOM);
    EXPECT_EQ(projection, director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION));
}

TEST_F(DirectorMatrixTest, ServicesAreSharedWithEveryNode)
{
    Node* node = Node::create();
    EXPECT_EQ(director->getScheduler(), node->getScheduler());
    EXPECT_EQ(director->getActionManager(), node->getActionManager());
    EXPECT_EQ(director->getEventDispatcher(), node->getEventDispatcher());
    // No view is attached in this fixture, so the visible size is zero and not the window size.
    EXPECT_EQ(nullptr, director->getOpenGLView());
    EXPECT_EQ(Size::ZERO, director->getVisibleSize());

    director->setNotificationNode(node);
    EXPECT_EQ(node, director->getNotificationNode());
    // Set again while the Director's hold is the only one, the node stays.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // With a single reference left, releasing the old node before retaining the new one would
    // destroy it in between. The count of 1 shows that the node survived and was not held twice.
    director->setNotificationNode(node);
    EXPECT_EQ(1u, node->getReferenceCount());
    // Drops the last reference, so the node must not be used after this.
    director->setNotificationNode(nullptr);
}

// ---- Transitions ----

// What each scene hears when a transition over A towards B (B also a probe) runs, is left or
// hands over. A runs when each case starts; the log starts empty.
struct TransitionProtocolCase
{
    // Shown in the trace of a failing check, to tell which row of the table it came from.
    const char* name;
    // Gets the running scene A. Scripts call the main loop directly, because pass would clear the
    // log that is compared as a whole afterwards.
    std::function<void(ProbeScene* a)> script;
    CallLog expected;
};

TEST_F(DirectorFrameTest, TransitionProtocolCases)
{
    // The cases run one after another on the same director. A new one may end in the middle of a
    // transition, as the loop below starts by replacing whatever is running.
    const TransitionProtocolCase cases[] = {
        {"replaced: the out scene is exited and cleaned at the hand-over",
         [this](ProbeScene*)
         {
             auto* transition = ProbeTransition::create("T", &log, scene("B"));
             director->replaceScene(transition);
             director->mainLoop();
             transition->finish();
             director->mainLoop();
             director->mainLoop();
         },
         {"T enter", "A exitStart", "B enter", "T enterDone", "T exitStart", "T exit", "A exit", "B enterDone",
          "T cleanup", "A cleanup"}},
        {"pushed: the out scene is exited, kept below and shown again by a pop",
         [this](ProbeScene*)
         {
             // Pushed, the transition sits above A, and its hand-over puts B in its own place. A
             // therefore exits without a cleanup and is entered again when B is popped.
             auto* transition = ProbeTransition::create("T", &log, scene("B"));
             director->pushScene(transition);
             director->mainLoop();
             transition->finish();
             director->mainLoop();
             director->mainLoop();
             director->popScene();
             director->mainLoop();
         },
         {"T enter", "A exitStart", "B enter", "T enterDone", "T exitStart", "T exit", "A exit", "B enterDone",
          "T cleanup", "B exitStart", "B exit", "B cleanup", "A enter", "A enterDone"}},
        {"finish twice, by a script and again, hands over once",
         [this](ProbeScene*)
         {
             auto* transition = ProbeTransition::create("T", &log, scene("B"));
             // Keeps the transition alive past its hand-over, when the director gives it up, so
             // that it can be asked to finish once more.
             transition->retain();
             director->replaceScene(transition);
             director->mainLoop();
             transition->finish();
             transition->finish();
             director->mainLoop();
             director->mainLoop();
             // Handed over, it no longer runs: finish does nothing.
             transition->finish();
             director->mainLoop();
             director->mainLoop();
             transition->release();
         },
         {"T enter", "A exitStart", "B enter", "T enterDone", "T exitStart", "T exit", "A exit", "B enterDone",
          "T cleanup", "A cleanup"}},
        {"made over A, handed over after B replaced A: B is exited and cleaned at the switch",
         [this](ProbeScene*)
         {
             // The outgoing scene is fixed at creation, so it is A even though B is running when
             // the transition starts. A has already exited and must not hear that again; B, which
             // the transition does not know, is ended by the switch itself.
             auto* transition = ProbeTransition::create("T", &log, scene("C"));
             transition->retain();
             director->replaceScene(scene("B"));
             director->mainLoop();
             director->replaceScene(transition);
             director->mainLoop();
             transition->release();
         },
         {"A exitStart", "A exit", "A cleanup", "B enter", "B enterDone", "B exitStart", "B exit", "B cleanup",
          "T enter", "C enter", "T enterDone"}},
        {"replaced mid-run by C: C is entered, the in scene exited",
         [this](ProbeScene*)
         {
             // Ended before its hand-over, the transition exits both of its scenes. B was entered
             // but never got its enterDone, and does not get it now.
             director->replaceScene(ProbeTransition::create("T", &log, scene("B")));
             director->mainLoop();
             director->replaceScene(scene("C"));
             director->mainLoop();
         },
         {"T enter", "A exitStart", "B enter", "T enterDone", "T exitStart", "T exit", "A exit", "B exit",
          "T cleanup", "A cleanup", "C enter", "C enterDone"}},
        {"a transition over a running one keeps it as its out scene and exits it at its own hand-over",
         [this](ProbeScene*)
         {
             director->replaceScene(ProbeTransition::create("T", &log, scene("B")));
             director->mainLoop();
             // Made while T runs, so T itself is the outgoing scene of U. At first T hears just
             // exitStart; its exit, and with it those of A and B, follows when U hands over to C.
             auto* second = ProbeTransition::create("U", &log, scene("C"));
             director->replaceScene(second);
             director->mainLoop();
             second->finish();
             director->mainLoop();
             director->mainLoop();
         },
         {"T enter", "A exitStart", "B enter", "T enterDone", "U enter", "T exitStart", "C enter", "U enterDone",
          "U exitStart", "U exit", "T exit", "A exit", "B exit", "C enterDone", "U cleanup", "T cleanup",
          "A cleanup"}},
        {"a pushed transition popped mid-run gives the out scene back uncleaned",
         [this](ProbeScene*)
         {
             // Unlike a replaced one, a pushed transition leaves A on the stack. When popped early
             // it exits A without cleaning it, and A is then entered afresh.
             director->pushScene(ProbeTransition::create("T", &log, scene("B")));
             director->mainLoop();
             director->popScene();
             director->mainLoop();
         },
         {"T enter", "A exitStart", "B enter", "T enterDone", "T exitStart", "T exit", "A exit", "B exit",
          "T cleanup", "A enter", "A enterDone"}},
        {"a replace queued in the pass of the hand-over, before it, wins over the in scene",
         [this](ProbeScene*)
         {
             auto* transition = ProbeTransition::create("T", &log, scene("B"));
             director->replaceScene(transition);
             director->mainLoop();
             transition->finish();
             director->mainLoop();
             // The pass above was the first after the finish, so the next one does the hand-over.
             // C is queued earlier in that same pass, and the hand-over must not overwrite it with
             // B.
             ProbeScene* c = scene("C");
             passQueueingFirst([this, c]() { director->replaceScene(c); });
             director->mainLoop();
             EXPECT_EQ(c, director->getRunningScene());
         },
         {"T enter", "A exitStart", "B enter", "T enterDone", "T exitStart", "T exit", "A exit", "B exit",
          "T cleanup", "A cleanup", "C enter", "C enterDone"}},
        {"a push queued in the pass of the hand-over, before it, wins and keeps the transition below",
         [this](ProbeScene*)
         {
             auto* transition = ProbeTransition::create("T", &log, scene("B"));
             director->replaceScene(transition);
             director->mainLoop();
             transition->finish();
             director->mainLoop();
             ProbeScene* c = scene("C");
             passQueueingFirst([this, c]() { director->pushScene(c); });
             director->mainLoop();
             EXPECT_EQ(c, director->getRunningScene());
             // The transition and C are both on the stack. The transition is covered and not
             // removed, so the log shows exits but no cleanup for T and A.
             EXPECT_EQ(2, director->getSceneStackSize());
         },
         {"T enter", "A exitStart", "B enter", "T enterDone", "T exitStart", "T exit", "A exit", "B exit",
          "C enter", "C enterDone"}},
        {"a transition never initialised is refused by every hand-over",
         [this](ProbeScene* a)
         {
             // Created without an incoming scene, these transitions have nothing to lead to. The
             // refusal leaves A running, a stack of one and an empty log.
             director->replaceScene(ProbeTransition::create("T", &log));
             director->pushScene(ProbeTransition::create("U", &log));
             director->mainLoop();
             EXPECT_EQ(a, director->getRunningScene());
             EXPECT_EQ(1, director->getSceneStackSize());
         },
         {}},
    };
    for (const TransitionProtocolCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // Each case gets a new A. The first starts the director with it and the later ones replace
        // the scene left behind by the case before.
        ProbeScene* a = scene("A");
        if (director->getRunningScene() == nullptr)
            director->runWithScene(a);
        else
            director->replaceScene(a);
        pass();
        pass();
        // Drops the calls that come from setting up A and from ending the previous case, so the
        // log holds the script's calls alone.
        log.clear();
        testCase.script(a);
        EXPECT_EQ(testCase.expected, log);
        // Back to a single plain scene for the next case.
        while (director->getSceneStackSize() > 1)
        {
            // Stops at one scene, because popping the last one would ask for the director's end.
            // Each pop gets its own pass so that the switch is carried out.
            director->popScene();
            pass();
        }
    }
}

// A transition needs a finite duration and an incoming scene that is neither null, nor the one
// already running, nor itself a transition. Creation then returns null, and a refused second
// initialisation returns false.
TEST_F(DirectorFrameTest, TransitionCreationRefusesScenesItCannotStandBetween)
{
    ProbeScene* a = scene("A");
    director->runWithScene(a);
    pass();
    pass();
    ProbeTransition* running = ProbeTransition::create("T", &log, scene("B"));
    ASSERT_NE(nullptr, running);
    EXPECT_EQ(a, running->getOutScene());
    EXPECT_EQ(nullptr, TransitionScene::create(1.0f, nullptr));
    EXPECT_EQ(nullptr, TransitionScene::create(1.0f, a));
    EXPECT_EQ(nullptr, TransitionScene::create(1.0f, running));
    EXPECT_FALSE(running->initWithDuration(1.0f, a));
    // Input is off while a transition runs: one without end would keep it off for good.
    for (const float endless : {std::numeric_limits<float>::infinity(), 1.0e9f})
        EXPECT_EQ(nullptr, TransitionScene::create(endless, scene("D"))) << endless;

    // Initialised again, it gives up the scenes it held; running, it refuses.
    Scene* first = running->getInScene();
    // Retained so that its count can still be read once the transition has let it go. No pass runs
    // before the count is read, so the pool's reference is still there and the sum is 2; a 3 would
    // mean that the transition had kept its hold.
    first->retain();
    EXPECT_TRUE(running->initWithDuration(2.0f, scene("C")));
    // Held now by the autorelease pool and this test only.
    EXPECT_EQ(2u, first->getReferenceCount());
    first->release();
    director->replaceScene(running);
    pass();
    // By now the transition is running, and swapping its scenes would leave the old ones entered
    // without an exit.
    EXPECT_FALSE(running->initWithDuration(1.0f, scene("D")));
}

// With no scene running there is nothing to come from, so the transition makes do with an empty
// one. It can then be the director's very first scene and still hand over as usual.
TEST_F(DirectorFrameTest, TransitionWithoutRunningSceneComesFromAnEmptyScene)
{
    ProbeTransition* transition = ProbeTransition::create("T", &log, scene("B"));
    ASSERT_NE(nullptr, transition);
    ASSERT_NE(nullptr, transition->getOutScene());
    EXPECT_EQ(0, transition->getOutScene()->getChildrenCount());
    // Read before the run, as the transition may be gone after its hand-over.
    Scene* in = transition->getInScene();
    director->runWithScene(transition);
    pass();
    pass();
    transition->finish();
    pass();
    pass();
    EXPECT_EQ(in, director->getRunningScene());
}

TEST_F(DirectorFrameTest, NoEventReachesAListenerWhileATransitionRuns)
{
    director->runWithScene(scene("A"));
    // This one pass has no time, so A is still pending when the transition replaces it.
    pass();
    int heard = 0;
    director->getEventDispatcher()->addCustomEventListener("probe", [&heard](EventCustom*) { ++heard; });
    ProbeTransition* transition = ProbeTransition::create("T", &log, scene("B"));
    director->replaceScene(transition);
    pass();
    director->getEventDispatcher()->dispatchCustomEvent("probe");
    EXPECT_EQ(0, heard);
    // A transition that runs no actions keeps input off until it is finished.
    pass();
    pass();
    director->getEventDispatcher()->dispatchCustomEvent("probe");
    EXPECT_EQ(0, heard);
    transition->finish();
    pass();
    pass();
    director->getEventDispatcher()->dispatchCustomEvent("probe");
    // Just the last of the three events arrives: those sent during the transition are dropped and
    // not kept for later.
    EXPECT_EQ(1, heard);
}

// Transitions with real actions, counted: each cycle must end with every transition and scene
// it made destroyed, whatever way the transition ended.
class CountedTransitionScene : public Scene
{
public:
    // Counts as live from construction until the last reference is gone. The pool holds the first
    // reference, so a scene that nobody takes is destroyed when the pool is emptied.
    static CountedTransitionScene* create()
    {
        auto* scene = new CountedTransitionScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    // Shared by the instances of the class: up in the constructor, down in the destructor, so it
    // shows how many exist at this moment.
    static inline int live = 0;

protected:
    CountedTransitionScene() { ++live; }
    ~CountedTransitionScene() override { --live; }
};

// A real moving transition with the same count. Its actions act on the scenes, so an action that
// was never stopped can keep a scene alive and show up in the numbers.
class CountedMoveIn : public TransitionMoveInL
{
public:
    static CountedMoveIn* create(float duration, Scene* scene)
    {
        return initialised(new CountedMoveIn(), duration, scene);
    }
    static inline int live = 0;

protected:
    CountedMoveIn() { ++live; }
    ~CountedMoveIn() override { --live; }
};

TEST_F(DirectorFrameTest, TransitionCyclesFreeEverythingHoweverTheyEnd)
{
    // At 1/60 s per pass this is about three frames, short enough to run to its natural end in
    // each cycle.
    constexpr float kShort = 0.05f;
    director->runWithScene(CountedTransitionScene::create());
    pass();
    pass();
    auto runUntilPlain = [this]()
    {
        // The switch to a pending transition happens in the next pass.
        pass();
        // The limit of 20 passes keeps a transition that never ends from hanging the test; the
        // check after the loop then reports it.
        for (int i = 0; i < 20 && dynamic_cast<TransitionScene*>(director->getRunningScene()) != nullptr; ++i)
            pass();
        // A failing assertion inside the lambda leaves the lambda and not the test, so the cycles
        // go on.
        ASSERT_EQ(nullptr, dynamic_cast<TransitionScene*>(director->getRunningScene()));
    };
    const std::function<void()> cycles[] = {
        // A full run.
        [&]()
        {
            director->replaceScene(CountedMoveIn::create(kShort, CountedTransitionScene::create()));
            runUntilPlain();
        },
        // An early finish.
        [&]()
        {
            // One second is 60 frames, more than the 20 passes allowed for the wait, so reaching a
            // plain scene shows that the early finish did it.
            auto* transition = CountedMoveIn::create(1.0f, CountedTransitionScene::create());
            director->replaceScene(transition);
            pass();
            transition->finish();
            runUntilPlain();
        },
        // A mid-run replace.
        [&]()
        {
            director->replaceScene(CountedMoveIn::create(1.0f, CountedTransitionScene::create()));
            pass();
            pass();
            // Replaced in mid-run, with its actions still going. A single pass makes the switch,
            // and no transition is left to wait for.
            director->replaceScene(CountedTransitionScene::create());
            pass();
        },
        // A transition over a running one.
        [&]()
        {
            director->replaceScene(CountedMoveIn::create(1.0f, CountedTransitionScene::create()));
            pass();
            pass();
            // The first transition is still running and becomes the outgoing scene of the second.
            // Its own outgoing and incoming scenes must be freed along with it.
            director->replaceScene(CountedMoveIn::create(kShort, CountedTransitionScene::create()));
            pass();
            runUntilPlain();
        },
        // A pop of a pushed one.
        [&]()
        {
            director->pushScene(CountedMoveIn::create(1.0f, CountedTransitionScene::create()));
            pass();
            pass();
            // The scene under the transition comes back, so this cycle ends with the scene it
            // started from and a stack of one.
            director->popScene();
            pass();
        },
    };
    for (size_t kind = 0; kind < std::size(cycles); ++kind)
    {
        SCOPED_TRACE(kind);
        // A thousand rounds make a leak unmistakable: one lost object per cycle would leave a
        // count of 1000.
        for (int cycle = 0; cycle < 1000; ++cycle)
            cycles[kind]();
        // A few more passes empty the pool and carry out what is still pending before anything is
        // counted.
        for (int settle = 0; settle < 3; ++settle)
            pass();
        EXPECT_EQ(0, CountedMoveIn::live);
        // The one scene left is the running one. It must not have an action left on it either,
        // since a transition's move could otherwise go on after the hand-over.
        EXPECT_EQ(1, CountedTransitionScene::live);
        EXPECT_EQ(1, director->getSceneStackSize());
        EXPECT_EQ(0, director->getActionManager()->getNumberOfRunningActionsInTarget(director->getRunningScene()));
    }
}

} // namespace
} // namespace tesmo::test
