#pragma once

namespace tesmo
{

class ActionInterval;

// Transitions whose main action can be eased: they derive from TransitionScene first and from
// this second.
class TransitionEaseScene
{
public:
    virtual ~TransitionEaseScene() = default;

    // The action to run in place of the given one.
    virtual ActionInterval* easeActionWithAction(ActionInterval* action) = 0;
};

} // namespace tesmo
