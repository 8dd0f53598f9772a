/*
 * Raises the thread's depth count only while it is below the limit; a refused guard leaves it as
 * it was.
 */
#include "actions/ActionNesting.h"

#include "core/Log.h"

namespace tesmo
{

thread_local int ActionNesting::t_depth = 0;

ActionNesting::ActionNesting() : _entered(t_depth < kMaxDepth)
{
    if (_entered)
    {
        ++t_depth;
        return;
    }
    static bool logged = false;
    if (!logged)
        log("Action: composite actions nested deeper than %d levels; the deeper parts do not run", kMaxDepth);
    logged = true;
}

} // namespace tesmo
