/*
 * Supplies a three-row SplitRows action lasting half the transition's duration, in place of the
 * base class's own.
 */
#include "effects/TransitionSplitRows.h"

#include "effects/SplitRows.h"

namespace tesmo
{

TransitionSplitRows* TransitionSplitRows::create(float duration, Scene* scene)
{
    return initialised(new TransitionSplitRows(), duration, scene);
}

ActionInterval* TransitionSplitRows::action()
{
    return SplitRows::create(_duration / 2.0f, 3);
}

} // namespace tesmo
