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
// the file.
class ParticleListCache
{
public:
    // Null, with a log line, for a list that is missing, unreadable, empty or refused.
    tesmo::ParticleSystemQuad* create(const std::string& path);
    void clear() { _lists.clear(); }

private:
    std::unordered_map<std::string, tesmo::ValueMap> _lists;
};

} // namespace studio::timeline
