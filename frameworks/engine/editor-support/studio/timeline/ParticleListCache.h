#pragma once

#include "core/Value.h"
#include "effects/ParticleBudget.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace tesmo
{
class ParticleSystemQuad;
}

namespace studio::timeline
{

// The particle lists one read (a node tree, a scene) has read, by full path, so that many
// particle nodes naming one list cost one reading of it; each system is built from its own copy,
// as if from the file. The systems of one read share one particle budget.
class ParticleListCache
{
public:
    static constexpr int kMaxParticlesPerRead = tesmo::ParticleBudget::kMaxParticlesPerRead;

    // reader names what reads, in the log line of the budget.
    explicit ParticleListCache(const char* reader = "NodeReader") : _particles(reader) {}

    // A system of the list at path holding totalParticles particles, or the list's own number
    // without it. Null, with a log line, for a list that is missing, unreadable, empty or
    // refused, and for a system past what the read may hold (counted by the larger of the list's
    // and the given number, as it allocates both).
    tesmo::ParticleSystemQuad* create(const std::string& path, std::optional<int> totalParticles = std::nullopt);
    void clear()
    {
        _lists.clear();
        _particles.reset();
    }

private:
    std::unordered_map<std::string, tesmo::ValueMap> _lists;
    tesmo::ParticleBudget _particles;
};

} // namespace studio::timeline
