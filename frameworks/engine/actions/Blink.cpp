/*
 * Switches a node's visibility by where the progress falls within equal slices of the run, and
 * puts the visibility noted at the start back in stop.
 */
#include "actions/Blink.h"

#include "core/Node.h"

#include <cmath>

namespace tesmo
{

Blink* Blink::create(float duration, int blinks)
{
    if (blinks < 0)
        return nullptr;
    auto* action = new Blink();
    action->initWithDuration(duration);
    action->_times = blinks;
    action->autorelease();
    return action;
}

Blink* Blink::clone() const
{
    return create(_duration, _times);
}

Blink* Blink::reverse() const
{
    return create(_duration, _times);
}

void Blink::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target != nullptr)
        _originalState = target->isVisible();
}

void Blink::stop()
{
    if (isRunningOnStartTarget())
        _target->setVisible(_originalState);
    ActionInterval::stop();
}

void Blink::update(float time)
{
    if (!isRunningOnStartTarget() || isDone())
        return;
    // With 2 blinks a slice is 0.5: time 0.6 leaves 0.1, not above 0.25, so hidden; 0.8 leaves
    // 0.3, so shown. With 0 blinks the slice is infinite and nothing exceeds half of it.
    const float slice = 1.0f / static_cast<float>(_times);
    const float within = std::fmod(time, slice);
    _target->setVisible(within > slice / 2.0f);
}

} // namespace tesmo
