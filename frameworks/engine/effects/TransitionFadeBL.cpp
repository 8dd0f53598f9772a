/*
 * Supplies the FadeOutBLTiles action; the inherited outSceneTilesAction reaches it through its
 * virtual call to actionWithSize.
 */
#include "effects/TransitionFadeBL.h"

#include "effects/FadeOutBLTiles.h"

namespace tesmo
{

TransitionFadeBL* TransitionFadeBL::create(float duration, Scene* scene)
{
    return initialised(new TransitionFadeBL(), duration, scene);
}

ActionInterval* TransitionFadeBL::actionWithSize(const Size& size)
{
    return FadeOutBLTiles::create(_duration, size);
}

} // namespace tesmo
