#pragma once

#include <functional>
#include <limits>

namespace tesmo::platform
{

class FrameClock;

// A repeating timer of the main run loop, on the loop's clock. Its fire date may be put in the
// distant future, which pauses it, or the distant past, which makes it fire on the loop's next
// pass. After firing it is due again one interval later; ticks missed while nobody polled are
// dropped, not caught up. Main thread only.
class RunLoopTimer
{
public:
    static constexpr double kDistantFuture = std::numeric_limits<double>::infinity();
    static constexpr double kDistantPast = -std::numeric_limits<double>::infinity();

    // Created paused. An interval below one millisecond is raised to it.
    RunLoopTimer(FrameClock& clock, double intervalSeconds, std::function<void()> callback);

    void setFireDate(double time) { _fireDate = time; }
    double getFireDate() const { return _fireDate; }
    double getInterval() const { return _interval; }
    bool isPaused() const { return _fireDate == kDistantFuture; }

    // Fires when due; returns whether it fired.
    bool poll();
    // Pauses for good and drops the callback.
    void invalidate();

private:
    FrameClock& _clock;
    double _interval;
    std::function<void()> _callback;
    double _fireDate = kDistantFuture;
};

} // namespace tesmo::platform
