#pragma once

namespace tesmo::platform
{

// SIGINT and SIGTERM for a run of the client. The first signal asks the run to quit; the run loop
// reads that request between frames. A script stuck in a loop never lets it get there, so a second
// signal, or the first once the loop has not come round for kStallSeconds, ends the process the
// default way (the default action is restored and the signal raised again). Install before video
// starts, so SDL's own handlers stay out. Main thread, except the handler itself.
class QuitSignals
{
public:
    static constexpr double kStallSeconds = 3.0;

    // Takes over both signals and forgets any earlier request; the loop counts as alive from now.
    static void install();
    // Gives both signals back their earlier actions.
    static void uninstall();
    static bool isInstalled();

    static bool quitRequested();
    // The run loop came round: a signal from now on only asks to quit.
    static void noteLoopAlive();
};

} // namespace tesmo::platform
