#pragma once

#include <cstddef>

namespace tesmo::platform
{

// Keeps an offscreen surface's frames from running ahead of the GL driver. A window's swap waits
// once frames queue up; an offscreen surface presents nothing, so without this a driver that draws
// slower than the frames are made would queue every frame handed over, and hold each one's buffers
// (hundreds of megabytes within seconds of a heavy scene). As a double-buffered swap: at most one
// frame handed over is still being drawn while the next is made. Main thread only; made and used with
// the surface's context current.
class FrameFences
{
public:
    // Without EGL fence syncs on the current display, frames are handed over unbounded.
    FrameFences();
    ~FrameFences();
    FrameFences(const FrameFences&) = delete;
    FrameFences& operator=(const FrameFences&) = delete;

    // Hands the frame just made to the driver, then waits until the one handed over before it is drawn.
    void frameDone();
    // Frames handed over that may still be drawing: at most one with fences.
    std::size_t getFramesInFlight() const { return _previousFrame != nullptr ? 1 : 0; }

private:
    void* _display = nullptr;       // EGLDisplay
    void* _previousFrame = nullptr; // EGLSyncKHR
};

} // namespace tesmo::platform
