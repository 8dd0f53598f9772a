/*
 * Runs the inherited spline over offsets: startWithTarget records where the node stands, and
 * updatePosition adds that to each point the base update computes. The reversed path needs its
 * points rebuilt, not just reordered, because they must be relative to the new start.
 */
#include "actions/CardinalSplineBy.h"

#include "actions/PointArray.h"
#include "core/Node.h"

#include <sys/types.h>

namespace tesmo
{

CardinalSplineBy* CardinalSplineBy::create(float duration, PointArray* points, float tension)
{
    auto* spline = new CardinalSplineBy();
    spline->initWithDuration(duration, points, tension);
    spline->autorelease();
    return spline;
}

CardinalSplineBy* CardinalSplineBy::clone() const
{
    return create(_duration, _points != nullptr ? _points->clone() : nullptr, _tension);
}

CardinalSplineBy* CardinalSplineBy::reverse() const
{
    return create(_duration, reversedRelativePoints(), _tension);
}

PointArray* CardinalSplineBy::reversedRelativePoints() const
{
    if (_points == nullptr)
        return nullptr;
    // Works on a copy, so this action's own points stay as they are. Offsets 0, 10, 30 become
    // steps 0, 10, 20, reversed 20, 10, 0; the last moves to the front, and summing the negated
    // steps gives 0, -20, -30.
    PointArray* steps = _points->clone();
    const ssize_t count = steps->count();
    if (count == 0)
        return steps;
    // Each point as the step from the one before it.
    Vec2 before = steps->getControlPointAtIndex(0);
    for (ssize_t i = 1; i < count; ++i)
    {
        // Read before it is overwritten, since the next step needs the original point.
        const Vec2 current = steps->getControlPointAtIndex(i);
        steps->replaceControlPoint(current - before, i);
        before = current;
    }
    PointArray* reversed = steps->reverse();
    // The first point leads the reversed path, negated.
    Vec2 first = reversed->getControlPointAtIndex(count - 1);
    reversed->removeControlPointAtIndex(count - 1);
    first = -first;
    reversed->insertControlPoint(first, 0);
    // The steps taken backwards, summed into positions again.
    for (ssize_t i = 1; i < count; ++i)
    {
        const Vec2 position = -reversed->getControlPointAtIndex(i) + first;
        reversed->replaceControlPoint(position, i);
        first = position;
    }
    return reversed;
}

void CardinalSplineBy::startWithTarget(Node* target)
{
    CardinalSplineTo::startWithTarget(target);
    _startPosition = target != nullptr ? target->getPosition() : Vec2::ZERO;
}

void CardinalSplineBy::updatePosition(Vec2& newPosition)
{
    if (!isRunningOnStartTarget())
        return;
    const Vec2 position = newPosition + _startPosition;
    _target->setPosition(position);
    // The start position is included, so the next base update sees only moves made by others as a
    // difference.
    _previousPosition = position;
}

} // namespace tesmo
