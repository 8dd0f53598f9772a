#include "effects/TransitionSceneOriented.h"

#include "actions/OrbitCamera.h"

namespace tesmo
{

TransitionSceneOriented* TransitionSceneOriented::create(float duration, Scene* scene, Orientation orientation)
{
    return initialisedOriented(new TransitionSceneOriented(), duration, scene, orientation);
}

bool TransitionSceneOriented::initWithDuration(float duration, Scene* scene, Orientation orientation)
{
    if (!TransitionScene::initWithDuration(duration, scene))
        return false;
    _orientation = orientation;
    return true;
}

TransitionSceneOriented::FlipCameras TransitionSceneOriented::flipCameras(Orientation firstPairOrientation,
                                                                          float inAngleX, float outAngleX) const
{
    const bool firstPair = _orientation == firstPairOrientation;
    const float deltaAngleZ = firstPair ? 90.0f : -90.0f;
    const float inAngleZ = firstPair ? 270.0f : 90.0f;
    const float half = _duration / 2.0f;
    return FlipCameras{OrbitCamera::create(half, 1.0f, 0.0f, inAngleZ, deltaAngleZ, inAngleX, 0.0f),
                       OrbitCamera::create(half, 1.0f, 0.0f, 0.0f, deltaAngleZ, outAngleX, 0.0f)};
}

} // namespace tesmo
