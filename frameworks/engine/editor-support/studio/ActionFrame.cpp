/*
 * Gives key frames their shared behaviour: wrapping an action in the ease that the frame's easing
 * type selects. The kinds of frame build their own tween in getAction and pass it through
 * getEasingAction. That method picks a ready-made ease from a table for types 1 to 30, builds a
 * Bezier ease for the custom type, and otherwise returns the action unchanged. The base getAction
 * has no value to animate and only logs.
 */
#include "editor-support/studio/ActionFrame.h"

#include "actions/EaseBackIn.h"
#include "actions/EaseBackInOut.h"
#include "actions/EaseBackOut.h"
#include "actions/EaseBezierAction.h"
#include "actions/EaseBounceIn.h"
#include "actions/EaseBounceInOut.h"
#include "actions/EaseBounceOut.h"
#include "actions/EaseCircleActionIn.h"
#include "actions/EaseCircleActionInOut.h"
#include "actions/EaseCircleActionOut.h"
#include "actions/EaseCubicActionIn.h"
#include "actions/EaseCubicActionInOut.h"
#include "actions/EaseCubicActionOut.h"
#include "actions/EaseElasticIn.h"
#include "actions/EaseElasticInOut.h"
#include "actions/EaseElasticOut.h"
#include "actions/EaseExponentialIn.h"
#include "actions/EaseExponentialInOut.h"
#include "actions/EaseExponentialOut.h"
#include "actions/EaseQuadraticActionIn.h"
#include "actions/EaseQuadraticActionInOut.h"
#include "actions/EaseQuadraticActionOut.h"
#include "actions/EaseQuarticActionIn.h"
#include "actions/EaseQuarticActionInOut.h"
#include "actions/EaseQuarticActionOut.h"
#include "actions/EaseQuinticActionIn.h"
#include "actions/EaseQuinticActionInOut.h"
#include "actions/EaseQuinticActionOut.h"
#include "actions/EaseSineIn.h"
#include "actions/EaseSineInOut.h"
#include "actions/EaseSineOut.h"
#include "core/Log.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace studio
{

namespace
{

using Wrap = tesmo::ActionInterval* (*)(tesmo::ActionInterval*);

// Gives every ease the same signature. The create functions belong to different classes, so this
// template turns each into a plain function pointer that fits the table.
template<class Ease>
tesmo::ActionInterval* wrapIn(tesmo::ActionInterval* action)
{
    return Ease::create(action);
}

// The eases of easing types 1 to 30, in the editor's numbering.
constexpr std::array<Wrap, 30> kEases = {
    wrapIn<tesmo::EaseSineIn>,
    wrapIn<tesmo::EaseSineOut>,
    wrapIn<tesmo::EaseSineInOut>,
    wrapIn<tesmo::EaseQuadraticActionIn>,
    wrapIn<tesmo::EaseQuadraticActionOut>,
    wrapIn<tesmo::EaseQuadraticActionInOut>,
    wrapIn<tesmo::EaseCubicActionIn>,
    wrapIn<tesmo::EaseCubicActionOut>,
    wrapIn<tesmo::EaseCubicActionInOut>,
    wrapIn<tesmo::EaseQuarticActionIn>,
    wrapIn<tesmo::EaseQuarticActionOut>,
    wrapIn<tesmo::EaseQuarticActionInOut>,
    wrapIn<tesmo::EaseQuinticActionIn>,
    wrapIn<tesmo::EaseQuinticActionOut>,
    wrapIn<tesmo::EaseQuinticActionInOut>,
    wrapIn<tesmo::EaseExponentialIn>,
    wrapIn<tesmo::EaseExponentialOut>,
    wrapIn<tesmo::EaseExponentialInOut>,
    wrapIn<tesmo::EaseCircleActionIn>,
    wrapIn<tesmo::EaseCircleActionOut>,
    wrapIn<tesmo::EaseCircleActionInOut>,
    wrapIn<tesmo::EaseElasticIn>,
    wrapIn<tesmo::EaseElasticOut>,
    wrapIn<tesmo::EaseElasticInOut>,
    wrapIn<tesmo::EaseBackIn>,
    wrapIn<tesmo::EaseBackOut>,
    wrapIn<tesmo::EaseBackInOut>,
    wrapIn<tesmo::EaseBounceIn>,
    wrapIn<tesmo::EaseBounceOut>,
    wrapIn<tesmo::EaseBounceInOut>,
};

// The editor's custom curve.
constexpr int kBezierEasing = -1;

// The curve stays between its lowest and highest control values; key-frame values keep to a
// quarter of the float range, so a tween overshooting its step by up to one step each way
// stays finite.
constexpr float kLowestBezierValue = -1.0f;
constexpr float kHighestBezierValue = 2.0f;

} // namespace

tesmo::ActionInterval* ActionFrame::getAction(float /*duration*/)
{
    tesmo::log("Need a definition of <getAction> for ActionFrame");
    return nullptr;
}

// Forwards to the one-argument virtual, so a kind that overrides only that one also answers this
// call. A kind that needs the source frame overrides this version.
tesmo::ActionInterval* ActionFrame::getAction(float duration, ActionFrame* /*sourceFrame*/)
{
    return getAction(duration);
}

void ActionFrame::setEasingParameter(const std::vector<float>& parameter)
{
    // The values are copied without any check; their count and finiteness are tested when
    // getEasingAction uses them.
    _easingParameter = parameter;
}

tesmo::ActionInterval* ActionFrame::getEasingAction(tesmo::ActionInterval* action)
{
    if (action == nullptr)
        return nullptr;
    // Types count from 1 and the table from 0: type 1 takes entry 0 (EaseSineIn) and type 30 takes
    // entry 29 (EaseBounceInOut). The order of the table is therefore part of the file format, and
    // an entry must not be moved or inserted in the middle.
    if (_easingType >= 1 && _easingType <= static_cast<int>(kEases.size()))
        return kEases[static_cast<size_t>(_easingType - 1)](action);
    // A custom curve needs its four finite control values; without them the action stays as it is.
    if (_easingType != kBezierEasing || _easingParameter.size() < 4 ||
        !std::all_of(_easingParameter.begin(), _easingParameter.begin() + 4, [](float value) { return std::isfinite(value); }))
        return action;
    // Only the first four parameters count, and each is clamped to between -1 and 2: {0.25, 3, -2,
    // 1} becomes {0.25, 2, -1, 1}. The finiteness test has to come first, because clamping would
    // let a NaN through. The stored parameters stay untouched.
    std::array<float, 4> bounded{};
    for (size_t i = 0; i < bounded.size(); ++i)
        bounded[i] = std::clamp(_easingParameter[i], kLowestBezierValue, kHighestBezierValue);
    auto* ease = tesmo::EaseBezierAction::create(action);
    ease->setBezierParamer(bounded[0], bounded[1], bounded[2], bounded[3]);
    return ease;
}

} // namespace studio
