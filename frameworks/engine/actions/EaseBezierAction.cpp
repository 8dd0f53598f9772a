/*
 * Feeds the inner action a progress computed from four control values and the time. clone and
 * reverse both build their result in withValues, which wraps the given inner action and then sets
 * the values through setBezierParamer.
 */
#include "actions/EaseBezierAction.h"

#include "actions/ActionParameter.h"
#include "actions/TweenFunction.h"

namespace tesmo
{

EaseBezierAction* EaseBezierAction::create(ActionInterval* action)
{
    return created(new EaseBezierAction(), action);
}

void EaseBezierAction::setBezierParamer(float p0, float p1, float p2, float p3)
{
    constexpr float kLargest = ActionParameter::kLargestControlValue;
    // All four are checked before the first is stored, so a refused call leaves the previous curve
    // whole.
    for (const float value : {p0, p1, p2, p3})
    {
        if (!ActionParameter::accept(value, -kLargest, kLargest, "EaseBezierAction::setBezierParamer", "control value"))
            return;
    }
    _p0 = p0;
    _p1 = p1;
    _p2 = p2;
    _p3 = p3;
}

EaseBezierAction* EaseBezierAction::withValues(ActionInterval* inner, float p0, float p1, float p2, float p3) const
{
    EaseBezierAction* ease = over<EaseBezierAction>(inner);
    // A null ease is passed on to the caller as null.
    if (ease != nullptr)
        ease->setBezierParamer(p0, p1, p2, p3);
    return ease;
}

EaseBezierAction* EaseBezierAction::clone() const
{
    return withValues(innerClone(), _p0, _p1, _p2, _p3);
}

EaseBezierAction* EaseBezierAction::reverse() const
{
    return withValues(innerReverse(), _p3, _p2, _p1, _p0);
}

void EaseBezierAction::update(float time)
{
    updateInner(tweenfunc::bezieratFunction(_p0, _p1, _p2, _p3, time));
}

} // namespace tesmo
