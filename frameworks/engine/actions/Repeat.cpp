#include "actions/Repeat.h"

#include "actions/ActionInstant.h"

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
        _innerAction->release();
}

void Repeat::setInnerAction(FiniteTimeAction* action)
{
    if (action == nullptr || action == _innerAction)
        return;
    action->retain();
    _innerAction->release();
    _innerAction = action;
}

unsigned int Repeat::givenCount() const
{
    return _actionInstant ? _times + 1 : _times;
}

Repeat* Repeat::clone() const
{
    return create(_innerAction->clone(), givenCount());
}

Repeat* Repeat::reverse() const
{
    return create(_innerAction->reverse(), givenCount());
}

bool Repeat::isDone() const
{
    return _total == _times;
}

void Repeat::startWithTarget(Node* target)
{
    _total = 0;
    _nextSplit = _innerAction->getDuration() / _duration;
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void Repeat::stop()
{
    _innerAction->stop();
    ActionInterval::stop();
}

void Repeat::finishRunsUpTo(float time)
{
    while (time > _nextSplit && _total < _times)
    {
        _innerAction->update(1.0f);
        ++_total;
        _innerAction->stop();
        _innerAction->startWithTarget(_target);
        _nextSplit = _innerAction->getDuration() / _duration * static_cast<float>(_total + 1);
    }
}

void Repeat::update(float time)
{
    if (!isRunningOnStartTarget())
        return;
    if (time < _nextSplit)
    {
        _innerAction->update(std::fmod(time * static_cast<float>(_times), 1.0f));
        return;
    }

    finishRunsUpTo(time);
    if (time >= 1.0f && _total < _times)
        ++_total;
    // An instant inner action is never set back or updated a second time.
    if (_actionInstant)
        return;
    if (_total == _times)
    {
        _innerAction->update(1.0f);
        _innerAction->stop();
    }
    else
    {
        _innerAction->update(time - (_nextSplit - _innerAction->getDuration() / _duration));
    }
}

} // namespace tesmo
