/*
 * Feeds the inner action its end progress from the first step on; clone and reverse each wrap a
 * new inner action.
 */
#include "editor-support/builder/CCBEaseInstant.h"

namespace builder
{

CCBEaseInstant* CCBEaseInstant::create(tesmo::ActionInterval* action)
{
    if (action == nullptr)
        return nullptr;
    return created(new CCBEaseInstant(), action);
}

CCBEaseInstant* CCBEaseInstant::clone() const
{
    return over<CCBEaseInstant>(innerClone());
}

CCBEaseInstant* CCBEaseInstant::reverse() const
{
    return over<CCBEaseInstant>(innerReverse());
}

void CCBEaseInstant::update(float time)
{
    // Time 0 already gives 1; only a negative time gives 0.
    updateInner(time < 0.0f ? 0.0f : 1.0f);
}

} // namespace builder
