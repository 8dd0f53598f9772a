#pragma once

#include "platform/linux/FrameFences.h"
#include "platform/linux/SurfaceSettings.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace tesmo::platform
{

// The drawing surface: one SDL window (offscreen or real) of RGBA8 colour, 24-bit depth, 8-bit
// stencil and no multisampling, drawn with the OpenGL ES 2.0 context all surfaces share. The
// default frame buffer (0) is the surface. Main thread only.
// The ES profile is asked for before SDL loads the GL library, so only the GLES library is mapped.
class GLSurface
{
public:
    // Null when the video driver, the window or the context cannot be had; the
    // reason is logged, a missing context as "OpenGL ES 2.O is required.".
    static std::unique_ptr<GLSurface> create(const SurfaceSettings& settings);

    ~GLSurface();
    GLSurface(const GLSurface&) = delete;
    GLSurface& operator=(const GLSurface&) = delete;

    bool makeCurrent();
    // Presents the frame in a window; what the back buffer holds afterwards is undefined. An
    // offscreen surface has nothing to present to: its frame is handed to the driver and stays
    // readable, and the swap waits until the frame handed over before it is drawn.
    void swapBuffers();
    // Offscreen frames handed to the driver that may still be drawing (at most one).
    std::size_t getFramesInFlight() const { return frames_ != nullptr ? frames_->getFramesInFlight() : 0; }

    // Size of the drawable in pixels, as it is now.
    int getPixelWidth() const;
    int getPixelHeight() const;
    // Pixels per window coordinate unit, for mapping mouse positions (1 unless the
    // desktop scales windows).
    float getPixelsPerWindowUnit() const;

    // Gives the surface a new size in pixels and leaves the context current;
    // everything made in the context stays. False (logged) when the size is
    // outside 1..16384 or the surface cannot change; the old size then stays.
    bool resize(int width, int height);

    bool isWindowed() const { return windowed_; }
    // SDL's id of the current window; it changes when an offscreen surface resizes.
    std::uint32_t getWindowId() const;
    int getDepthBits() const { return depthBits_; }
    int getStencilBits() const { return stencilBits_; }

private:
    GLSurface(SDL_Window* window, void* context, bool windowed);

    bool resizeOffscreen(int width, int height);
    bool resizeWindow(int width, int height);
    void readBufferBits();

    SDL_Window* window_;
    void* context_; // SDL_GLContext
    bool windowed_;
    std::string title_;
    int depthBits_ = 0;
    int stencilBits_ = 0;
    // Offscreen only; made with the context, gone before it.
    std::unique_ptr<FrameFences> frames_;
};

} // namespace tesmo::platform
