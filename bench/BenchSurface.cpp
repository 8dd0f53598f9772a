/*
 * Creates one GL surface on the first call, keeps it until the program ends, and makes it current
 * again for each caller.
 */
#include "BenchSurface.h"

#include "core/Configuration.h"
#include "platform/linux/GLSurface.h"

#include <cstdlib>
#include <memory>

namespace tesmo::bench
{

platform::GLSurface* sharedSurface()
{
    static const std::unique_ptr<platform::GLSurface> shared = []
    {
        // Set before the surface is created; the final 0 leaves a value already in the environment
        // alone.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::SurfaceSettings settings;
        settings.title = "Tesmo bench";
        settings.width = 256;
        settings.height = 256;
        auto created = platform::GLSurface::create(settings);
        if (created != nullptr && created->makeCurrent())
            Configuration::getInstance()->gatherGPUInfo();
        return created;
    }();
    if (shared == nullptr || !shared->makeCurrent())
        return nullptr;
    return shared.get();
}

} // namespace tesmo::bench
