#pragma once

#include <string>

namespace tesmo::platform
{

// What the drawing surface is asked to be. Colour RGBA8, depth 24, stencil 8 and
// no multisampling are fixed and not settings.
struct SurfaceSettings
{
    static constexpr int kDefaultWidth = 640;
    static constexpr int kDefaultHeight = 960;
    static constexpr int kMaxSide = 16384;

    std::string title = "Tesmo";
    int width = kDefaultWidth;   // pixels
    int height = kDefaultHeight; // pixels
    // A real window, used only when DISPLAY is set; otherwise drawing is offscreen.
    bool window = false;

    // Defaults overridden by TESMO_WINDOW (a flag), TESMO_WINDOW_WIDTH and
    // TESMO_WINDOW_HEIGHT (pixels, 1..16384).
    static SurfaceSettings fromEnvironment();
};

} // namespace tesmo::platform
