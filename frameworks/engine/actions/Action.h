#pragma once

#include "core/Clonable.h"
#include "core/Ref.h"

#include <string>
#include <vector>

namespace tesmo
{

class Node;

// Root of every action: a timed change applied to one node. The action manager
// starts an action with startWithTarget, steps it once per frame until isDone,
// then stops it. From startWithTarget until stop (or its destruction) the action holds
// its target and original target, so a script that frees the node meanwhile cannot make
// it write into freed memory; letting go at stop keeps a node and an action that refer
// to each other from outliving a script that dropped both.
class Action : public Ref, public Clonable
{
public:
    // The tag of an action nobody labelled.
    static constexpr int INVALID_TAG = -1;

    ~Action() override;

    // "<Action | Tag = n", with no closing bracket: every action describes itself so.
    virtual std::string description() const;
    // A new autoreleased action with the same creation parameters and a fresh run state.
    Action* clone() const override = 0;
    // A new autoreleased action playing the opposite change, or null where there is none.
    virtual Action* reverse() const = 0;
    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    // Ends the run: both targets are let go and cleared.
    virtual void stop();
    // One frame of dt seconds.
    virtual void step(float dt);
    // Applies the change at progress time, 0 to 1.
    virtual void update(float time);

    Node* getTarget() const { return _target; }
    // Holds the node; another node than the one the action started on ends the run, since
    // it has no start values to work from. A node that holds this action is refused (log line).
    void setTarget(Node* target);
    // The node of the running start; the action manager finds the action's owner through it.
    Node* getOriginalTarget() const { return _originalTarget; }
    // Holds the node; a node that holds this action is refused likewise.
    void setOriginalTarget(Node* originalTarget);
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    // True when the action is this one or is held by it, however deeply: a setter that makes
    // this action hold another refuses one that holds this action, since the two would keep
    // each other alive (and run each other without end).
    bool holds(const Action* action) const;
    // Appends the actions this one holds directly; the wrappers override it.
    virtual void appendHeldActions(std::vector<const Action*>& /*held*/) const {}

protected:
    Action() = default;

    // Logs and answers true when the node holds this action, so that holding it would close a
    // loop; setter names the caller in the log line.
    bool refusesAsHolder(Node* target, const char* setter) const;

    // True from startWithTarget until stop while the target is still the node the action
    // started on.
    bool isRunningOnStartTarget() const { return _runningOnStartTarget; }

    // Both held while set: change them through the setters only.
    Node* _originalTarget = nullptr;
    Node* _target = nullptr;
    int _tag = INVALID_TAG;

private:
    bool _runningOnStartTarget = false;
};

} // namespace tesmo
