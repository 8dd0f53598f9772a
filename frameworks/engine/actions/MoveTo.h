#pragma once

#include "actions/MoveBy.h"

namespace tesmo
{

// Moves its target to a position; the offset is taken afresh at every start. Its reverse is
// MoveBy's: the opposite of the offset of the last start.
class MoveTo : public MoveBy
{
public:
    static MoveTo* create(float duration, const Vec2& position);

    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    MoveTo() = default;

private:
    Vec2 _endPosition;
};

} // namespace tesmo
