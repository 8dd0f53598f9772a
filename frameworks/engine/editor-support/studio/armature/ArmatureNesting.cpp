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

} // namespace

ArmatureNesting::ArmatureNesting(Kind kind) : _kind(kind), _allowed(openLevels[kind] < kMaxDepth)
{
    ++openLevels[kind];
    if (!_allowed && !logged[kind])
    {
        logged[kind] = true;
        tesmo::log("Armature: armatures nested more than %d deep are not %s", kMaxDepth, kKindNames[kind]);
    }
}

ArmatureNesting::~ArmatureNesting()
{
    --openLevels[_kind];
}

} // namespace studio
