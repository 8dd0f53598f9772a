#pragma once

namespace tesmo::platform
{

// Time source of the frame driver, in seconds on a monotonic scale. Tests supply
// one they step by hand, so frame pacing is checked without sleeping.
class FrameClock
{
public:
    virtual ~FrameClock() = default;

    virtual double now() const = 0;
    // Returns at the given time or later; at once when it has passed.
    virtual void sleepUntil(double time) = 0;
};

} // namespace tesmo::platform
