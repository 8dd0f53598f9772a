/*
 * Recycles window-sized textures and their grabbers through two lists: surfaces waiting for a
 * user, and surfaces lent to holders that never hand them back. A listed surface carries one pool
 * reference to each part, and moving it between the lists or out to a caller of take() moves that
 * reference along. Taking first sweeps idle lent surfaces into the waiting list, then looks there
 * for one that fits the current window, and makes a new one last.
 */
#include "effects/GridSurfacePool.h"

#include "core/Director.h"
#include "core/Utils.h"
#include "effects/Grabber.h"
#include "renderer/Texture2D.h"
#include "renderer/ZeroedPixels.h"

#include <limits>
#include <vector>

namespace tesmo
{

namespace
{

struct WindowTextureSize
{
    int width = 0;
    int height = 0;
    Size content;
};

// Never destroyed: a grid may be released during static destruction.
std::vector<GridSurfacePool::Surface>& waiting()
{
    static auto* surfaces = new std::vector<GridSurfacePool::Surface>();
    return *surfaces;
}

std::vector<GridSurfacePool::Surface>& lent()
{
    static auto* surfaces = new std::vector<GridSurfacePool::Surface>();
    return *surfaces;
}

bool heldElsewhere(const GridSurfacePool::Surface& surface)
{
    // The one expected reference belongs to the pool or to the caller giving the surface back; a
    // higher count means another holder may still use the part.
    return surface.texture->getReferenceCount() != 1 || surface.grabber->getReferenceCount() != 1;
}

// The window in pixels, and its sides rounded up to powers of two; zero sides for an empty window
// or one too large for an int.
WindowTextureSize windowTextureSize()
{
    const Size window = Director::getInstance()->getWinSizeInPixels();
    // Checked before the casts, since converting a float beyond the int range is undefined. The
    // int maximum becomes 2147483648 as a float, so the comparison has to be strict.
    const bool fitsInt = window.width < static_cast<float>(std::numeric_limits<int>::max()) &&
                         window.height < static_cast<float>(std::numeric_limits<int>::max());
    if (!fitsInt)
        return {};
    // A 1000 by 600 window gives a 1024 by 1024 texture whose content size stays 1000 by 600.
    WindowTextureSize size{ccNextPOT(static_cast<int>(window.width)),
                           ccNextPOT(static_cast<int>(window.height)), window};
    if (size.width <= 0 || size.height <= 0)
        return {};
    return size;
}

bool fits(const GridSurfacePool::Surface& surface, const WindowTextureSize& size)
{
    const Texture2D* texture = surface.texture;
    // The content size is compared too, because different windows can round to the same sides:
    // 1000 by 600 and 900 by 600 both need 1024 by 1024.
    return texture->getPixelsWide() == size.width && texture->getPixelsHigh() == size.height &&
           texture->getContentSizeInPixels().equals(size.content);
}

void release(GridSurfacePool::Surface surface)
{
    if (surface.grabber != nullptr)
        surface.grabber->release();
    if (surface.texture != nullptr)
        surface.texture->release();
}

Texture2D* newZeroedTexture(const WindowTextureSize& size)
{
    // Four bytes for each RGBA8888 pixel, multiplied as size_t so that large sides do not overflow
    // an int.
    const ZeroedPixels pixels(static_cast<size_t>(size.width) * static_cast<size_t>(size.height) * 4);
    if (pixels.data() == nullptr)
        return nullptr;
    auto* texture = new Texture2D();
    if (!texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                               Texture2D::PixelFormat::RGBA8888, size.width, size.height, size.content))
    {
        texture->release();
        return nullptr;
    }
    return texture;
}

// Lent surfaces nothing else holds go back to waiting, sampled as a new texture is: a picture's
// render texture samples its texture unfiltered, which a grid's distorted mesh must not.
void takeBackLent()
{
    std::vector<GridSurfacePool::Surface> idle;
    std::erase_if(lent(),
                  [&idle](const GridSurfacePool::Surface& surface)
                  {
                      if (heldElsewhere(surface))
                          return false;
                      // The pool's reference moves from the lent list to this one, and giveBack()
                      // then either keeps it waiting or releases it.
                      idle.push_back(surface);
                      return true;
                  });
    for (const GridSurfacePool::Surface& surface : idle)
    {
        surface.texture->setAntiAliasTexParameters();
        GridSurfacePool::giveBack(surface);
    }
}

} // namespace

GridSurfacePool::Surface GridSurfacePool::lend()
{
    const Surface surface = take();
    // The reference from take() stays with this list, not with the caller. A surface the caller
    // does not retain counts as idle at the next take or lend and can be handed out again.
    if (surface.texture != nullptr)
        lent().push_back(surface);
    return surface;
}

GridSurfacePool::Surface GridSurfacePool::take()
{
    // Done before the search, so that a surface that has just become idle can serve this very
    // call.
    takeBackLent();
    const WindowTextureSize size = windowTextureSize();
    if (size.width == 0)
        return {};
    std::vector<Surface>& surfaces = waiting();
    while (!surfaces.empty())
    {
        const Surface surface = surfaces.back();
        surfaces.pop_back();
        if (fits(surface, size))
            return surface;
        // The window has changed since this surface was made, so it is dropped and the search goes
        // on.
        release(surface);
    }
    Surface surface;
    surface.texture = newZeroedTexture(size);
    if (surface.texture == nullptr)
        return {};
    surface.grabber = new Grabber();
    surface.grabber->grab(surface.texture);
    return surface;
}

void GridSurfacePool::giveBack(Surface surface)
{
    // Half a surface cannot be reused; release() skips the null part.
    if (surface.texture == nullptr || surface.grabber == nullptr)
    {
        release(surface);
        return;
    }
    const WindowTextureSize size = windowTextureSize();
    if (heldElsewhere(surface) || size.width == 0 || !fits(surface, size) || waiting().size() >= kMostWaiting)
    {
        // Only the reference passed in is dropped, so a part held elsewhere lives on with its
        // other holder.
        release(surface);
        return;
    }
    waiting().push_back(surface);
}

void GridSurfacePool::clear()
{
    // Both lists are emptied before anything is released. Lent parts still held elsewhere survive,
    // but no longer come back to the pool.
    std::vector<Surface> surfaces;
    surfaces.swap(waiting());
    surfaces.insert(surfaces.end(), lent().begin(), lent().end());
    lent().clear();
    for (const Surface& surface : surfaces)
        release(surface);
}

size_t GridSurfacePool::getWaitingCount()
{
    return waiting().size();
}

size_t GridSurfacePool::getLentCount()
{
    return lent().size();
}

} // namespace tesmo
