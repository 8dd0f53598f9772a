/*
 * Shifts a node's colour by a signed amount per channel over the action's duration.
 * startWithTarget stores the starting colour, and update computes each frame from that stored
 * colour and not from the current one, so rounding does not add up from frame to frame.
 */
#include "actions/TintBy.h"

#include "actions/ActionMath.h"
#include "core/Node.h"

namespace tesmo
{

namespace
{

uint8_t channelAt(int16_t from, int16_t delta, float time)
{
    // From 250 with a delta of 20, time 1 gives 270, whose low byte is 14.
    return actionmath::lowByte(static_cast<float>(from) + static_cast<float>(delta) * time);
}

} // namespace

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue)
{
    auto* action = new TintBy();
    action->initWithDuration(duration);
    action->_deltaR = deltaRed;
    action->_deltaG = deltaGreen;
    action->_deltaB = deltaBlue;
    action->autorelease();
    return action;
}

TintBy* TintBy::clone() const
{
    return create(_duration, _deltaR, _deltaG, _deltaB);
}

TintBy* TintBy::reverse() const
{
    return create(_duration, static_cast<int16_t>(-_deltaR), static_cast<int16_t>(-_deltaG),
                  static_cast<int16_t>(-_deltaB));
}

void TintBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target == nullptr)
        return;
    // Kept as int16_t, the channels enter the signed sum in channelAt unchanged.
    const Color3B& color = target->getColor();
    _fromR = color.r;
    _fromG = color.g;
    _fromB = color.b;
}

void TintBy::update(float time)
{
    if (!isRunningOnStartTarget())
        return;
    _target->setColor(Color3B(channelAt(_fromR, _deltaR, time), channelAt(_fromG, _deltaG, time),
                              channelAt(_fromB, _deltaB, time)));
}

} // namespace tesmo
