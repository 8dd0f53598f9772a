#pragma once

#include "actions/Action.h"

namespace tesmo
{

class ActionInterval;

// Runs an interval action faster or slower by scaling the frame time it gets. Having no
// duration of its own, it cannot be part of a Sequence or Spawn.
class Speed : public Action
{
public:
    // Null for a null action, and for a speed that is not finite or beyond
    // TimeFactor::kLargest either way (logged).
    static Speed* create(ActionInterval* action, float speed);

    ~Speed() override;

    float getSpeed() const { return _speed; }
    // Keeps the speed it has when given one create would refuse (logged).
    void setSpeed(float speed);
    ActionInterval* getInnerAction() const { return _innerAction; }
    // Null is ignored.
    void setInnerAction(ActionInterval* action);

    // Null when the inner action clones or reverses to null.
    Speed* clone() const override;
    Speed* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

protected:
    void appendHeldActions(std::vector<const Action*>& held) const override;
    Speed() = default;

private:
    float _speed = 0.0f;
    ActionInterval* _innerAction = nullptr;
};

} // namespace tesmo
