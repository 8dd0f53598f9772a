/*
 * Moves a named float from one value to another by handing each interpolated value to the target's
 * delegate. Starting the action looks up the delegate and computes the span, which every update
 * then uses, so a start has to come before the updates. A target without the delegate interface
 * leaves the lookup null, and updates then return at once.
 */
#include "actions/ActionTween.h"

#include "actions/ActionTweenDelegate.h"
#include "core/Log.h"
#include "core/Node.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_set>

namespace tesmo
{

namespace
{

std::string readableClassName(const std::type_info& type)
{
    int status = 0;
    // The demangled name is allocated with malloc, so free is its deleter; when demangling fails,
    // the raw type name is returned instead.
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name != nullptr ? std::string(name.get()) : std::string(type.name());
}

// A script tweening a node that takes no tween sees nothing move: it is told once per kind of node,
// as every later tween on that kind fails the same way.
void logTargetTakesNoTween(const Node& target, const std::string& key)
{
    static std::unordered_set<std::type_index> loggedKinds;
    if (!loggedKinds.insert(std::type_index(typeid(target))).second)
        return;
    log("ActionTween: a %s takes no tween, so \"%s\" and every other key leave it as it is; a scroll view "
        "(its zoom scale) and a switch's sprite (its slider) take one",
        readableClassName(typeid(target)).c_str(), key.c_str());
}

} // namespace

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
    if (_delegate == nullptr && target != nullptr)
        logTargetTakesNoTween(*target, _key);
}

void ActionTween::update(float time)
{
    if (_delegate == nullptr || !isRunningOnStartTarget())
        return;
    // The delegate receives a reference to this local copy, which stays valid through the call
    // even if its handler destroys the action.
    const std::string key = _key;
    // From 2 to 10 the delta is 8, so a time of 0.25 gives 10 - 8 * 0.75 = 4.
    _delegate->updateTweenAction(_to - _delta * (1.0f - time), key);
}

} // namespace tesmo
