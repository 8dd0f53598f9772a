/*
 * Writes the stored position to the target on each update, whatever the progress, and so keeps no
 * start state; its reverse is simply another copy.
 */
#include "actions/Place.h"

#include "core/Node.h"

namespace tesmo
{

Place* Place::create(const Vec2& position)
{
    auto* action = new Place();
    action->_position = position;
    action->autorelease();
    return action;
}

Place* Place::clone() const
{
    return create(_position);
}

Place* Place::reverse() const
{
    return clone();
}

void Place::update(float /*time*/)
{
    if (isRunningOnStartTarget())
        _target->setPosition(_position);
}

} // namespace tesmo
