#include "editor-support/studio/timeline/ParticleListCache.h"

#include "core/Log.h"
#include "effects/ParticleSystemQuad.h"
#include "platform/FileUtils.h"

#include <algorithm>

namespace studio::timeline
{

tesmo::ParticleSystemQuad* ParticleListCache::create(const std::string& path, int totalParticles)
{
    tesmo::FileUtils* files = tesmo::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    auto found = _lists.find(fullPath);
    if (found == _lists.end())
        found = _lists.emplace(fullPath, files->getValueMapFromFile(fullPath)).first;
    // The system may add the settings it misses to what it is given; the cached list stays as read.
    tesmo::ValueMap list = found->second;
    tesmo::ParticleSystemQuad* system = tesmo::ParticleSystemQuad::create(list, path);
    if (system == nullptr)
        return nullptr;
    const int listed = system->getTotalParticles();
    system->setTotalParticles(totalParticles);
    const int allocated = std::max(listed, system->getTotalParticles());
    if (allocated <= kMaxParticlesPerRead - _particles)
    {
        _particles += allocated;
        return system;
    }
    if (!_particlesReported)
        tesmo::log("NodeReader: the particle systems of one read hold at most %d particles; \"%s\" and the "
                   "systems after it are left out",
                   kMaxParticlesPerRead, path.c_str());
    _particlesReported = true;
    return nullptr;
}

} // namespace studio::timeline
