#pragma once

#include "actions/ActionInterval.h"

namespace tesmo
{

// Plays a copy of an action backwards in time.
class ReverseTime : public ActionInterval
{
public:
    // Holds a clone of the action; null for a null action or one that clones to null.
    static ReverseTime* create(FiniteTimeAction* action);

    ~ReverseTime() override;

    ReverseTime* clone() const override;
    // A clone of the action played forwards; an instant action, which has no interval
    // form, comes back reversed twice, which plays it forwards as well.
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    void appendHeldActions(std::vector<const Action*>& held) const override { held.push_back(_other); }
    ReverseTime() = default;

private:
    FiniteTimeAction* _other = nullptr;
};

} // namespace tesmo
