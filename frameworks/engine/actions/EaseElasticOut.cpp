/*
 * Drives the inner action along an elastic-out curve, with a period that may be set at creation
 * and that copies and the reversing EaseElasticIn take over.
 */
#include "actions/EaseElasticOut.h"

#include "actions/EaseElasticIn.h"
#include "actions/ActionParameter.h"
#include "actions/TweenFunction.h"

namespace tesmo
{

EaseElasticOut* EaseElasticOut::create(ActionInterval* action)
{
    return create(action, tweenfunc::kDefaultElasticPeriod);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period)
{
    EaseElasticOut* ease = created(new EaseElasticOut(), action);
    if (ease != nullptr && ActionParameter::acceptPeriod(period, "EaseElasticOut::create"))
        ease->_period = period;
    return ease;
}

EaseElasticOut* EaseElasticOut::clone() const
{
    return over<EaseElasticOut>(innerClone(), _period);
}

ActionEase* EaseElasticOut::reverse() const
{
    // The period must travel along, or the way back would lose a custom swing.
    return over<EaseElasticIn>(innerReverse(), _period);
}

void EaseElasticOut::update(float time)
{
    updateInner(tweenfunc::elasticEaseOut(time, _period));
}

} // namespace tesmo
