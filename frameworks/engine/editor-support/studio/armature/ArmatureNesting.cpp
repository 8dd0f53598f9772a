#include "editor-support/studio/armature/ArmatureNesting.h"

#include "core/Log.h"
#include "effects/ParticleBudget.h"

namespace studio
{

namespace
{

// Armatures live on the main thread only.
int openLevels[ArmatureNesting::KindCount] = {};
bool logged[ArmatureNesting::KindCount] = {};

const char* const kKindNames[ArmatureNesting::KindCount] = {"built", "updated", "drawn", "coloured"};

tesmo::ParticleBudget& buildParticles()
{
    static tesmo::ParticleBudget budget("Armature");
    return budget;
}

} // namespace

ArmatureNesting::ArmatureNesting(Kind kind) : _kind(kind), _allowed(openLevels[kind] < kMaxDepth)
{
    if (kind == Building && openLevels[kind] == 0)
        buildParticles().reset();
    ++openLevels[kind];
    if (!_allowed && !logged[kind])
    {
        logged[kind] = true;
        tesmo::log("Armature: armatures nested more than %d deep are not %s", kMaxDepth, kKindNames[kind]);
    }
}

tesmo::ParticleBudget* ArmatureNesting::particlesOfBuild()
{
    return openLevels[Building] > 0 ? &buildParticles() : nullptr;
}

ArmatureNesting::~ArmatureNesting()
{
    --openLevels[_kind];
}

} // namespace studio
