/*
 * Limits how many particles the systems of one read may hold together, refusing everything after
 * the first excess until reset.
 */
#include "effects/ParticleBudget.h"

#include "core/Log.h"
#include "effects/ParticleSystem.h"

#include <algorithm>

namespace tesmo
{

bool ParticleBudget::take(int particles, const std::string& source)
{
    // Subtracting from the limit avoids overflowing a sum. With 262000 of 262144 taken, 144 more
    // fit and 145 do not.
    if (!_exceeded && particles >= 0 && particles <= kMaxParticlesPerRead - _taken)
    {
        _taken += particles;
        return true;
    }
    if (!_exceeded)
        log("%s: the particle systems of one read hold at most %d particles together; refused from \"%s\" on",
            _reader, kMaxParticlesPerRead, source.c_str());
    _exceeded = true;
    return false;
}

int ParticleBudget::heldFor(int asked)
{
    return std::clamp(asked, 0, ParticleSystem::kMaxParticles);
}

int ParticleBudget::heldByList(const ValueMap& list)
{
    const auto found = list.find("maxParticles");
    return found == list.end() ? 0 : heldFor(found->second.asInt());
}

} // namespace tesmo
