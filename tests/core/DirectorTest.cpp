#include "core/Director.h"

#include "SceneGraphProbes.h"
#include "core/DisplayLinkDirector.h"
#include "core/EventCustom.h"
#include "core/EventDispatcher.h"
#include "core/LegacyMatrixFunctions.h"
#include "core/Scene.h"
#include "core/Scheduler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tesmo::test
{
namespace
{

constexpr float kTolerance = 1e-3f;

// A director whose clock advances by one 60th of a second per reading.
class DirectorFrameTest : public SceneGraphTest
{
protected:
    void SetUp() override
    {
        SceneGraphTest::SetUp();
        director->setClock(
            [this](timeval* now)
            {
                now->tv_sec = microseconds / 1000000;
                now->tv_usec = static_cast<suseconds_t>(microseconds % 1000000);
                microseconds += 16667;
                return clockWorks;
            });
    }

    ProbeScene* scene(const char* label) { return ProbeScene::create(label, &log); }

    // Runs one pass and returns what it logged.
    CallLog pass()
    {
        log.clear();
        director->mainLoop();
        return log;
    }

    long long microseconds = 1000000;
    bool clockWorks = true;
};

TEST_F(DirectorFrameTest, FirstPassAfterRunWithSceneOrResumeHasNoTime)
{
    director->runWithScene(scene("A"));
    EXPECT_TRUE(pass().empty());
    EXPECT_FLOAT_EQ(0.0f, director->getDeltaTime());
    EXPECT_EQ(0u, director->getTotalFrames());

    EXPECT_EQ((CallLog{"A enter", "A enterDone"}), pass());
    EXPECT_NEAR(1.0f / 60.0f, director->getDeltaTime(), 1e-4f);
    EXPECT_EQ(1u, director->getTotalFrames());

    // Pausing restarts the animation at 4 frames per second, which starts without time too.
    director->pause();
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

TEST_F(DirectorFrameTest, PushKeepsTheLowerSceneAndPopCleansTheUpperOne)
{
    director->runWithScene(scene("A"));
    pass();
    pass();
    director->pushScene(scene("B"));
    EXPECT_EQ((CallLog{"A exitStart", "A exit", "B enter", "B enterDone"}), pass());
    EXPECT_EQ(2, director->getSceneStackSize());

    director->popScene();
    EXPECT_EQ((CallLog{"B exitStart", "B exit", "B cleanup", "A enter", "A enterDone"}), pass());
    EXPECT_EQ(1, director->getSceneStackSize());

    director->popScene();
    EXPECT_TRUE(director->isPurgeDirectorInNextLoop());
}

TEST_F(DirectorFrameTest, PopToLevelOneCleansEveryUpperScene)
{
    director->runWithScene(scene("1"));
    director->pushScene(scene("2"));
    director->pushScene(scene("3"));
    director->pushScene(scene("4"));
    pass();
    EXPECT_EQ((CallLog{"4 enter", "4 enterDone"}), pass());

    log.clear();
    director->popToRootScene();
    EXPECT_EQ((CallLog{"3 cleanup", "2 cleanup"}), log);
    EXPECT_EQ((CallLog{"4 exitStart", "4 exit", "4 cleanup", "1 enter", "1 enterDone"}), pass());
    EXPECT_EQ(1, director->getSceneStackSize());

    director->popToSceneStackLevel(5);
    director->popToSceneStackLevel(-1);
    EXPECT_FALSE(director->isPurgeDirectorInNextLoop());
    director->popToSceneStackLevel(0);
    EXPECT_TRUE(director->isPurgeDirectorInNextLoop());
}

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

TEST_F(DirectorFrameTest, TransitionTakesOverTheExitAndTheEnter)
{
    director->runWithScene(scene("A"));
    pass();
    pass();
    director->replaceScene(ProbeTransition::create("T", &log));
    EXPECT_EQ((CallLog{"T enter", "T enterDone"}), pass());

    // The finished transition hands over to its incoming scene, which it has entered itself.
    director->replaceScene(scene("B"));
    EXPECT_EQ((CallLog{"T exitStart", "T exit", "T cleanup"}), pass());
}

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

TEST_F(DirectorFrameTest, StoppedAnimationDrawsNothingAndEndReleasesTheDirector)
{
    director->runWithScene(scene("A"));
    auto* displayLink = static_cast<DisplayLinkDirector*>(director);
    displayLink->stopAnimation();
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
    EXPECT_EQ(1u, director->getReferenceCount());
    EXPECT_EQ(0, director->getSceneStackSize());
    director->release();
}

TEST_F(DirectorFrameTest, ActionManagerAndSchedulerRunOncePerFrame)
{
    int updates = 0;
    director->getScheduler()->schedulePerFrame([&](float) { ++updates; }, this, 0, false);
    director->runWithScene(scene("A"));
    pass();
    pass();
    pass();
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
    dispatcher->setEnabled(true);
    for (const char* name :
         {Director::EVENT_AFTER_UPDATE, Director::EVENT_AFTER_VISIT, Director::EVENT_AFTER_DRAW})
    {
        dispatcher->addCustomEventListener(name,
                                           [this](EventCustom* event)
                                           {
                                               EXPECT_EQ(director, event->getUserData());
                                               log.push_back(event->getEventName());
                                           });
    }
    director->runWithScene(scene("A"));
    pass();
    EXPECT_EQ((CallLog{"director_after_update", "A enter", "A enterDone", "director_after_visit",
                       "director_after_draw"}),
              pass());
    director->pause();
    pass();
    EXPECT_EQ((CallLog{"director_after_visit", "director_after_draw"}), pass());
}

TEST_F(DirectorFrameTest, ProjectionChangeIsAnnouncedOnce)
{
    int announcements = 0;
    director->getEventDispatcher()->setEnabled(true);
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_PROJECTION_CHANGED,
                                                           [&](EventCustom*) { ++announcements; });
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
    director->popMatrix(modelView);
    director->popMatrix(modelView);
    EXPECT_EQ(1u, director->getMatrixStackDepth(modelView));
    EXPECT_EQ(translation, director->getMatrix(modelView));

    director->pushMatrix(modelView);
    director->multiplyMatrix(modelView, translation);
    EXPECT_FLOAT_EQ(2.0f, director->getMatrix(modelView).m[12]);
    director->popMatrix(modelView);
    EXPECT_EQ(translation, director->getMatrix(modelView));

    // Unknown stacks are ignored; reading one reads the model-view stack.
    const auto unknown = static_cast<MATRIX_STACK_TYPE>(7);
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

TEST_F(DirectorMatrixTest, LegacyFunctionsActOnTheModelViewStack)
{
    const auto modelView = MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;
    kmGLPushMatrix();
    kmGLTranslatef(4, 5, 6);
    EXPECT_EQ(2u, director->getMatrixStackDepth(modelView));
    EXPECT_FLOAT_EQ(5.0f, director->getMatrix(modelView).m[13]);
    kmGLLoadMatrix(nullptr);
    EXPECT_FLOAT_EQ(5.0f, director->getMatrix(modelView).m[13]);
    const Mat4 identity;
    kmGLLoadMatrix(&identity);
    EXPECT_EQ(identity, director->getMatrix(modelView));
    kmGLPopMatrix();
    kmGLPopMatrix();
    EXPECT_EQ(1u, director->getMatrixStackDepth(modelView));
    EXPECT_EQ(Mat4::IDENTITY, director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION));
}

TEST_F(DirectorMatrixTest, ThreeDimensionalProjectionShowsTheWindowAtItsSize)
{
    director->setWinSize(Size(640, 960));
    director->setProjection(Director::Projection::_3D);
    EXPECT_NEAR(830.02f, director->getZEye(), 0.01f);

    Mat4 clip;
    director->GLToClipTransform(&clip);
    Vec4 centre;
    clip.transformVector(Vec4(320, 480, 0, 1), &centre);
    EXPECT_NEAR(0.0f, centre.x / centre.w, kTolerance);
    EXPECT_NEAR(0.0f, centre.y / centre.w, kTolerance);
    // The eye distance is h / 1.1566, a hair beyond the exact 60-degree one, so the
    // window's corners land within a point of the screen's.
    Vec4 corner;
    clip.transformVector(Vec4(640, 960, 0, 1), &corner);
    EXPECT_NEAR(1.0f, corner.x / corner.w, 0.005f);
    EXPECT_NEAR(1.0f, corner.y / corner.w, 0.005f);

    const Vec2 topLeft = director->convertToGL(Vec2(0, 0));
    EXPECT_NEAR(0.0f, topLeft.x, 1.0f);
    EXPECT_NEAR(960.0f, topLeft.y, 1.0f);
    for (const Vec2& view : {Vec2(0, 0), Vec2(100, 200), Vec2(640, 960)})
    {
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
    EXPECT_EQ(Size(640, 960), director->getWinSizeInPixels());
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(Director::Projection::_2D, director->getProjection());
    const Vec2 scene = director->convertToGL(Vec2(10, 30));
    EXPECT_NEAR(10.0f, scene.x, kTolerance);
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
    EXPECT_EQ(nullptr, director->getOpenGLView());
    EXPECT_EQ(Size::ZERO, director->getVisibleSize());

    director->setNotificationNode(node);
    EXPECT_EQ(node, director->getNotificationNode());
    director->setNotificationNode(nullptr);
}

} // namespace
} // namespace tesmo::test
