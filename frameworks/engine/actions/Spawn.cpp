#include "actions/Spawn.h"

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
    const float durationOne = one->getDuration();
    const float durationTwo = two->getDuration();
    initWithDuration(std::max(durationOne, durationTwo));
    if (durationOne > durationTwo)
        two = Sequence::createWithTwoActions(two, DelayTime::create(durationOne - durationTwo));
    else if (durationTwo > durationOne)
        one = Sequence::createWithTwoActions(one, DelayTime::create(durationTwo - durationOne));
    one->retain();
    two->retain();
    if (_one != nullptr)
        _one->release();
    if (_two != nullptr)
        _two->release();
    _one = one;
    _two = two;
    return true;
}

Spawn::~Spawn()
{
    if (_one != nullptr)
        _one->release();
    if (_two != nullptr)
        _two->release();
}

Spawn* Spawn::clone() const
{
    return createWithTwoActions(_one->clone(), _two->clone());
}

Spawn* Spawn::reverse() const
{
    return createWithTwoActions(_one->reverse(), _two->reverse());
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop()
{
    _one->stop();
    _two->stop();
    ActionInterval::stop();
}

void Spawn::update(float time)
{
    if (!isRunningOnStartTarget())
        return;
    _one->update(time);
    _two->update(time);
}

} // namespace tesmo
