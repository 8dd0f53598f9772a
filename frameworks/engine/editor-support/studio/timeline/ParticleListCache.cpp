#include "editor-support/studio/timeline/ParticleListCache.h"

#include "effects/ParticleSystemQuad.h"
#include "platform/FileUtils.h"

#include <algorithm>

namespace studio::timeline
{

tesmo::ParticleSystemQuad* ParticleListCache::create(const std::string& path, std::optional<int> totalParticles)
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
    if (totalParticles)
        system->setTotalParticles(*totalParticles);
    return _particles.take(std::max(listed, system->getTotalParticles()), path) ? system : nullptr;
}

} // namespace studio::timeline
