#include "editor-support/studio/armature/ArmatureNesting.h"

#include "core/Log.h"
#include "editor-support/DocumentReadCount.h"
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

// The read the particle budget was last renewed for; 0 for a build outside any.
size_t particlesRenewedForRead = 0;

// Each outermost build starts with the whole particle budget, but the builds of one document's
// read share one, as they share its node bound: each would otherwise start afresh.
void renewParticlesForBuild()
{
    const size_t read = tesmo::DocumentReadCount::readUnderWay();
    if (read == 0 || read != particlesRenewedForRead)
        buildParticles().reset();
    particlesRenewedForRead = read;
}

} // namespace

ArmatureNesting::ArmatureNesting(Kind kind) : _kind(kind), _allowed(openLevels[kind] < kMaxDepth)
{
    if (kind == Building && openLevels[kind] == 0)
        renewParticlesForBuild();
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
    // Within a document's read, the read's bound holds too: each build would count afresh.
    if (++partsInThisBuild <= kMaxParts)
        return tesmo::DocumentReadCount::admit(1);
    if (!partCountLogged)
        tesmo::log("Armature: one build makes at most %zu bones and displays, shown armatures' included; the rest "
                   "are not made",
                   kMaxParts);
    partCountLogged = true;
    return false;
}

bool ArmatureNesting::partsRefused()
{
    return openLevels[Building] > 0 && (partsInThisBuild > kMaxParts || tesmo::DocumentReadCount::refused());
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
