/*
 * Checks the view controller's fixed answers on orientation and the status bar, then starts the
 * whole application and sends it one resize event. The event enters through
 * AppController::handlePlatformEvent, and its effects are read back from the surface, the GL view,
 * OpenGL's own viewport, the after-draw event and the application object. The fixture owns both
 * the recording application and the controller, and removes the singletons the start leaves
 * behind.
 */
#include "RootViewController.h"

#include "AppController.h"
#include "AppDelegate.h"
#include "core/EventCustom.h"
#include "core/EventDispatcher.h"
#include "platform/ios/CCEAGLView.h"
#include "platform/ios/GLView.h"
#include "platform/linux/GLSurface.h"
#include "proj.ios_mac/sharefiles/MyPlatform.h"
#include "proj.ios_mac/sharefiles/PollingUtils.h"
#include "runtime-src/RuntimeFixture.h"

#include <GLES2/gl2.h>

#include <utility>
#include <vector>

namespace tesmo::test
{
namespace
{

using Orientation = RootViewController::InterfaceOrientation;

TEST(RootViewControllerAnswersTest, TurnsToLandscapeOnlyOnTheOldQueryAndHidesTheStatusBar)
{
    RootViewController controller;
    const std::pair<Orientation, bool> cases[] = {
        {Orientation::Portrait, false},
        {Orientation::PortraitUpsideDown, false},
        {Orientation::LandscapeRight, true},
        {Orientation::LandscapeLeft, true},
    };
    for (const auto& [orientation, turns] : cases)
        EXPECT_EQ(controller.shouldAutorotateToInterfaceOrientation(orientation), turns)
            << static_cast<int>(orientation);
    EXPECT_EQ(controller.supportedInterfaceOrientations(), 26u);
    EXPECT_TRUE(controller.shouldAutorotate());
    EXPECT_TRUE(controller.prefersStatusBarHidden());
}

// The application as the shell has it, hearing the view's size after a turn or a resize.
class SizeRecordingApp : public AppDelegate
{
public:
    // Keeping every call, not just the last, makes a repeated or swapped notification fail the
    // comparison at the end.
    void applicationScreenSizeChanged(int newWidth, int newHeight) override
    {
        sizes.emplace_back(newWidth, newHeight);
    }

    std::vector<std::pair<int, int>> sizes;
};

class RootViewControllerTest : public RuntimeFixture
{
protected:
    // The controller is destroyed here by hand because members are otherwise destroyed only after
    // TearDown, when the two singletons would already have been reset.
    void TearDown() override
    {
        RuntimeFixture::TearDown();
        controller.reset();
        PollingUtils::destroyInstanceForTesting();
        MyPlatform::resetForTesting();
    }

    // Nothing hands this object to the controller; that it exists before the start is enough for
    // it to be told the new size.
    SizeRecordingApp app;
    std::unique_ptr<AppController> controller;
};

TEST_F(RootViewControllerTest, AResizedWindowRefreshesSurfaceFrameAndViewportDrawsAtOnceAndTellsTheApp)
{
    writeScript("src/main.lua", "\n");
    controller = std::make_unique<AppController>(Size(64, 96));
    ASSERT_TRUE(controller->didFinishLaunchingWithOptions());
    ASSERT_NE(controller->getViewController(), nullptr);
    Director* director = Director::getInstance();
    GLView* glView = director->getOpenGLView();
    auto* eaglView = static_cast<CCEAGLView*>(glView->getEAGLView());
    EXPECT_EQ(controller->getViewController()->getView(), eaglView);
    EXPECT_TRUE(controller->getViewController()->wantsFullScreenLayout());
    // The first pass after the start has no time to advance and draws nothing.
    director->mainLoop();
    int frames = 0;
    director->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_DRAW,
                                                           [&](EventCustom*) { ++frames; });

    // The window goes from 64x96 upright to 128x80 lying, so a mix-up of width and height shows in
    // the checks.
    platform::PlatformEvent resize;
    resize.type = platform::PlatformEvent::Type::Resize;
    resize.width = 128;
    resize.height = 80;
    controller->handlePlatformEvent(resize);

    EXPECT_EQ(eaglView->surfaceSize(), Size(128, 80));
    EXPECT_EQ(eaglView->context()->getPixelWidth(), 128);
    EXPECT_EQ(glView->getFrameSize(), Size(128, 80));
    // The game's design resolution stays; show-all fits it into the new frame, centred.
    EXPECT_EQ(glView->getDesignResolutionSize(), Size(640, 960));
    // The scale is the smaller of 128/640 = 0.2 and 80/960 = 0.083, so height decides: the width
    // is about 53.33 and the left margin about 37.33. The integer viewport below cuts that width
    // to 53.
    const Rect viewport = glView->getViewPortRect();
    EXPECT_FLOAT_EQ(viewport.size.height, 80.0f);
    EXPECT_NEAR(viewport.size.width, 640.0f * 80.0f / 960.0f, 0.01f);
    EXPECT_NEAR(viewport.origin.x, (128.0f - viewport.size.width) / 2.0f, 0.01f);
    GLint drawn[4] = {};
    glGetIntegerv(GL_VIEWPORT, drawn);
    EXPECT_EQ(drawn[2], static_cast<GLint>(viewport.size.width));
    EXPECT_EQ(drawn[3], 80);
    EXPECT_EQ(frames, 1) << "the resized surface is drawn at once";
    EXPECT_EQ(app.sizes, (std::vector<std::pair<int, int>>{{128, 80}}));
}

} // namespace
} // namespace tesmo::test
