/*
 * Checks settings for finiteness: the list overload reduces its numbers to one flag and passes it
 * to the other, which logs a refusal.
 */
#include "core/FiniteSetting.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>

namespace tesmo
{

bool acceptedAsFinite(bool finite, const char* owner, const char* setting)
{
    if (!finite)
        log("%s: %s that is not finite is refused", owner, setting);
    return finite;
}

bool acceptedAsFinite(std::initializer_list<float> values, const char* owner, const char* setting)
{
    // An empty list is accepted, as all_of is true for no elements.
    return acceptedAsFinite(
        std::all_of(values.begin(), values.end(), [](float value) { return std::isfinite(value); }), owner,
        setting);
}

} // namespace tesmo
