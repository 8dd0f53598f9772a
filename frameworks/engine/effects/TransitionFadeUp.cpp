/*
 * Supplies the FadeOutUpTiles action; the inherited outSceneTilesAction gets it through its
 * virtual call to actionWithSize.
 */
#include "effects/TransitionFadeUp.h"

#include "effects/FadeOutUpTiles.h"

namespace tesmo
{

TransitionFadeUp* TransitionFadeUp::create(float duration, Scene* scene)
{
    return initialised(new TransitionFadeUp(), duration, scene);
}

ActionInterval* TransitionFadeUp::actionWithSize(const Size& size)
{
    return FadeOutUpTiles::create(_duration, size);
}

} // namespace tesmo
