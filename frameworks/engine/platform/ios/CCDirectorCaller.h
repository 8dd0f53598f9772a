#pragma once

#include <atomic>
#include <memory>

namespace tesmo
{

namespace platform
{
class FrameDriver;
}

// The frame clock: owns the one display link of the program and, on every tick,
// makes the GL view's rendering context current and runs one pass of the
// Director's frame loop. Stopped means no link; every start goes through stopped,
// so there is never more than one. Main thread only.
class CCDirectorCaller
{
public:
    // The shared caller, created on first use with interval 1.
    static CCDirectorCaller* sharedDirectorCaller();
    // Stops the shared caller's link and ends the caller; the next
    // sharedDirectorCaller makes a fresh one. Safe from inside a tick.
    static void destroy();

    ~CCDirectorCaller();
    CCDirectorCaller(const CCDirectorCaller&) = delete;
    CCDirectorCaller& operator=(const CCDirectorCaller&) = delete;

    // Replaces any running link by a new one at the current interval, attached to
    // the main run loop.
    void startMainLoop();
    // Invalidates the link; an invalidated link fires no more.
    void stopMainLoop();
    // Takes interval x 60 refreshes per frame (below one refresh counts as one)
    // and starts a new link at once, also when the clock was stopped.
    void setAnimationInterval(double interval);

    // One tick of the link: makes the Director's GL view's context current (another
    // view may have taken it since), then runs one pass of the Director's frame loop.
    // A tick that finds no Director ends the clock instead: nothing is left to drive.
    void doCaller(platform::FrameDriver* sender);

    int interval() const { return _interval.load(); }
    void setInterval(int interval) { _interval.store(interval); }

    // The running link; null while stopped.
    platform::FrameDriver* displayLink() const { return _displayLink.get(); }

private:
    CCDirectorCaller() = default;

    std::shared_ptr<platform::FrameDriver> _displayLink;
    std::atomic<int> _interval{1};
};

} // namespace tesmo
