/*
 * Drives the inner action along an elastic in-out curve; both create overloads share one period
 * check, and clones and reversals carry the current period over.
 */
#include "actions/EaseElasticInOut.h"

#include "actions/ActionParameter.h"
#include "actions/TweenFunction.h"

namespace tesmo
{

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action)
{
    return create(action, tweenfunc::kDefaultElasticPeriod);
}

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period)
{
    EaseElasticInOut* ease = created(new EaseElasticInOut(), action);
    // The null test comes first, so a failed creation neither checks nor stores the period.
    if (ease != nullptr && ActionParameter::acceptPeriod(period, "EaseElasticInOut::create"))
        ease->_period = period;
    return ease;
}

EaseElasticInOut* EaseElasticInOut::clone() const
{
    return over<EaseElasticInOut>(innerClone(), _period);
}

EaseElasticInOut* EaseElasticInOut::reverse() const
{
    return over<EaseElasticInOut>(innerReverse(), _period);
}

void EaseElasticInOut::update(float time)
{
    updateInner(tweenfunc::elasticEaseInOut(time, _period));
}

} // namespace tesmo
