#pragma once

#include <cstddef>

namespace tesmo
{

class Grabber;
class Texture2D;

// The window-sized textures grids and scene pictures draw into, each with the grabber aimed at it.
// A grid that lets go of one leaves it here for the next grid, and a picture's comes back once
// nothing holds it: a texture and its depth and stencil buffer are several MiB each, which the
// system's allocator, once such a block has been freed, hands out from its heap, and a heap that
// small blocks are put between leaves those holes unused, so every new grid or picture would take
// its memory anew. Main thread only, with the GL context current.
class GridSurfacePool
{
public:
    struct Surface
    {
        Texture2D* texture = nullptr;
        Grabber* grabber = nullptr;
    };

    // Surfaces kept waiting at most: a transition's grid and one inside the scenes it shows, or a
    // cross-fade's two pictures.
    static constexpr size_t kMostWaiting = 2;

    // A surface the size of the window in pixels (sides rounded up to powers of two), the caller
    // holding one reference to each part: one a grid gave back, still holding that grid's last
    // picture (a grid clears it before each drawing), or a new one, zeroed; empty when the window is
    // empty or no texture can be made.
    static Surface take();
    // Keeps a surface from take() for the next grid when nothing else holds its parts, it still
    // fits the window and fewer than kMostWaiting wait; releases it otherwise.
    static void giveBack(Surface surface);
    // A surface as take() gives it, for a holder that cannot give it back (a render texture): the
    // pool keeps a reference to each part and takes the surface back, its texture's sampling reset,
    // at a later take or lend once nothing else holds either. The caller retains what it keeps.
    static Surface lend();
    // Releases every waiting surface and the pool's hold on those lent: cached data purged, the GL
    // context about to go.
    static void clear();
    static size_t getWaitingCount();
    // Lent surfaces not yet taken back, held elsewhere or not.
    static size_t getLentCount();
};

} // namespace tesmo
