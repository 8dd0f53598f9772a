#include "editor-support/studio/armature/ArmatureNesting.h"

#include "core/Log.h"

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

// Counts one more armature of the build; false past the bound.
bool admitBuild()
{
    if (openLevels[ArmatureNesting::Building] == 0)
    {
        builtInThisBuild = 0;
        builtCountLogged = false;
    }
    if (++builtInThisBuild <= ArmatureNesting::kMaxBuilt)
        return true;
    if (!builtCountLogged)
        tesmo::log("Armature: one build makes at most %d armatures, shown ones included; the rest are not built",
                   ArmatureNesting::kMaxBuilt);
    builtCountLogged = true;
    return false;
}

} // namespace

ArmatureNesting::ArmatureNesting(Kind kind) : _kind(kind), _allowed(openLevels[kind] < kMaxDepth)
{
    const bool counted = kind != Building || admitBuild();
    ++openLevels[kind];
    if (!_allowed && !logged[kind])
    {
        logged[kind] = true;
        tesmo::log("Armature: armatures nested more than %d deep are not %s", kMaxDepth, kKindNames[kind]);
    }
    _allowed = _allowed && counted;
}

ArmatureNesting::~ArmatureNesting()
{
    --openLevels[_kind];
}

} // namespace studio
