/*
 * Keeps one lap count per thread, filled by the outermost budget object and shared by those nested
 * in it.
 */
#include "actions/LapBudget.h"

namespace tesmo
{

thread_local bool LapBudget::t_open = false;
thread_local unsigned int LapBudget::t_lapsLeft = 0;
thread_local unsigned long LapBudget::t_refusals = 0;

LapBudget::LapBudget() : _opened(!t_open)
{
    if (!_opened)
        return;
    t_open = true;
    t_lapsLeft = kLapsPerStep;
}

LapBudget::~LapBudget()
{
    // A nested budget must leave the flag alone, or the next one inside the outer would refill the
    // count.
    if (_opened)
        t_open = false;
}

bool LapBudget::takeLap()
{
    if (t_lapsLeft == 0)
    {
        // This count is not reset with a new budget, so a Watch sees a refusal at any depth of the
        // call it spans.
        ++t_refusals;
        return false;
    }
    --t_lapsLeft;
    return true;
}

} // namespace tesmo
