#include "actions/Sequence.h"

#include "actions/ActionNesting.h"
#include "actions/LapBudget.h"
#include "core/DeferredRelease.h"

#include "actions/PairFold.h"

namespace tesmo
{

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    if (first == nullptr || second == nullptr)
        return nullptr;
    auto* sequence = new Sequence();
    sequence->initWithTwoActions(first, second);
    sequence->autorelease();
    return sequence;
}

Sequence* Sequence::create(FiniteTimeAction* first, ...)
{
    va_list rest;
    va_start(rest, first);
    Sequence* sequence = createWithVariableList(first, rest);
    va_end(rest);
    return sequence;
}

Sequence* Sequence::createWithVariableList(FiniteTimeAction* first, va_list rest)
{
    return pairfold::fold<Sequence>(pairfold::collect(first, rest));
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions)
{
    return pairfold::fold<Sequence>(std::vector<FiniteTimeAction*>(actions.begin(), actions.end()));
}

bool Sequence::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second)
{
    if (first == nullptr || second == nullptr)
        return false;
    initWithDuration(first->getDuration() + second->getDuration());
    first->retain();
    second->retain();
    // Initialised again: the first pair is given back.
    for (FiniteTimeAction* part : _actions)
        DeferredRelease::release(part);
    _actions[0] = first;
    _actions[1] = second;
    return true;
}

Sequence::~Sequence()
{
    for (FiniteTimeAction* part : _actions)
        DeferredRelease::release(part);
}

Sequence* Sequence::clone() const
{
    if (ActionNesting nesting; !nesting)
        return nullptr;
    return createWithTwoActions(_actions[0]->clone(), _actions[1]->clone());
}

Sequence* Sequence::reverse() const
{
    if (ActionNesting nesting; !nesting)
        return nullptr;
    return createWithTwoActions(_actions[1]->reverse(), _actions[0]->reverse());
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _split = _actions[0]->getDuration() / _duration;
    _last = -1;
}

void Sequence::stop()
{
    // Also after the sequence was aimed elsewhere: the part lets go of the node it holds.
    if (ActionNesting nesting; nesting && _last != -1)
        _actions[_last]->stop();
    _last = -1;
    ActionInterval::stop();
}

void Sequence::update(float time)
{
    ActionNesting nesting;
    if (!nesting || !isRunningOnStartTarget())
        return;

    int found = 0;
    float partTime = 1.0f;
    if (time < _split)
    {
        partTime = _split != 0.0f ? time / _split : 1.0f;
    }
    else
    {
        found = 1;
        partTime = _split != 1.0f ? (time - _split) / (1.0f - _split) : 1.0f;
    }

    // The part left behind is finished, or rewound when time runs backwards; a long frame
    // that jumps over the first part still gives it its final update.
    if (found == 1 && _last == -1)
    {
        _actions[0]->startWithTarget(_target);
        if (!finishFirstPart())
        {
            _last = 0;
            return;
        }
    }
    else if (found == 1 && _last == 0)
    {
        if (!finishFirstPart())
            return;
    }
    else if (found == 0 && _last == 1)
    {
        _actions[1]->update(0.0f);
        _actions[1]->stop();
    }
    // The part left behind (a script's call) may have stopped this sequence.
    if (!isRunningOnStartTarget())
    {
        _last = -1;
        return;
    }

    if (found == _last && _actions[found]->isDone())
        return;
    if (found != _last)
        _actions[found]->startWithTarget(_target);
    _actions[found]->update(partTime);
    _last = found;
}

bool Sequence::finishFirstPart()
{
    const LapBudget::Watch watch;
    _actions[0]->update(1.0f);
    // Repeats inside it left laps for the next step: the first part goes on until they ran.
    if (watch.lapsOwed() && isRunningOnStartTarget())
        return false;
    _actions[0]->stop();
    return true;
}

} // namespace tesmo
