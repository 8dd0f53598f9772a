/*
 * An instant that sets its target visible on each update while it still runs on its start target;
 * its reverse is a Hide.
 */
#include "actions/Show.h"

#include "actions/Hide.h"
#include "core/Node.h"

namespace tesmo
{

Show* Show::create()
{
    auto* action = new Show();
    action->autorelease();
    return action;
}

Show* Show::clone() const
{
    return create();
}

ActionInstant* Show::reverse() const
{
    return Hide::create();
}

void Show::update(float /*time*/)
{
    if (isRunningOnStartTarget())
        _target->setVisible(true);
}

} // namespace tesmo
