/*
 * Measures seconds from a start point taken at construction and turns such times back into
 * deadlines, so now() and sleepUntil() share one time scale.
 */
#include "platform/linux/SteadyFrameClock.h"

#include <thread>

namespace tesmo::platform
{

SteadyFrameClock::SteadyFrameClock() : origin_(std::chrono::steady_clock::now()) {}

double SteadyFrameClock::now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
}

void SteadyFrameClock::sleepUntil(double time)
{
    // A deadline already past makes sleep_until return without waiting.
    auto deadline = origin_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(time));
    std::this_thread::sleep_until(deadline);
}

} // namespace tesmo::platform
