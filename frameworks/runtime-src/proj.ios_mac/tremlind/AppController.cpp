/*
 * Builds the view, hands it to the Director, connects the event pump to the main run loop and then
 * starts the application and the channel platform. From then on the pump delivers window events to
 * handlePlatformEvent, which calls the matching life-cycle method; those pass the change on to the
 * Director, the Application or MyPlatform. A quit event only sets a flag, which runUntil reads
 * each time the loop checks whether to stop.
 */
#include "AppController.h"

#include "RootViewController.h"
#include "core/Director.h"
#include "core/Log.h"
#include "platform/Application.h"
#include "platform/ios/CCEAGLView.h"
#include "platform/ios/GLView.h"
#include "platform/linux/EventPump.h"
#include "platform/linux/LocalNotifications.h"
#include "platform/linux/QuitSignals.h"
#include "platform/linux/RunLoop.h"
#include "proj.ios_mac/sharefiles/MyPlatform.h"
#include "proj.ios_mac/sharefiles/ShellNativeClasses.h"

namespace tesmo
{

AppController::AppController(const Size& screenSize) : _screenSize(screenSize) {}

AppController::~AppController()
{
    // The loop has only a raw pointer to the pump, which is destroyed after this body, so it must
    // be taken back first. The comparison leaves a pump that someone else has set since in place.
    platform::RunLoop& loop = platform::RunLoop::main();
    if (_eventPump != nullptr && loop.getEventPump() == _eventPump.get())
    {
        loop.setEventPump(nullptr);
    }
    if (_eaglView != nullptr)
    {
        _eaglView->release();
    }
}

bool AppController::didFinishLaunchingWithOptions()
{
    // The window is the view's own surface here, so the view takes the screen's bounds.
    const Rect bounds(0.0f, 0.0f, _screenSize.width, _screenSize.height);
    _eaglView = CCEAGLView::viewWithFrame(bounds, CCEAGLView::kColorFormatRGBA8, CCEAGLView::kDepth24Stencil8,
                                          false, nullptr, false, 0);
    // Returning here leaves the pump and controller null, which the destructor allows for.
    if (_eaglView == nullptr)
    {
        log("AppController: no view of %gx%g could be created", _screenSize.width, _screenSize.height);
        return false;
    }
    // This reference is the controller's own; the destructor's release balances it, also when
    // launching fails further down.
    _eaglView->retain();
    _viewController = std::make_unique<RootViewController>();
    _viewController->setWantsFullScreenLayout(true);
    _viewController->setView(_eaglView);

    GLView* glview = GLView::createWithEAGLView(_eaglView);
    if (glview == nullptr)
    {
        log("AppController: the GL view could not be created");
        return false;
    }
    // The Director has its view before run() below starts the application.
    Director::getInstance()->setOpenGLView(glview);

    _eventPump = std::make_unique<platform::EventPump>();
    _eventPump->attachSurface(_eaglView->context());
    _eventPump->setHandler([this](const platform::PlatformEvent& event) { handlePlatformEvent(event); });
    platform::RunLoop::main().setEventPump(_eventPump.get());

    // The native classes scripts may call exist from the start, as the platform's runtime has them.
    registerShellNativeClasses();
    Application::getInstance()->run();
    // Must come before initPlatform: its push step does nothing without an initializer, and a
    // second initPlatform would not make up for it.
    MyPlatform::setPushPollingInitializer(&MyPlatform::initPushPolling);
    MyPlatform::initPlatform();
    return true;
}

void AppController::applicationWillResignActive()
{
    Director::getInstance()->pause();
}

void AppController::applicationDidBecomeActive()
{
    Director::getInstance()->resume();
    // Clears the badge that a push notification shown in the background has set.
    platform::LocalNotifications::sharedInstance().setApplicationIconBadgeNumber(0);
    MyPlatform::appOnResume();
}

void AppController::applicationDidEnterBackground()
{
    Application::getInstance()->applicationDidEnterBackground();
    MyPlatform::appOnPause();
}

void AppController::applicationWillEnterForeground()
{
    Application::getInstance()->applicationWillEnterForeground();
}

void AppController::applicationWillTerminate() {}

void AppController::applicationDidReceiveMemoryWarning()
{
    Director::getInstance()->purgeCachedData();
}

bool AppController::quitRequested() const
{
    return _quitRequested || platform::QuitSignals::quitRequested();
}

void AppController::runUntil(const std::function<bool()>& shouldStop)
{
    platform::RunLoop& loop = platform::RunLoop::main();
    // Cleared at each start, so endedUndriven speaks of the latest run only.
    _endedUndriven = false;
    loop.runUntil(
        [&]
        {
            // The loop came round: a signal now is a request, not an escape from a stuck script.
            platform::QuitSignals::noteLoopAlive();
            // Without a display link no more frames are drawn, so a caller waiting for a frame
            // count would wait forever: with 10 asked for and the Director ended after 4, the run
            // stops here. Tested before the quit request, so such an end is reported as undriven
            // even if a quit was asked for as well.
            if (loop.getDisplayLinkCount() == 0)
            {
                _endedUndriven = true;
                return true;
            }
            // shouldStop is not called once a quit is requested, so a caller that counts in it
            // misses that last round.
            return quitRequested() || shouldStop();
        });
}

void AppController::handlePlatformEvent(const platform::PlatformEvent& event)
{
    using Type = platform::PlatformEvent::Type;
    switch (event.type)
    {
    case Type::WillResignActive:
        applicationWillResignActive();
        break;
    case Type::DidEnterBackground:
        applicationDidEnterBackground();
        break;
    case Type::WillEnterForeground:
        applicationWillEnterForeground();
        break;
    case Type::DidBecomeActive:
        applicationDidBecomeActive();
        break;
    case Type::Quit:
        // Nothing is torn down while the event is being handled; the loop ends at its next check.
        _quitRequested = true;
        break;
    case Type::Resize:
        // The view is laid out at its new size and the application hears of it, as after a turn.
        if (_viewController != nullptr)
            _viewController->viewDidChangeSize(event.width, event.height);
        break;
    case Type::Touches:
    case Type::InsertText:
    case Type::DeleteBackward:
    case Type::MarkedText:
        // Input waits for the view's next frame (GLView::pollInputEvents).
        break;
    }
}

} // namespace tesmo
