#pragma once

#include <cstdint>

namespace gotyeapi
{

// Stand-in for the voice-chat kit on this platform. The engine pumps the kit from
// the main thread once per timer update; until the kit itself is wired in, a pump
// only counts.
class GotyeAPI
{
public:
    static GotyeAPI* getInstance();

    GotyeAPI(const GotyeAPI&) = delete;
    GotyeAPI& operator=(const GotyeAPI&) = delete;

    // Lets the kit do its pending work and deliver its notifications. Main thread only.
    void mainLoop();

    // Pumps since the process started.
    uint64_t getMainLoopCount() const { return _mainLoopCount; }

private:
    GotyeAPI() = default;

    uint64_t _mainLoopCount = 0;
};

} // namespace gotyeapi
