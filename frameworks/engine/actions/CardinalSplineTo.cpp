/*
 * Drives a node through control points that each get an equal share of the time, whatever their
 * distances. startWithTarget works out that share and clears the offset. Each update then picks
 * the segment, gets the point from ccCardinalSplineAt, adds the moves others have made and passes
 * the sum to the virtual updatePosition, which derived classes can shift. The action holds a
 * reference to its points until they are replaced or it is destroyed.
 */
#include "actions/CardinalSplineTo.h"

#include "actions/CardinalSplineAt.h"
#include "actions/PointArray.h"
#include "core/Node.h"

#include <climits>
#include <cmath>
#include <sys/types.h>

namespace tesmo
{

CardinalSplineTo::~CardinalSplineTo()
{
    if (_points != nullptr)
        _points->release();
}

CardinalSplineTo* CardinalSplineTo::create(float duration, PointArray* points, float tension)
{
    auto* spline = new CardinalSplineTo();
    spline->initWithDuration(duration, points, tension);
    spline->autorelease();
    return spline;
}

bool CardinalSplineTo::initWithDuration(float duration, PointArray* points, float tension)
{
    ActionInterval::initWithDuration(duration);
    // Retaining first keeps the array alive when the same one is passed again.
    if (points != nullptr)
        points->retain();
    if (_points != nullptr)
        _points->release();
    _points = points;
    _tension = tension;
    return true;
}

CardinalSplineTo* CardinalSplineTo::clone() const
{
    return create(_duration, _points != nullptr ? _points->clone() : nullptr, _tension);
}

CardinalSplineTo* CardinalSplineTo::reverse() const
{
    return create(_duration, _points != nullptr ? _points->reverse() : nullptr, _tension);
}

void CardinalSplineTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    const ssize_t count = _points != nullptr ? _points->count() : 0;
    // Five points make four segments of 0.25 each; one point or none leaves 0 instead of dividing
    // by zero.
    _deltaT = count > 1 ? 1.0f / static_cast<float>(count - 1) : 0.0f;
    _previousPosition = target != nullptr ? target->getPosition() : Vec2::ZERO;
    _accumulatedDiff = Vec2::ZERO;
}

int CardinalSplineTo::segmentAt(float time) const
{
    // The limits are checked before the cast because converting a float outside the int range is
    // undefined. With _deltaT 0.25, time 0.6 gives 2.4, so segment 2.
    const float quotient = time / _deltaT;
    if (std::isnan(quotient))
        return 0;
    if (quotient >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (quotient <= static_cast<float>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(quotient);
}

void CardinalSplineTo::update(float time)
{
    // A time that is no number, or a point that overflows, would poison the position and, through
    // the outside-move offset, every later one.
    if (!isRunningOnStartTarget() || _points == nullptr || _points->count() == 0 || !std::isfinite(time))
        return;
    Vec2 newPosition;
    if (_points->count() == 1)
    {
        newPosition = _points->getControlPointAtIndex(0);
    }
    else
    {
        ssize_t segment = 0;
        float localTime = 0.0f;
        if (time == 1.0f)
        {
            segment = _points->count() - 1;
            localTime = 1.0f;
        }
        else
        {
            const int index = segmentAt(time);
            segment = index;
            // How far into the segment the time is: 0.6 is 0.1 past the start of segment 2, which
            // is 0.4 of its 0.25.
            localTime = (time - _deltaT * static_cast<float>(index)) / _deltaT;
        }
        // The first segment asks for index -1 and the last for one past the end, so this relies on
        // PointArray to answer for indexes outside its range.
        newPosition = ccCardinalSplineAt(_points->getControlPointAtIndex(segment - 1),
                                         _points->getControlPointAtIndex(segment),
                                         _points->getControlPointAtIndex(segment + 1),
                                         _points->getControlPointAtIndex(segment + 2), _tension, localTime);
    }
    if (!std::isfinite(newPosition.x) || !std::isfinite(newPosition.y))
        return;
    // A node placed at 50 and found at 53 was moved by something else; the 3 stays in the offset
    // for the rest of the run.
    const Vec2 diff = _target->getPosition() - _previousPosition;
    if (diff.x != 0.0f || diff.y != 0.0f)
        _accumulatedDiff += diff;
    newPosition += _accumulatedDiff;
    updatePosition(newPosition);
}

void CardinalSplineTo::updatePosition(Vec2& newPosition)
{
    if (!isRunningOnStartTarget())
        return;
    _target->setPosition(newPosition);
    _previousPosition = newPosition;
}

} // namespace tesmo
