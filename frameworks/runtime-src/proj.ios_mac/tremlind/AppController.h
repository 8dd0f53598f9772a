#pragma once

#include "core/math/Size.h"
#include "platform/linux/PlatformEvent.h"

#include <functional>
#include <memory>

namespace tesmo
{

class CCEAGLView;
class RootViewController;

namespace platform
{
class EventPump;
}

// The platform side of the application: creates the view the game draws into, starts the
// application and turns the window's notices into the life-cycle calls, in the platform's order.
// Main thread only.
class AppController
{
public:
    // The screen the window fills, in points.
    explicit AppController(const Size& screenSize);
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // False when no view can be created; nothing runs then.
    bool didFinishLaunchingWithOptions();
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();
    void applicationDidReceiveMemoryWarning();

    // Runs the main run loop until `shouldStop` says so, the window or a signal asks to quit, or
    // nothing drives frames any more (the Director was ended).
    void runUntil(const std::function<bool()>& shouldStop);
    bool quitRequested() const;
    // Whether the last run ended because no display link was left to drive it.
    bool endedUndriven() const { return _endedUndriven; }

    // The controller hosting the view; null before launching.
    RootViewController* getViewController() const { return _viewController.get(); }

    // One window notice, as the event pump delivers it.
    void handlePlatformEvent(const platform::PlatformEvent& event);

private:
    Size _screenSize;
    CCEAGLView* _eaglView = nullptr;
    std::unique_ptr<RootViewController> _viewController;
    std::unique_ptr<platform::EventPump> _eventPump;
    bool _quitRequested = false;
    bool _endedUndriven = false;
};

} // namespace tesmo
