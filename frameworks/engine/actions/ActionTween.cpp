#include "actions/ActionTween.h"

#include "actions/ActionTweenDelegate.h"
#include "core/Node.h"

namespace tesmo
{

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to)
{
    auto* tween = new ActionTween();
    tween->initWithDuration(duration, key, from, to);
    tween->autorelease();
    return tween;
}

bool ActionTween::initWithDuration(float duration, const std::string& key, float from, float to)
{
    ActionInterval::initWithDuration(duration);
    _key = key;
    _from = from;
    _to = to;
    return true;
}

ActionTween* ActionTween::clone() const
{
    return create(_duration, _key, _from, _to);
}

ActionTween* ActionTween::reverse() const
{
    return create(_duration, _key, _to, _from);
}

void ActionTween::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _delegate = dynamic_cast<ActionTweenDelegate*>(target);
    _delta = _to - _from;
}

void ActionTween::update(float time)
{
    if (_delegate == nullptr || !isRunningOnStartTarget())
        return;
    const std::string key = _key;
    _delegate->updateTweenAction(_to - _delta * (1.0f - time), key);
}

} // namespace tesmo
