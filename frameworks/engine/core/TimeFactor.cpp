/*
 * Screens a time factor by its magnitude and logs each refusal.
 */
#include "core/TimeFactor.h"

#include "core/Log.h"

#include <cmath>

namespace tesmo
{

bool TimeFactor::accept(float factor, const char* owner)
{
    // NaN and the infinities fail isfinite; exactly -1000 passes.
    if (std::isfinite(factor) && std::fabs(factor) <= kLargest)
        return true;
    log("%s: a time factor of %g is refused (at most %g either way)", owner, static_cast<double>(factor),
        static_cast<double>(kLargest));
    return false;
}

} // namespace tesmo
