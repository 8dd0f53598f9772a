/*
 * Adds a row of equal parabolas to a straight move. The start records the node's position, and
 * each update hands FollowedPosition the whole offset for that time, not a step since the last
 * one.
 */
#include "actions/JumpBy.h"

#include <cmath>

namespace tesmo
{

JumpBy* JumpBy::create(float duration, const Vec2& position, float height, int jumps)
{
    if (jumps < 0)
        return nullptr;
    auto* action = new JumpBy();
    action->initWithDuration(duration, position, height, jumps);
    action->autorelease();
    return action;
}

bool JumpBy::initWithDuration(float duration, const Vec2& position, float height, int jumps)
{
    ActionInterval::initWithDuration(duration);
    _delta = position;
    _height = height;
    _jumps = jumps;
    return true;
}

JumpBy* JumpBy::clone() const
{
    return create(_duration, _delta, _height, _jumps);
}

JumpBy* JumpBy::reverse() const
{
    // Only the offset is negated: the jumps back still rise by the same height.
    return create(_duration, -_delta, _height, _jumps);
}

void JumpBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target != nullptr)
        _position.begin(target);
}

void JumpBy::update(float time)
{
    if (!isRunningOnStartTarget())
        return;
    // Progress within the current jump. With 2 jumps at time 0.25 it is 0.5, and 4 * 0.5 * 0.5 = 1
    // gives the full height; at time 1 it is 0, leaving just the offset. Zero jumps give a
    // straight move.
    const float frac = std::fmod(time * static_cast<float>(_jumps), 1.0f);
    const float y = _height * 4.0f * frac * (1.0f - frac) + _delta.y * time;
    _position.placeAt(_target, Vec2(_delta.x * time, y));
}

} // namespace tesmo
