#pragma once

namespace tesmo::platform
{

// SDL's video subsystem for the whole process. The first start decides where
// drawing goes: a real window (X11) when a window is asked for and DISPLAY is set,
// else SDL's offscreen driver. Once started it stays up until the process ends,
// with the GL library loaded: unloading Mesa mid-run loses its bookkeeping, and
// the GL view lives as long as the program anyway. Main thread only.
class VideoSystem
{
public:
    // Starts video when it is not running. Returns whether it runs; a failure is
    // logged with SDL's reason, and a later call tries again.
    static bool start(bool wantWindow);

    static bool isRunning();

    // True when the running driver draws into real windows.
    static bool isWindowed();

    // SDL's name of the running driver ("offscreen", "x11"), or "" when stopped.
    static const char* getDriverName();

    // Whether a real window can be had: DISPLAY is set and not empty.
    static bool hasDisplay();
};

} // namespace tesmo::platform
