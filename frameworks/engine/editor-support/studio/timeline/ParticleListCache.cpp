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
    // Counted before it is made: a read may name one large list many times over. It allocates the
    // larger of the list's and the given number.
    const int listed = tesmo::ParticleBudget::heldByList(found->second);
    const int total = totalParticles ? tesmo::ParticleBudget::heldFor(*totalParticles) : listed;
    if (!_particles.take(std::max(listed, total), path))
        return nullptr;
    // The system may add the settings it misses to what it is given; the cached list stays as read.
    tesmo::ValueMap list = found->second;
    tesmo::ParticleSystemQuad* system = tesmo::ParticleSystemQuad::create(list, path);
    if (system != nullptr && totalParticles)
        system->setTotalParticles(*totalParticles);
    return system;
}

} // namespace studio::timeline
