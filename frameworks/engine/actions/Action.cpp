#include "actions/Action.h"

#include "actions/NodeRef.h"
#include "actions/StrongHolds.h"
#include "core/Log.h"
#include "core/Reaches.h"

#include <cstdio>

namespace tesmo
{

std::string Action::description() const
{
    char text[32];
    std::snprintf(text, sizeof(text), "<Action | Tag = %d", _tag);
    return text;
}

bool Action::isDone() const
{
    return true;
}

Action::~Action()
{
    noderef::hold(_target, nullptr);
    noderef::hold(_originalTarget, nullptr);
}

void Action::setTarget(Node* target)
{
    if (refusesAsHolder(target, "setTarget"))
        return;
    if (target != _target)
        _runningOnStartTarget = false;
    noderef::hold(_target, target);
}

void Action::setOriginalTarget(Node* originalTarget)
{
    if (refusesAsHolder(originalTarget, "setOriginalTarget"))
        return;
    noderef::hold(_originalTarget, originalTarget);
}

bool Action::refusesAsHolder(Node* target, const char* setter) const
{
    if (target == nullptr || !StrongHolds::anyUserObjectBesideNodes() ||
        !StrongHolds::holds(noderef::refOf(target), this))
        return false;
    // A node whose user object is this action, say: the two would keep each other alive.
    log("Action::%s: a node that holds the action is refused", setter);
    return true;
}

void Action::startWithTarget(Node* target)
{
    noderef::hold(_originalTarget, target);
    noderef::hold(_target, target);
    _runningOnStartTarget = target != nullptr;
}

void Action::stop()
{
    _runningOnStartTarget = false;
    // Cleared before they are let go: the release may destroy the node, and with it
    // whatever else refers to this action.
    Node* target = _target;
    Node* originalTarget = _originalTarget;
    _target = nullptr;
    _originalTarget = nullptr;
    if (target != nullptr)
        noderef::refOf(target)->release();
    if (originalTarget != nullptr)
        noderef::refOf(originalTarget)->release();
}

void Action::step(float /*dt*/) {}

void Action::update(float /*time*/) {}

bool Action::holds(const Action* action) const
{
    return reaches<Action>(this, action, [](const Action* current, std::vector<const Action*>& pending)
                           { current->appendHeldActions(pending); });
}

} // namespace tesmo
