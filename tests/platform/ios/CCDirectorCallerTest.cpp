/*
 * Checks the clock that drives the Director: how seconds become refreshes per frame, when the
 * display link exists, and what a tick does to the Director. Setting the interval or starting the
 * main loop puts a link into the run loop, and stopping or destroying the caller takes it out.
 * Most of the tests let runRefreshes simulate the screen and compare the number of ticks it
 * returns. The drawing tests call the tick themselves and look at pixels or at the state left
 * after a shutdown.
 */
#include "platform/ios/CCDirectorCaller.h"
#include "core/Director.h"
#include "core/EventCustom.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "core/LayerColor.h"
#include "core/Scene.h"
#include "platform/FrameLoopFixture.h"
#include "platform/ios/GLView.h"
#include "platform/linux/FrameDriver.h"
#include "platform/linux/RunLoop.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using tesmo::CCDirectorCaller;
using tesmo::platform::RunLoop;

class CCDirectorCallerTest : public tesmo::testing::FrameLoopFixture
{
};

TEST_F(CCDirectorCallerTest, AnimationIntervalBecomesRefreshesPerFrameAndStartsTheClock)
{
    // Seconds times sixty, but at least one: 1/30 gives 2 and 0.25 gives 15, while 1/120 would
    // give a half and 0.0 nothing, and both are raised to 1.
    const std::pair<double, int> cases[] = {
        {1.0 / 30.0, 2}, {1.0 / 60.0, 1}, {0.25, 15}, {1.0 / 120.0, 1}, {0.0, 1}};
    for (auto [seconds, refreshes] : cases)
    {
        CCDirectorCaller* caller = CCDirectorCaller::sharedDirectorCaller();
        // With the clock stopped first, the link found below can only come from setting the
        // interval.
        caller->stopMainLoop();
        caller->setAnimationInterval(seconds);
        EXPECT_EQ(caller->interval(), refreshes) << seconds;
        ASSERT_NE(caller->displayLink(), nullptr) << seconds;
        EXPECT_TRUE(caller->displayLink()->isRunning());
        EXPECT_EQ(caller->displayLink()->getFrameInterval(), refreshes);

        const unsigned framesBefore = _director->getTotalFrames();
        // Sixty refreshes divided by the interval: 30 ticks for an interval of 2, 4 for 15 and 60
        // for 1.
        EXPECT_EQ(runRefreshes(60), 60 / refreshes) << seconds;
        // Every tick is one pass of the Director's loop.
        EXPECT_EQ(_director->getTotalFrames() - framesBefore, static_cast<unsigned>(60 / refreshes));
    }
}

TEST_F(CCDirectorCallerTest, StartingTwiceLeavesOneLink)
{
    CCDirectorCaller* caller = CCDirectorCaller::sharedDirectorCaller();
    caller->startMainLoop();
    caller->startMainLoop();
    EXPECT_EQ(RunLoop::main().getDisplayLinkCount(), 1u);
    EXPECT_TRUE(RunLoop::main().hasDisplayLink(caller->displayLink()));
    // Two links would tick twice per refresh.
    EXPECT_EQ(runRefreshes(10), 10);
}

TEST_F(CCDirectorCallerTest, StoppedClockFiresNothingAndDestroyEndsTheCaller)
{
    CCDirectorCaller* caller = CCDirectorCaller::sharedDirectorCaller();
    caller->setAnimationInterval(1.0 / 60.0);
    caller->stopMainLoop();
    EXPECT_EQ(caller->displayLink(), nullptr);
    EXPECT_EQ(RunLoop::main().getDisplayLinkCount(), 0u);
    EXPECT_EQ(runRefreshes(5), 0);

    // An interval other than 1, so that the fresh caller's value below cannot be a leftover of
    // this one.
    caller->setInterval(3);
    caller->startMainLoop();
    CCDirectorCaller::destroy();
    EXPECT_EQ(RunLoop::main().getDisplayLinkCount(), 0u);
    EXPECT_EQ(runRefreshes(5), 0);
    // A fresh caller starts over at one refresh per frame.
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->interval(), 1);
    // Asking for the caller creates it but does not start the clock.
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->displayLink(), nullptr);
}

// A pass draws into the Director's view whatever context another view made current since.
class CCDirectorCallerDrawTest : public tesmo::test::HeadlessView
{
protected:
    void SetUp() override
    {
        HeadlessView::SetUp();
        auto* scene = tesmo::Scene::create();
        scene->addChild(tesmo::LayerColor::create(tesmo::Color4B(255, 0, 0, 255)));
        director->runWithScene(scene);
        useSteppedClock(33334);
    }

    void TearDown() override
    {
        CCDirectorCaller::destroy();
        HeadlessView::TearDown();
    }

    // Runs one pass directly, so the number of passes does not depend on a link or on refreshes.
    static void tick() { CCDirectorCaller::sharedDirectorCaller()->doCaller(nullptr); }
};

TEST_F(CCDirectorCallerDrawTest, EveryPassDrawsIntoTheDirectorsViewAfterAnotherViewTookTheContext)
{
    tick();
    for (int pass = 0; pass < 3; ++pass)
    {
        // A second view, as a script's cc.GLView:createWithRect makes, and blue left in the buffer.
        tesmo::GLView* second = tesmo::GLView::createWithRect("second", tesmo::Rect(0, 0, 16, 16));
        ASSERT_TRUE(second->isOpenGLReady());
        // These calls act on whichever context is current. A pass that did not switch back to the
        // Director's view would draw its red scene elsewhere.
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        tick();
        // The point lies far outside the second view's 16 x 16 pixels. Red 255 with blue 0 is the
        // scene's layer; the blue clear would give the reverse.
        const auto pixel = tesmo::test::HeadlessGL::readPixel(320, 480);
        EXPECT_EQ(pixel[0], 255) << "pass " << pass;
        EXPECT_EQ(pixel[2], 0) << "pass " << pass;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CCDirectorCallerDrawTest, ATickAfterTheDirectorWasEndedEndsTheClockInsteadOfStartingANewRun)
{
    CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
    // The shutdown is carried out by the tick that follows, which is why the Director is looked up
    // after it.
    director->end();
    tick();
    // The shutdown ended the view, which ends the clock: nothing drives frames any more.
    EXPECT_EQ(tesmo::Director::getInstanceIfCreated(), nullptr);
    EXPECT_EQ(RunLoop::main().getDisplayLinkCount(), 0u);
    // Starting the clock again must not bring the Director back: the tick finds none, creates none
    // and leaves no link behind.
    CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
    tick();
    EXPECT_EQ(tesmo::Director::getInstanceIfCreated(), nullptr);
    EXPECT_EQ(RunLoop::main().getDisplayLinkCount(), 0u);
    // The shutdown left the fixture's pointers dangling. TearDown needs a live Director and must
    // not touch the ended view.
    director = tesmo::Director::getInstance();
    view = nullptr;
}

TEST_F(CCDirectorCallerTest, PassMayEndTheCallerOrChangeTheInterval)
{
    int passes = 0;
    auto* listener = _director->getEventDispatcher()->addCustomEventListener(
        tesmo::Director::EVENT_AFTER_DRAW,
        [&](tesmo::EventCustom*)
        {
            // As the director's shutdown ends the clock from inside its own tick.
            if (++passes == 2)
                CCDirectorCaller::destroy();
            else
                CCDirectorCaller::sharedDirectorCaller()->setAnimationInterval(1.0 / 60.0);
        });
    // An interval of 0.25 s is 15 refreshes, so the first pass comes on the fifteenth. It sets the
    // interval to one refresh, the very next refresh makes the second pass, and that pass destroys
    // the caller, so ten more refreshes tick nothing.
    CCDirectorCaller::sharedDirectorCaller()->setAnimationInterval(0.25);
    EXPECT_EQ(runRefreshes(15), 1);
    EXPECT_EQ(runRefreshes(1), 1);
    EXPECT_EQ(runRefreshes(10), 0);
    // The callback holds a reference to the local counter, so it must be gone before this function
    // returns.
    _director->getEventDispatcher()->removeEventListener(listener);
    EXPECT_EQ(passes, 2);
}

} // namespace
