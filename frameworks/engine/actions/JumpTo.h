#pragma once

#include "actions/JumpBy.h"

namespace tesmo
{

// Jumps its target to a position; the offset is taken afresh at every start. No reverse.
class JumpTo : public JumpBy
{
public:
    // Null for a negative count of jumps.
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);

    JumpTo* clone() const override;
    JumpTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    JumpTo() = default;

private:
    Vec2 _endPosition;
};

} // namespace tesmo
