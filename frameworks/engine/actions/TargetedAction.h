#pragma once

#include "actions/ActionInterval.h"

namespace tesmo
{

// Runs an action on another node than its own: it is started on the forced target, while
// this action is run, and counted, by the node it is given to.
class TargetedAction : public ActionInterval
{
public:
    // Null when the target or the action is null.
    static TargetedAction* create(Node* target, FiniteTimeAction* action);

    ~TargetedAction() override;

    Node* getForcedTarget() const { return _forcedTarget; }
    // Null is ignored; a node that holds this action is refused (log line).
    void setForcedTarget(Node* forcedTarget);

    // Null when the action clones or reverses to null.
    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    void startWithTarget(Node* target) override;
    // Stops the held action, then this one.
    void stop() override;
    void update(float time) override;

protected:
    void appendHeldActions(std::vector<const Action*>& held) const override { held.push_back(_action); }
    TargetedAction() = default;

private:
    FiniteTimeAction* _action = nullptr;
    Node* _forcedTarget = nullptr;
};

} // namespace tesmo
