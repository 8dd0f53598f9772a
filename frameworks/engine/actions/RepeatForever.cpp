/*
 * Steps the inner action by the frame time and, when it is done, restarts it with the time left
 * over, so the loop does not lose part of a frame at each turn. It never reports itself done, so
 * it goes on until it is stopped. The work hangs on step and not on update, because the inner
 * action has to keep its own elapsed time.
 */
#include "actions/RepeatForever.h"

#include "actions/ActionNesting.h"
#include "actions/LapBudget.h"
#include "core/DeferredRelease.h"

#include "core/Log.h"

#include <cmath>

namespace tesmo
{

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    if (action == nullptr)
        return nullptr;
    auto* repeat = new RepeatForever();
    action->retain();
    repeat->_innerAction = action;
    repeat->autorelease();
    return repeat;
}

RepeatForever::~RepeatForever()
{
    if (_innerAction != nullptr)
        DeferredRelease::release(_innerAction);
}

void RepeatForever::setInnerAction(ActionInterval* action)
{
    if (action == nullptr || action == _innerAction)
        return;
    // An inner action that leads back here would form a ring of references.
    if (action->holds(this))
    {
        log("RepeatForever: an inner action that holds the repeat itself is refused");
        return;
    }
    // Held before the old one goes, which may be all that keeps the new one alive.
    action->retain();
    action->markLinked();
    _innerAction->release();
    _innerAction = action;
}

RepeatForever* RepeatForever::clone() const
{
    if (ActionNesting nesting; !nesting)
        return nullptr;
    return create(_innerAction->clone());
}

RepeatForever* RepeatForever::reverse() const
{
    if (ActionNesting nesting; !nesting)
        return nullptr;
    return create(_innerAction->reverse());
}

bool RepeatForever::isDone() const
{
    return false;
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (ActionNesting nesting; nesting)
        _innerAction->startWithTarget(target);
}

void RepeatForever::stop()
{
    if (ActionNesting nesting; nesting)
        _innerAction->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt)
{
    ActionNesting nesting;
    if (!nesting || !isRunningOnStartTarget())
        return;
    // One budget for the run's steps and the restart's.
    const LapBudget budget;
    _innerAction->step(dt);
    if (!_innerAction->isDone())
        return;

    // Duration and elapsed time are read before the restart below, which begins a new run.
    const float innerDuration = _innerAction->getDuration();
    float overshoot = _innerAction->getElapsed() - innerDuration;
    // A long frame may cover several runs: with a duration of 1 and 3.25 elapsed, the overshoot of
    // 2.25 becomes 0.25, and the two whole runs in between are skipped, not played.
    if (overshoot > innerDuration)
        overshoot = std::fmod(overshoot, innerDuration);
    _innerAction->startWithTarget(_target);
    // The first step of a run reports progress 0; the overshoot follows.
    _innerAction->step(0.0f);
    _innerAction->step(overshoot);
}

} // namespace tesmo
