#pragma once

#include "core/Director.h"

#include <memory>

#include <sys/time.h>

namespace tesmo::test
{

// Gives the Director a clock that advances by `step` microseconds at every reading. With the real
// clock two passes can fall within one microsecond, and a pass without time draws and updates
// nothing, so a test that counts passes would depend on how fast the machine is at that moment.
inline void useSteppedClock(Director* director, long long step = 16667)
{
    auto microseconds = std::make_shared<long long>(1000000);
    director->setClock(
        [microseconds, step](timeval* now)
        {
            now->tv_sec = static_cast<time_t>(*microseconds / 1000000);
            now->tv_usec = static_cast<suseconds_t>(*microseconds % 1000000);
            *microseconds += step;
            return true;
        });
}

} // namespace tesmo::test
