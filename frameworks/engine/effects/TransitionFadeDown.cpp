/*
 * Supplies the FadeOutDownTiles action over the full duration; the inherited outSceneTilesAction
 * picks it up by calling the virtual actionWithSize.
 */
#include "effects/TransitionFadeDown.h"

#include "effects/FadeOutDownTiles.h"

namespace tesmo
{

TransitionFadeDown* TransitionFadeDown::create(float duration, Scene* scene)
{
    return initialised(new TransitionFadeDown(), duration, scene);
}

ActionInterval* TransitionFadeDown::actionWithSize(const Size& size)
{
    return FadeOutDownTiles::create(_duration, size);
}

} // namespace tesmo
