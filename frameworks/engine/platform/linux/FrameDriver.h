#pragma once

#include <cstdint>
#include <functional>

namespace tesmo::platform
{

class Accelerometer;
class EventPump;
class FrameClock;

// Stand-in for the display link: fires a callback every `frame interval` display
// refreshes of 1/60 s. At most one link exists; starting again replaces it. On
// every tick it first pumps the platform's events and the accelerometer (whatever
// the engine does with the frame), then calls the tick callback. Main thread only.
class FrameDriver
{
public:
    static constexpr double kRefreshPeriod = 1.0 / 60.0;
    static constexpr int kMaxFrameInterval = 3600;

    using TickCallback = std::function<void()>;

    explicit FrameDriver(FrameClock& clock);

    // Refreshes per frame for an interval in seconds: t x 60 truncated, at least 1
    // (1/30 s gives 2, 1/60 s gives 1, 0.25 s gives 15), at most kMaxFrameInterval.
    static int frameIntervalForSeconds(double seconds);

    void setTickCallback(TickCallback callback);
    // Either may be null; neither is owned.
    void setEventPump(EventPump* pump);
    void setAccelerometer(Accelerometer* accelerometer);

    // Stops, takes the new interval and starts again: setting an interval always
    // leaves the driver running.
    void setAnimationInterval(double seconds);
    // Refreshes per frame (clamped to 1..kMaxFrameInterval); a running link keeps
    // its pace until it is started again.
    void setFrameInterval(int refreshes);
    int getFrameInterval() const { return frameInterval_; }

    // Replaces any running link by a new one whose first tick is one frame
    // interval from now.
    void start();
    // Ends the link; no tick fires until the next start.
    void stop();
    // Stops and forgets the callback, pump and accelerometer, as when the driver is
    // torn down.
    void invalidate();
    bool isRunning() const { return running_; }

    // Fires the tick when it is due. Returns whether it fired. Ticks missed while
    // nobody polled are dropped, as a display link drops refreshes.
    bool poll();

    // Runs until `shouldStop` says so, sleeping on the clock between ticks. While
    // stopped it still pumps events once per refresh, so quitting always works.
    void runUntil(const std::function<bool()>& shouldStop);

    double getNextTickTime() const { return nextTick_; }
    std::uint64_t getTickCount() const { return tickCount_; }

private:
    double framePeriod() const;
    void advancePastNow(double now);
    void pumpInput();

    FrameClock& clock_;
    TickCallback callback_;
    EventPump* pump_ = nullptr;
    Accelerometer* accelerometer_ = nullptr;
    int frameInterval_ = 1;
    bool running_ = false;
    double nextTick_ = 0.0;
    std::uint64_t tickCount_ = 0;
};

} // namespace tesmo::platform
