/*
 * Checks a view on a real window by running the same test in two processes. The parent starts a
 * child with the window setting, and the child creates the view, feeds it mouse events and looks
 * at the touches that arrive. Events travel from the SDL queue through the event pump to the
 * Director's dispatcher, so the pump must be attached to the surface and given to the run loop
 * before the clicks are pushed.
 */
#include "platform/ios/GLView.h"

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerTouchAllAtOnce.h"
#include "core/Touch.h"
#include "platform/WindowedChildProcess.h"
#include "platform/ios/CCEAGLView.h"
#include "platform/linux/EventPump.h"
#include "platform/linux/GLSurface.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/VideoSystem.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/time.h>

#include <vector>

namespace tesmo::test
{
namespace
{

constexpr const char* kChildVariable = "TESMO_WINDOWED_VIEW_CHILD";
// Has to match the suite and test name at the end of the file, because the child is started by
// this name.
constexpr const char* kChildTest = "GLViewWindow.TheRunAsksForAWindowAndTheViewTakesItsClicks";

void pushClick(Uint32 type, Uint32 windowId, int x, int y)
{
    SDL_Event event{};
    event.type = type;
    event.button.windowID = windowId;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    // SDL returns 1 only when the event was queued; 0 means it was filtered out. A failure here
    // leaves this helper but not its caller.
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Runs with TESMO_WINDOW=1 under an X server: the view's surface is a real window,
// it draws and presents, and a click in it reaches a touch listener at the next frame.
void checkWindowedViewInChild()
{
    Director* director = Director::getInstance();
    GLView* view = GLView::createWithRect("window", Rect(0, 0, 320, 240));
    ASSERT_TRUE(view != nullptr && view->isOpenGLReady());
    auto* eaglView = static_cast<CCEAGLView*>(view->getEAGLView());
    ASSERT_TRUE(eaglView->context()->isWindowed());
    EXPECT_STREQ(platform::VideoSystem::getDriverName(), "x11");
    director->setOpenGLView(view);
    long long microseconds = 1000000;
    // A fixed step makes frame times independent of the machine. The first call gives 1016667
    // microseconds, that is 1 second and 16667 microseconds.
    director->setClock(
        [&microseconds](timeval* now)
        {
            microseconds += 16667;
            now->tv_sec = static_cast<time_t>(microseconds / 1000000);
            now->tv_usec = static_cast<suseconds_t>(microseconds % 1000000);
            return true;
        });

    std::vector<EventTouch::EventCode> phases;
    std::vector<Vec2> points;
    auto* listener = EventListenerTouchAllAtOnce::create();
    auto record = [&](EventTouch::EventCode code)
    {
        // The code is copied into the returned function, since the parameter is gone by the time a
        // touch arrives. The two vectors are captured by reference and outlive the frames run
        // here.
        return [&phases, &points, code](const std::vector<Touch*>& touches, Event*)
        {
            phases.push_back(code);
            points.push_back(touches.front()->getLocationInView());
        };
    };
    listener->onTouchesBegan = record(EventTouch::EventCode::BEGAN);
    listener->onTouchesEnded = record(EventTouch::EventCode::ENDED);
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    platform::EventPump pump;
    pump.attachSurface(eaglView->context());
    platform::RunLoop::main().setEventPump(&pump);
    // One frame is run before any input, so the clicks meet a Director that is already going.
    director->mainLoop();
    const Uint32 windowId = eaglView->context()->getWindowId();
    pushClick(SDL_MOUSEBUTTONDOWN, windowId, 10, 20);
    pushClick(SDL_MOUSEBUTTONUP, windowId, 12, 22);
    // Takes the queued clicks from SDL; the loop pass after it is the frame in which the listener
    // must have both.
    pump.pump();
    director->mainLoop();
    EXPECT_EQ(
        (std::vector<EventTouch::EventCode>{EventTouch::EventCode::BEGAN, EventTouch::EventCode::ENDED}),
        phases);
    EXPECT_EQ((std::vector<Vec2>{Vec2(10, 20), Vec2(12, 22)}), points);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    view->setIMEKeyboardState(true);
    EXPECT_TRUE(pump.isTextInputActive());
    view->setIMEKeyboardState(false);

    // The pump is a local object, so the run loop must let go of it before this function returns.
    platform::RunLoop::main().setEventPump(nullptr);
    director->end();
    director->mainLoop();
}

TEST(GLViewWindow, TheRunAsksForAWindowAndTheViewTakesItsClicks)
{
    // Without this branch the child would start a child of its own instead of running the checks.
    if (isWindowedChild(kChildVariable))
        checkWindowedViewInChild();
    else
        runTestInWindowedChild(kChildVariable, kChildTest, "TESMO_WINDOW=1");
}

} // namespace
} // namespace tesmo::test
