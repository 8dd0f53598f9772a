#pragma once

#include "actions/ActionInterval.h"
#include "core/Vector.h"

#include <cstdarg>
#include <iterator>

namespace tesmo
{

// Runs two actions one after the other; longer chains nest pairs. The parts are driven
// through startWithTarget, update and stop only, so their own clocks stay at 0.
class Sequence : public ActionInterval
{
public:
    // Null when either action is null.
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    // A null-terminated list: null for a null first action, a single action paired with an
    // ExtraAction, more paired into a balanced tree of the same timing.
    static Sequence* create(FiniteTimeAction* first, ...);
    static Sequence* createWithVariableList(FiniteTimeAction* first, va_list rest);
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);

    ~Sequence() override;

    // Null when a part clones or reverses to null.
    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    void appendHeldActions(std::vector<const Action*>& held) const override
    {
        held.insert(held.end(), std::begin(_actions), std::end(_actions));
    }
    Sequence() = default;
    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

private:
    // Gives the first part its end and stops it; false, leaving it running, while it owes laps.
    bool finishFirstPart();

    FiniteTimeAction* _actions[2] = {nullptr, nullptr};
    // Progress at which the second part begins.
    float _split = 0.0f;
    // Index of the part updated last, -1 before any.
    int _last = -1;
};

} // namespace tesmo
