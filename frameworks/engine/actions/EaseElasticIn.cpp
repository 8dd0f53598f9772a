/*
 * Drives the inner action along an elastic-in curve whose period is checked at creation and passed
 * on to copies and to the EaseElasticOut that reversal yields.
 */
#include "actions/EaseElasticIn.h"

#include "actions/EaseElasticOut.h"
#include "actions/ActionParameter.h"
#include "actions/TweenFunction.h"

namespace tesmo
{

EaseElasticIn* EaseElasticIn::create(ActionInterval* action)
{
    return create(action, tweenfunc::kDefaultElasticPeriod);
}

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period)
{
    EaseElasticIn* ease = created(new EaseElasticIn(), action);
    // A refused period still yields an ease, left at the base class's 0.3.
    if (ease != nullptr && ActionParameter::acceptPeriod(period, "EaseElasticIn::create"))
        ease->_period = period;
    return ease;
}

EaseElasticIn* EaseElasticIn::clone() const
{
    return over<EaseElasticIn>(innerClone(), _period);
}

ActionEase* EaseElasticIn::reverse() const
{
    return over<EaseElasticOut>(innerReverse(), _period);
}

void EaseElasticIn::update(float time)
{
    updateInner(tweenfunc::elasticEaseIn(time, _period));
}

} // namespace tesmo
