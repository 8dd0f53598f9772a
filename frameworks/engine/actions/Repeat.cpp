/*
 * Turns the repeat's overall progress into whole runs of the inner action plus a position inside
 * the current one. An update works out how many runs should have ended, finishes and restarts the
 * inner action until the count catches up, then passes on what is left of the progress. Runs are
 * drawn from a shared lap budget; those it refuses stay uncounted, so a later update makes them
 * up.
 */
#include "actions/Repeat.h"

#include "actions/ActionNesting.h"
#include "actions/LapBudget.h"
#include "core/DeferredRelease.h"

#include "actions/ActionInstant.h"
#include "core/Log.h"

#include <algorithm>
#include <cmath>

namespace tesmo
{

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times)
{
    if (action == nullptr)
        return nullptr;
    auto* repeat = new Repeat();
    repeat->initWithAction(action, times);
    repeat->autorelease();
    return repeat;
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times)
{
    // An inner action of 2 seconds repeated 3 times lasts 6 seconds.
    initWithDuration(action->getDuration() * static_cast<float>(times));
    _actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    // A count of 0 must not wrap around to some four billion runs.
    _times = _actionInstant && times > 0 ? times - 1 : times;
    _total = 0;
    action->retain();
    _innerAction = action;
    return true;
}

Repeat::~Repeat()
{
    if (_innerAction != nullptr)
        DeferredRelease::release(_innerAction);
}

void Repeat::setInnerAction(FiniteTimeAction* action)
{
    if (action == nullptr || action == _innerAction)
        return;
    // Accepting it would close a ring of references in which each holder keeps the next alive.
    if (action->holds(this))
    {
        log("Repeat: an inner action that holds the repeat itself is refused");
        return;
    }
    // Retained before the old action is released, since that one may hold the last reference to
    // the new one.
    action->retain();
    action->markLinked();
    _innerAction->release();
    _innerAction = action;
}

unsigned int Repeat::givenCount() const
{
    // Undoes the subtraction made at init: an instant action given 3 stores 2 and reports 3 again.
    // A given 0 comes back as 1, which is stored as 0 once more.
    return _actionInstant ? _times + 1 : _times;
}

Repeat* Repeat::clone() const
{
    if (ActionNesting nesting; !nesting)
        return nullptr;
    return create(_innerAction->clone(), givenCount());
}

Repeat* Repeat::reverse() const
{
    if (ActionNesting nesting; !nesting)
        return nullptr;
    return create(_innerAction->reverse(), givenCount());
}

bool Repeat::isDone() const
{
    return _total == _times;
}

void Repeat::startWithTarget(Node* target)
{
    _total = 0;
    ActionInterval::startWithTarget(target);
    if (ActionNesting nesting; nesting)
        _innerAction->startWithTarget(target);
}

void Repeat::stop()
{
    if (ActionNesting nesting; nesting)
        _innerAction->stop();
    ActionInterval::stop();
}

unsigned int Repeat::runsEndedAt(float time) const
{
    // Counted from the progress itself, never from sums of shares, so no rounding adds a run.
    if (time >= 1.0f)
        return _times;
    // Keeps negative progress, as an ease may produce, away from the conversion to unsigned below,
    // which is undefined for values of -1 and less.
    if (!(time > 0.0f))
        return 0;
    if (_actionInstant)
        return _times;
    // With 4 runs, progress 0.6 gives 2.4, so 2 runs have ended.
    const double runs = static_cast<double>(time) * static_cast<double>(_times);
    return std::min(_times, static_cast<unsigned int>(runs));
}

void Repeat::finishRunsUpTo(unsigned int runs)
{
    while (_total < runs && isRunningOnStartTarget())
    {
        if (!LapBudget::takeLap())
        {
            // The flag is not reset at a restart, so a repeat logs this only once.
            if (!_lapsWaitLogged)
                log("Repeat: more than %u runs in one frame; the rest run in the frames after it",
                    LapBudget::kLapsPerStep);
            _lapsWaitLogged = true;
            return;
        }
        const LapBudget::Watch watch;
        _innerAction->update(1.0f);
        // A repeat inside left laps for the next step: this run has not ended yet.
        if (watch.lapsOwed())
            return;
        // Counted only once the inner action has truly reached its end; the last run is stopped
        // and not started again.
        ++_total;
        _innerAction->stop();
        // The inner action (a script's call) may have stopped this one meanwhile.
        if (_total < _times && isRunningOnStartTarget())
            _innerAction->startWithTarget(_target);
    }
}

void Repeat::update(float time)
{
    ActionNesting nesting;
    if (!nesting || !isRunningOnStartTarget() || std::isnan(time))
        return;
    const LapBudget budget;
    const LapBudget::Watch watch;
    finishRunsUpTo(runsEndedAt(time));
    if (watch.lapsOwed() || _total >= _times || _actionInstant || !isRunningOnStartTarget())
        return;
    // With 4 runs, progress 0.6 and 2 runs finished, 2.4 - 2 leaves the current run at 0.4.
    const float runTime = static_cast<float>(static_cast<double>(time) * static_cast<double>(_times) - _total);
    // Below 0 only before the first run ends (an ease's overshoot); a finished run is not undone.
    _innerAction->update(_total == 0 ? std::min(runTime, 1.0f) : std::clamp(runTime, 0.0f, 1.0f));
}

} // namespace tesmo
