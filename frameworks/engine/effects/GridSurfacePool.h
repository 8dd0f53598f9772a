#pragma once

#include <cstddef>

namespace tesmo
{

class Grabber;
class Texture2D;

// The window-sized textures grids draw into, each with the grabber aimed at it. A grid that lets
// go of one leaves it here for the next grid: a texture and its depth and stencil buffer are
// several MiB each, which the system's allocator, once such a block has been freed, hands out from
// its heap, and a heap that small blocks are put between leaves those holes unused, so every new
// grid would take its memory anew. Main thread only, with the GL context current.
class GridSurfacePool
{
public:
    struct Surface
    {
        Texture2D* texture = nullptr;
        Grabber* grabber = nullptr;
    };

    // Surfaces kept waiting at most: a transition's grid and one inside the scenes it shows.
    static constexpr size_t kMostWaiting = 2;

    // A surface the size of the window in pixels (sides rounded up to powers of two), the caller
    // holding one reference to each part: one a grid gave back, still holding that grid's last
    // picture (a grid clears it before each drawing), or a new one, zeroed; empty when the window is
    // empty or no texture can be made.
    static Surface take();
    // Keeps a surface from take() for the next grid when nothing else holds its parts, it still
    // fits the window and fewer than kMostWaiting wait; releases it otherwise.
    static void giveBack(Surface surface);
    // Releases every waiting surface: cached data purged, the GL context about to go.
    static void clear();
    static size_t getWaitingCount();
};

} // namespace tesmo
