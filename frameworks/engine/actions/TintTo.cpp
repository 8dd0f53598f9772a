/*
 * Blends a node's colour in a straight line from what it was at the start to a fixed end colour.
 * startWithTarget must have stored the starting colour before update can blend.
 */
#include "actions/TintTo.h"

#include "actions/ActionMath.h"
#include "core/Node.h"

namespace tesmo
{

namespace
{

uint8_t channelAt(uint8_t from, uint8_t to, float time)
{
    const float start = from;
    // The difference is taken in float because it can be negative: from 200 to 100 at time 0.25
    // gives 200 - 25 = 175.
    return actionmath::lowByte(start + (static_cast<float>(to) - start) * time);
}

} // namespace

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    auto* action = new TintTo();
    action->initWithDuration(duration);
    action->_to = Color3B(red, green, blue);
    action->autorelease();
    return action;
}

TintTo* TintTo::clone() const
{
    return create(_duration, _to.r, _to.g, _to.b);
}

TintTo* TintTo::reverse() const
{
    return nullptr;
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target != nullptr)
        _from = target->getColor();
}

void TintTo::update(float time)
{
    if (!isRunningOnStartTarget())
        return;
    _target->setColor(
        Color3B(channelAt(_from.r, _to.r, time), channelAt(_from.g, _to.g, time), channelAt(_from.b, _to.b, time)));
}

} // namespace tesmo
