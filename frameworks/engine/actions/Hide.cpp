/*
 * Clears the target's visible flag on update, whatever the time passed in. The reverse is a Show,
 * which does not look at how visible the node was before.
 */
#include "actions/Hide.h"

#include "actions/Show.h"
#include "core/Node.h"

namespace tesmo
{

Hide* Hide::create()
{
    auto* action = new Hide();
    action->autorelease();
    return action;
}

Hide* Hide::clone() const
{
    return create();
}

ActionInstant* Hide::reverse() const
{
    return Show::create();
}

void Hide::update(float /*time*/)
{
    if (isRunningOnStartTarget())
        _target->setVisible(false);
}

} // namespace tesmo
