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

// Armatures made by the outermost build under way, itself included.
int builtInThisBuild = 0;
bool builtCountLogged = false;
// Bones and displays made by the outermost build under way, those of the armatures it shows
// included.
size_t partsInThisBuild = 0;
bool partCountLogged = false;

// Counts one more armature of the build; false past the bound.
bool admitBuild()
{
    if (openLevels[ArmatureNesting::Building] == 0)
    {
        builtInThisBuild = 0;
        builtCountLogged = false;
        partsInThisBuild = 0;
        partCountLogged = false;
    }
    if (++builtInThisBuild <= ArmatureNesting::kMaxBuilt)
        return true;
    if (!builtCountLogged)
        tesmo::log("Armature: one build makes at most %d armatures, shown ones included; the rest are not built",
                   ArmatureNesting::kMaxBuilt);
    builtCountLogged = true;
    return false;
}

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
    const bool counted = kind != Building || admitBuild();
    ++openLevels[kind];
    if (!_allowed && !logged[kind])
    {
        logged[kind] = true;
        tesmo::log("Armature: armatures nested more than %d deep are not %s", kMaxDepth, kKindNames[kind]);
    }
    _allowed = _allowed && counted;
}

bool ArmatureNesting::admitPart()
{
    if (openLevels[Building] == 0)
        return true;
    if (++partsInThisBuild <= kMaxParts)
        return true;
    if (!partCountLogged)
        tesmo::log("Armature: one build makes at most %zu bones and displays, shown armatures' included; the rest "
                   "are not made",
                   kMaxParts);
    partCountLogged = true;
    return false;
}

bool ArmatureNesting::partsRefused()
{
    return openLevels[Building] > 0 && partsInThisBuild > kMaxParts;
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
