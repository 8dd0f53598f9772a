/*
 * Each step applies the full change, whatever its dt.
 */
#include "actions/ActionInstant.h"

namespace tesmo
{

bool ActionInstant::isDone() const
{
    return true;
}

void ActionInstant::step(float /*dt*/)
{
    update(1.0f);
}

} // namespace tesmo
