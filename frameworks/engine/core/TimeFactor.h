#pragma once

namespace tesmo
{

// The factors that multiply frame time (the scheduler's time scale, a Speed action's speed) are
// kept to those time recovers from: one frame of a factor that is not a number freezes every
// elapsed time it reaches for good, and one of -1e30 sends it back further than any later frames
// can make up.
struct TimeFactor
{
    // Either way from 0: a frame of 1/60 s moves time by at most about 17 s.
    static constexpr float kLargest = 1000.0f;

    // Finite and within kLargest of 0; otherwise logs that the owner refused it.
    static bool accept(float factor, const char* owner);
};

} // namespace tesmo
