/*
 * Runs two actions in parallel by giving both the same progress. Initialisation pads the shorter
 * one to equal length, which is what makes a shared progress value correct. When neither part has
 * a duration, update takes a separate path that hands out the end once and tracks per part whether
 * laps are still owed; isDone reads that same state. Longer lists are folded into nested pairs.
 */
#include "actions/Spawn.h"

#include "actions/ActionNesting.h"
#include "actions/LapBudget.h"
#include "core/DeferredRelease.h"

#include "actions/DelayTime.h"
#include "actions/PairFold.h"
#include "actions/Sequence.h"

#include <algorithm>

namespace tesmo
{

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two)
{
    if (one == nullptr || two == nullptr)
        return nullptr;
    auto* spawn = new Spawn();
    spawn->initWithTwoActions(one, two);
    spawn->autorelease();
    return spawn;
}

Spawn* Spawn::create(FiniteTimeAction* one, ...)
{
    va_list rest;
    va_start(rest, one);
    Spawn* spawn = createWithVariableList(one, rest);
    va_end(rest);
    return spawn;
}

Spawn* Spawn::createWithVariableList(FiniteTimeAction* one, va_list rest)
{
    return pairfold::fold<Spawn>(pairfold::collect(one, rest));
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions)
{
    return pairfold::fold<Spawn>(std::vector<FiniteTimeAction*>(actions.begin(), actions.end()));
}

bool Spawn::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two)
{
    if (one == nullptr || two == nullptr)
        return false;
    // Read before padding, since one or two may be replaced below.
    const float durationOne = one->getDuration();
    const float durationTwo = two->getDuration();
    initWithDuration(std::max(durationOne, durationTwo));
    // Written as negated comparisons, so a duration that is not a number counts as none too.
    _moment = !(durationOne > 0.0f) && !(durationTwo > 0.0f);
    // With durations 3 and 1, the second becomes a sequence of itself and a delay of 2, so both
    // last 3. Equal durations need no padding.
    if (durationOne > durationTwo)
        two = Sequence::createWithTwoActions(two, DelayTime::create(durationOne - durationTwo));
    else if (durationTwo > durationOne)
        one = Sequence::createWithTwoActions(one, DelayTime::create(durationTwo - durationOne));
    // Retained before the old parts are let go, so initialising again with a part already held
    // cannot free it in between.
    one->retain();
    two->retain();
    if (_one != nullptr)
        DeferredRelease::release(_one);
    if (_two != nullptr)
        DeferredRelease::release(_two);
    _one = one;
    _two = two;
    return true;
}

Spawn::~Spawn()
{
    if (_one != nullptr)
        DeferredRelease::release(_one);
    if (_two != nullptr)
        DeferredRelease::release(_two);
}

Spawn* Spawn::clone() const
{
    if (ActionNesting nesting; !nesting)
        return nullptr;
    // A part that clones to null needs no check here, as createWithTwoActions answers null for it.
    return createWithTwoActions(_one->clone(), _two->clone());
}

Spawn* Spawn::reverse() const
{
    if (ActionNesting nesting; !nesting)
        return nullptr;
    return createWithTwoActions(_one->reverse(), _two->reverse());
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Cleared on every start, otherwise a rerun inside a repeat would count as done and skip its
    // parts.
    _momentPassed = false;
    _partOwesLaps[0] = _partOwesLaps[1] = false;
    if (ActionNesting nesting; nesting)
    {
        _one->startWithTarget(target);
        _two->startWithTarget(target);
    }
}

void Spawn::stop()
{
    if (ActionNesting nesting; nesting)
    {
        _one->stop();
        _two->stop();
    }
    ActionInterval::stop();
}

void Spawn::update(float time)
{
    ActionNesting nesting;
    if (!nesting || !isRunningOnStartTarget())
        return;
    if (_moment)
    {
        updateMoment();
        return;
    }
    // Progress is a fraction of the common duration: at 0.5 of 3 seconds both parts stand at 1.5
    // seconds, and a padded one second part is already in its delay.
    _one->update(time);
    _two->update(time);
}

void Spawn::updateMoment()
{
    FiniteTimeAction* const parts[] = {_one, _two};
    for (int part = 0; part < 2; ++part)
    {
        // Again only for a part whose repeats left laps for this step.
        if (_momentPassed && !_partOwesLaps[part])
            continue;
        // A fresh watch for each part, so laps left by the first are not charged to the second.
        const LapBudget::Watch watch;
        parts[part]->update(1.0f);
        _partOwesLaps[part] = watch.lapsOwed();
    }
    _momentPassed = true;
}

bool Spawn::isDone() const
{
    // The flag is set only by updateMoment, so a spawn with a duration falls through to the base's
    // answer.
    return (_momentPassed && !_partOwesLaps[0] && !_partOwesLaps[1]) || ActionInterval::isDone();
}

} // namespace tesmo
