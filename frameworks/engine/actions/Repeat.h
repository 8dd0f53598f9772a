#pragma once

#include "actions/ActionInterval.h"

namespace tesmo
{

// Runs an action a number of times, each run an equal share of the repeat's progress: the
// inner action gets its own progress in the current run, so it only moves forward, and it
// runs exactly the count, whatever the rounding of the frame times. An instant action runs
// one time fewer than the count (scripts count on it): 3 gives two runs, 1 and 0 none, all
// at the first progress past 0. Runs beyond LapBudget's in one step wait for the steps after it.
class Repeat : public ActionInterval
{
public:
    // Null for a null action.
    static Repeat* create(FiniteTimeAction* action, unsigned int times);

    ~Repeat() override;

    FiniteTimeAction* getInnerAction() const { return _innerAction; }
    // Keeps the count and duration of the action it replaces; null is ignored.
    void setInnerAction(FiniteTimeAction* action);

    // Null when the inner action clones or reverses to null.
    Repeat* clone() const override;
    Repeat* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    void appendHeldActions(std::vector<const Action*>& held) const override { held.push_back(_innerAction); }
    Repeat() = default;
    bool initWithAction(FiniteTimeAction* action, unsigned int times);

private:
    // The count create was given, which rebuilds this repeat.
    unsigned int givenCount() const;
    // The runs that end at or before the progress.
    unsigned int runsEndedAt(float time) const;
    void finishRunsUpTo(unsigned int runs);

    FiniteTimeAction* _innerAction = nullptr;
    // Finished runs that complete the repeat.
    unsigned int _times = 0;
    unsigned int _total = 0;
    bool _actionInstant = false;
    bool _lapsWaitLogged = false;
};

} // namespace tesmo
