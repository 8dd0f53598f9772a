/*
 * Checks whether a number may shape an action's curve; the accepting checks log what they refuse,
 * while usablePeriod answers without a log line.
 */
#include "actions/ActionParameter.h"

#include "core/Log.h"

namespace tesmo
{

bool ActionParameter::accept(float value, float lowest, float highest, const char* owner, const char* what)
{
    // Written so that NaN fails.
    if (value >= lowest && value <= highest)
        return true;
    log("%s: a %s of %g is refused (from %g to %g)", owner, what, static_cast<double>(value),
        static_cast<double>(lowest), static_cast<double>(highest));
    return false;
}

bool ActionParameter::acceptRate(float rate, const char* owner)
{
    return accept(rate, kSmallestRate, kLargestRate, owner, "rate");
}

bool ActionParameter::usablePeriod(float period)
{
    // Zero is let through apart from the range, as it lies below kSmallestPeriod: 0 and 2 pass,
    // 0.0005 and NaN do not.
    return period == 0.0f || (period >= kSmallestPeriod && period <= kLargestPeriod);
}

bool ActionParameter::acceptPeriod(float period, const char* owner)
{
    if (period == 0.0f)
        return true;
    return accept(period, kSmallestPeriod, kLargestPeriod, owner, "period");
}

} // namespace tesmo
