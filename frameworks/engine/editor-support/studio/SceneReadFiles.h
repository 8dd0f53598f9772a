#pragma once

#include "editor-support/studio/timeline/ParticleListCache.h"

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
};

} // namespace studio
