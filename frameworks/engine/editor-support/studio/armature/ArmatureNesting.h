#pragma once

namespace studio
{

// Armatures shown on bones of armatures nest as deep as a file or a script makes them, and
// building, updating, drawing and colouring them recurse one level per armature. A scope per level
// counts the open levels of its kind; past kMaxDepth the level is skipped, with one log line per
// kind, since no picture needs armatures nested that deep. Building is bounded in count too: an
// armature showing on each of its bones the next, a few levels deep, multiplies the armatures the
// outermost build makes; past kMaxBuilt the rest are not built, with one log line per build.
class ArmatureNesting
{
public:
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxBuilt = 4096;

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

private:
    Kind _kind;
    bool _allowed;
};

} // namespace studio
