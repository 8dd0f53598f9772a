/*
 * Runs an opacity from the value found on the target at the start to a fixed end value, as a
 * straight line over time. The start value is read again at every start, so one action can run
 * from different opacities.
 */
#include "actions/FadeTo.h"

#include "actions/ActionMath.h"
#include "core/Node.h"

namespace tesmo
{

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    auto* action = new FadeTo();
    action->initWithDuration(duration, opacity);
    action->autorelease();
    return action;
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity)
{
    ActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const
{
    return create(_duration, _toOpacity);
}

FadeTo* FadeTo::reverse() const
{
    return nullptr;
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target != nullptr)
        _fromOpacity = target->getOpacity();
}

void FadeTo::update(float time)
{
    if (!isRunningOnStartTarget())
        return;
    // From 200 to 100 at time 0.25 this gives 200 + (100 - 200) * 0.25 = 175.
    const float from = _fromOpacity;
    _target->setOpacity(actionmath::lowByte(from + (static_cast<float>(_toOpacity) - from) * time));
}

} // namespace tesmo
