#include "platform/linux/RunLoopTimer.h"

#include "platform/linux/FrameClock.h"

#include <algorithm>

namespace tesmo::platform
{

namespace
{

constexpr double kShortestInterval = 0.001;

} // namespace

RunLoopTimer::RunLoopTimer(FrameClock& clock, double intervalSeconds, std::function<void()> callback)
    : _clock(clock), _interval(std::max(intervalSeconds, kShortestInterval)), _callback(std::move(callback))
{
}

bool RunLoopTimer::poll()
{
    const double now = _clock.now();
    if (isPaused() || _fireDate > now)
        return false;
    // Due again one interval after the date it was due, or after now when that has passed too.
    const double next = _fireDate + _interval;
    _fireDate = next > now ? next : now + _interval;
    // A copy: the callback may invalidate this timer.
    const std::function<void()> callback = _callback;
    if (callback)
        callback();
    return true;
}

void RunLoopTimer::invalidate()
{
    _fireDate = kDistantFuture;
    _callback = nullptr;
}

} // namespace tesmo::platform
