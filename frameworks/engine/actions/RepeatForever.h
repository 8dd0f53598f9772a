#pragma once

#include "actions/ActionInterval.h"

namespace tesmo
{

// Runs an interval action endlessly, carrying each run's overshoot into the next. It steps
// its inner action itself, so inside a Sequence or Spawn, which only update their parts, it
// does nothing.
class RepeatForever : public ActionInterval
{
public:
    // Null for a null action.
    static RepeatForever* create(ActionInterval* action);

    ~RepeatForever() override;

    ActionInterval* getInnerAction() const { return _innerAction; }
    // Null is ignored.
    void setInnerAction(ActionInterval* action);

    // Null when the inner action clones or reverses to null.
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    // Stops the inner action too, which lets go of the node it holds.
    void stop() override;
    void step(float dt) override;

protected:
    void appendHeldActions(std::vector<const Action*>& held) const override { held.push_back(_innerAction); }
    RepeatForever() = default;

private:
    ActionInterval* _innerAction = nullptr;
};

} // namespace tesmo
