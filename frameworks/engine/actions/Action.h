#pragma once

#include "core/Clonable.h"
#include "core/Ref.h"

#include <string>

namespace tesmo
{

class Node;

// Root of every action: a timed change applied to one node. The action manager
// starts an action with startWithTarget, steps it once per frame until isDone,
// then stops it. Neither target is retained.
class Action : public Ref, public Clonable
{
public:
    // The tag of an action nobody labelled.
    static constexpr int INVALID_TAG = -1;

    ~Action() override = default;

    // "<Action | Tag = n", with no closing bracket: every action describes itself so.
    virtual std::string description() const;
    // A new autoreleased action with the same creation parameters and a fresh run state.
    Action* clone() const override = 0;
    // A new autoreleased action playing the opposite change, or null where there is none.
    virtual Action* reverse() const = 0;
    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    // Ends the run: the target is cleared, the original target kept.
    virtual void stop();
    // One frame of dt seconds.
    virtual void step(float dt);
    // Applies the change at progress time, 0 to 1.
    virtual void update(float time);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    // The node of the last start; the action manager finds the action's owner through it.
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* originalTarget) { _originalTarget = originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;

    // True from startWithTarget on while the target is still the node the action started
    // on: a target set through setTarget alone finds no start values to work from.
    bool isRunningOnStartTarget() const { return _target != nullptr && _target == _startTarget; }

    Node* _originalTarget = nullptr;
    Node* _target = nullptr;
    int _tag = INVALID_TAG;

private:
    Node* _startTarget = nullptr;
};

} // namespace tesmo
