/*
 * Builds the tile action for the outgoing scene, FadeOutTRTiles unless a subclass overrides
 * actionWithSize.
 */
#include "effects/TransitionFadeTR.h"

#include "effects/FadeOutTRTiles.h"

namespace tesmo
{

TransitionFadeTR* TransitionFadeTR::create(float duration, Scene* scene)
{
    return initialised(new TransitionFadeTR(), duration, scene);
}

ActionInterval* TransitionFadeTR::actionWithSize(const Size& size)
{
    return FadeOutTRTiles::create(_duration, size);
}

// Goes through the virtual actionWithSize, so a subclass changes the fade by overriding that
// method alone.
ActionInterval* TransitionFadeTR::outSceneTilesAction(const Size& size)
{
    return actionWithSize(size);
}

} // namespace tesmo
