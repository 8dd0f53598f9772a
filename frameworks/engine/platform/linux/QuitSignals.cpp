#include "platform/linux/QuitSignals.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <ctime>

namespace tesmo::platform
{

namespace
{

constexpr int kSignals[] = {SIGINT, SIGTERM};

std::atomic<int> gSignalsSeen{0};
std::atomic<std::int64_t> gLoopAliveNanoseconds{0};
bool gInstalled = false;
struct sigaction gPreviousActions[2];

// clock_gettime is async-signal-safe; the handler reads the same clock.
std::int64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void onQuitSignal(int number)
{
    const int seen = gSignalsSeen.fetch_add(1) + 1;
    const std::int64_t stalled = monotonicNanoseconds() - gLoopAliveNanoseconds.load();
    if (seen < 2 && stalled < static_cast<std::int64_t>(QuitSignals::kStallSeconds * 1e9))
        return;
    // Nothing reads the request: end the way the signal ends a process that does not catch it.
    std::signal(number, SIG_DFL);
    std::raise(number);
}

} // namespace

void QuitSignals::install()
{
    // SDL would turn the signals into a quit event that a stuck frame never reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    gSignalsSeen = 0;
    noteLoopAlive();
    if (gInstalled)
        return;
    struct sigaction action
    {
    };
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int index = 0; index < 2; ++index)
        sigaction(kSignals[index], &action, &gPreviousActions[index]);
    gInstalled = true;
}

void QuitSignals::uninstall()
{
    if (!gInstalled)
        return;
    for (int index = 0; index < 2; ++index)
        sigaction(kSignals[index], &gPreviousActions[index], nullptr);
    gInstalled = false;
}

bool QuitSignals::isInstalled()
{
    return gInstalled;
}

bool QuitSignals::quitRequested()
{
    return gInstalled && gSignalsSeen.load() > 0;
}

void QuitSignals::noteLoopAlive()
{
    gLoopAliveNanoseconds = monotonicNanoseconds();
}

} // namespace tesmo::platform
