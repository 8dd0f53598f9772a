/*
 * Flips the visibility of its target on each update that runs on the start target; a flip undoes
 * itself, so reverse is simply another toggle.
 */
#include "actions/ToggleVisibility.h"

#include "core/Node.h"

namespace tesmo
{

ToggleVisibility* ToggleVisibility::create()
{
    auto* action = new ToggleVisibility();
    action->autorelease();
    return action;
}

ToggleVisibility* ToggleVisibility::clone() const
{
    return create();
}

ActionInstant* ToggleVisibility::reverse() const
{
    return ToggleVisibility::create();
}

void ToggleVisibility::update(float /*time*/)
{
    if (isRunningOnStartTarget())
        _target->setVisible(!_target->isVisible());
}

} // namespace tesmo
