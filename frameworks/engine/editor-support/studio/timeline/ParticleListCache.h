#pragma once

#include "core/Value.h"

#include <string>
#include <unordered_map>

namespace tesmo
{
class ParticleSystemQuad;
}

namespace studio::timeline
{

// The particle lists one node-tree read has read, by full path, so that many particle nodes
// naming one list cost one reading of it; each system is built from its own copy, as if from
// the file. The systems of one read hold at most kMaxParticlesPerRead particles together: each
// system allocates all of its own at once, so a tree of many large systems would otherwise
// allocate their product.
class ParticleListCache
{
public:
    static constexpr int kMaxParticlesPerRead = 1 << 18;

    // A system of the list at path holding totalParticles particles. Null, with a log line, for
    // a list that is missing, unreadable, empty or refused, and for a system past what the read
    // may hold (counted by the larger of the list's and the given number, as it allocates both).
    tesmo::ParticleSystemQuad* create(const std::string& path, int totalParticles);
    void clear()
    {
        _lists.clear();
        _particles = 0;
        _particlesReported = false;
    }

private:
    std::unordered_map<std::string, tesmo::ValueMap> _lists;
    int _particles = 0;
    bool _particlesReported = false;
};

} // namespace studio::timeline
