#pragma once

#include "core/EventKeyboard.h"
#include "core/math/Size.h"
#include "platform/Application.h"

namespace tesmo
{

class Event;

// The game's application object: sets the Director up, installs the Lua engine with the shell's
// script modules and runs "src/main.lua"; forwards the background and foreground notices to the
// scripts, the frame clock and the music.
class AppDelegate : public Application
{
public:
    static constexpr float kDesignWidth = 640.0f;
    static constexpr float kDesignHeight = 960.0f;
    static constexpr double kAnimationInterval = 1.0 / 30.0;
    static constexpr int kKeyboardListenerPriority = 1;
    static constexpr int kDeleteBackwardKeyCode = 20;
    static constexpr const char* kStartScript = "src/main.lua";

    AppDelegate() = default;
    // Ends the audio engine before the application part goes.
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Whether "src/main.lua" could not be loaded or raised an error at launch.
    bool startScriptFailed() const { return _startScriptFailed; }

    // Width 640 and a height that keeps the window's ratio, never below 960.
    static Size designResolutionFor(const Size& windowSize);
    static void keyEventCallback(EventKeyboard::KeyCode code, Event* event);

private:
    bool _startScriptFailed = false;
};

} // namespace tesmo
