#pragma once

#include "platform/linux/FrameClock.h"

#include <chrono>

namespace tesmo::platform
{

// The real clock: seconds since this clock was made, from std::chrono::steady_clock.
class SteadyFrameClock : public FrameClock
{
public:
    SteadyFrameClock();

    double now() const override;
    void sleepUntil(double time) override;

private:
    std::chrono::steady_clock::time_point origin_;
};

} // namespace tesmo::platform
