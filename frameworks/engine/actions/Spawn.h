#pragma once

#include "actions/ActionInterval.h"
#include "core/Vector.h"

#include <cstdarg>

namespace tesmo
{

// Runs two actions side by side for the longer one's duration; the shorter one is padded
// with a DelayTime. Longer groups nest pairs. A spawn of two parts without duration is a
// moment: it hands its parts their end once per run and is then done, so instants in it
// (which act at any update) are not called again by later updates; a part whose repeats left laps
// for later steps (LapBudget) gets its end again in those steps, until they ran.
class Spawn : public ActionInterval
{
public:
    // Null when either action is null.
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    // As Sequence's: null for a null first action, a single action paired with an
    // ExtraAction, more paired into a balanced tree of the same timing.
    static Spawn* create(FiniteTimeAction* one, ...);
    static Spawn* createWithVariableList(FiniteTimeAction* one, va_list rest);
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);

    ~Spawn() override;

    // Null when a part clones or reverses to null.
    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;
    bool isDone() const override;

    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

protected:
    void appendHeldActions(std::vector<const Action*>& held) const override
    {
        held.insert(held.end(), {_one, _two});
    }
    Spawn() = default;

private:
    FiniteTimeAction* _one = nullptr;
    FiniteTimeAction* _two = nullptr;
    void updateMoment();

    bool _moment = false;
    bool _momentPassed = false;
    bool _partOwesLaps[2] = {false, false};
};

} // namespace tesmo
