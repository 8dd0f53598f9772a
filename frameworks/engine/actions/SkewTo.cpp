/*
 * Turns a node's skew linearly to given angles. Starting reduces the current skew and picks the
 * shorter turn; update then applies start plus delta times progress.
 */
#include "actions/SkewTo.h"

#include "actions/ActionMath.h"
#include "core/Node.h"

#include <cmath>

namespace tesmo
{

SkewTo* SkewTo::create(float duration, float skewX, float skewY)
{
    auto* action = new SkewTo();
    action->initWithDuration(duration, skewX, skewY);
    action->autorelease();
    return action;
}

bool SkewTo::initWithDuration(float duration, float skewX, float skewY)
{
    ActionInterval::initWithDuration(duration);
    _skewX = skewX;
    _skewY = skewY;
    // Kept apart from the creation angles because SkewBy overwrites the end angles at each start,
    // while clone must still pass on the originals.
    _endSkewX = skewX;
    _endSkewY = skewY;
    return true;
}

SkewTo* SkewTo::clone() const
{
    return create(_duration, _skewX, _skewY);
}

SkewTo* SkewTo::reverse() const
{
    return nullptr;
}

void SkewTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target == nullptr)
        return;
    // The remainder keeps its sign: a skew X of 190 starts from 10 and -190 from -10, while a skew
    // Y of 190 stays 190.
    _startSkewX = std::fmod(target->getSkewX(), 180.0f);
    _startSkewY = std::fmod(target->getSkewY(), 360.0f);
    _deltaX = actionmath::shortestTurn(_startSkewX, _endSkewX);
    _deltaY = actionmath::shortestTurn(_startSkewY, _endSkewY);
}

void SkewTo::update(float time)
{
    if (!isRunningOnStartTarget())
        return;
    _target->setSkewX(_startSkewX + _deltaX * time);
    _target->setSkewY(_startSkewY + _deltaY * time);
}

} // namespace tesmo
