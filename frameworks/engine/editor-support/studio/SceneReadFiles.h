#pragma once

#include "editor-support/studio/timeline/ParticleListCache.h"
#include "effects/TMXMapInfo.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>

namespace studio
{

// What one scene read has read of the files its components name, so that many components naming
// one file cost one reading of it, and the particle budget their systems share.
struct SceneReadFiles
{
    timeline::ParticleListCache particleLists{"SceneReader"};
    // Sprite sheets named so far, read or failed, by their resolved full paths: a failed one is
    // not tried again, however it is spelled.
    std::set<std::string> sheetsNamed;
    // The armature each export names, by the export's full path: the name is read once.
    std::map<std::string, std::string> armatureNames;
    // The bytes of the files read again for each component naming them (tile maps, layouts), at
    // most tesmo::kMaxNestedBytesOneReadReads in one read; past them, components show nothing.
    size_t rebuiltBytes = 0;
    bool rebuiltBytesReported = false;
    // The cells of the tile maps shown, at most what one map may hold in one read: a small map file
    // may hold many cells, and many objects may show it, yet a scene may show any map a map reader
    // accepts.
    static constexpr size_t kMaxMapCells = static_cast<size_t>(tesmo::TMXMapInfo::kMaxMapCells);
    size_t mapCells = 0;
    bool mapCellsReported = false;
};

} // namespace studio
