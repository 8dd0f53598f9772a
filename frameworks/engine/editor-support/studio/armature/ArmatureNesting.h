#pragma once

#include "editor-support/NodeBuildBound.h"

#include <cstddef>

namespace tesmo
{
class ParticleBudget;
}

namespace studio
{

// Armatures shown on bones of armatures nest as deep as a file or a script makes them, and
// building, updating, drawing and colouring them recurse one level per armature. A scope per level
// counts the open levels of its kind; past kMaxDepth the level is skipped, with one log line per
// kind, since no picture needs armatures nested that deep. Building is bounded in count too: an
// armature showing on each of its bones the next, a few levels deep, multiplies the armatures the
// outermost build makes; past kMaxBuilt the rest are not built, with one log line per build. Bones
// and their displays are bounded likewise, as the editors' readers bound their nodes: within the
// armature bound, an armature of B bones showing on each an armature of B bones still makes B² of
// them, and one of many displays shown on many bones multiplies its displays; past kMaxParts bones
// and displays in one build, shown armatures' included, the rest are not made, with one log line
// per build. A build within a read of an editor's document counts its bones and displays in that
// read too (tesmo::DocumentReadCount), before each is made.
class ArmatureNesting
{
public:
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxBuilt = 4096;
    static constexpr size_t kMaxParts = tesmo::kMaxNodesOneReadBuilds;

    enum Kind
    {
        Building,
        Updating,
        Drawing,
        Colouring,
        KindCount,
    };

    explicit ArmatureNesting(Kind kind);
    ~ArmatureNesting();
    ArmatureNesting(const ArmatureNesting&) = delete;
    ArmatureNesting& operator=(const ArmatureNesting&) = delete;

    // Whether this level lies within the bound.
    bool allowed() const { return _allowed; }

    // Counts one more bone or display of the build under way; false past kMaxParts, or past the
    // bound of the document read under way. Those made outside a build (a script adding them one
    // by one) are not counted.
    static bool admitPart();
    // Whether the build under way has refused a part: what is left of it makes none.
    static bool partsRefused();

    // The particle budget of the armature being built, nested ones included, renewed with each
    // outermost build, or with each document read for the builds within one; null when none is
    // being built.
    static tesmo::ParticleBudget* particlesOfBuild();

private:
    Kind _kind;
    bool _allowed;
};

} // namespace studio
