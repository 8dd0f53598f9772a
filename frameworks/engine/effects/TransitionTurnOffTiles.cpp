/*
 * Plugs a TurnOffTiles action of the full duration, with that class's default seed, into the tiled
 * outgoing-scene transition.
 */
#include "effects/TransitionTurnOffTiles.h"

#include "effects/TurnOffTiles.h"

namespace tesmo
{

TransitionTurnOffTiles* TransitionTurnOffTiles::create(float duration, Scene* scene)
{
    return initialised(new TransitionTurnOffTiles(), duration, scene);
}

ActionInterval* TransitionTurnOffTiles::outSceneTilesAction(const Size& size)
{
    return TurnOffTiles::create(_duration, size);
}

} // namespace tesmo
