/*
 * Adds an orientation to the base transition, and two card-flip animations for subclasses to
 * start. Both take their cameras from flipCameras and split the duration: the outgoing scene turns
 * away in the first half, the incoming one turns in during the second. The incoming scene's
 * sequence carries the call of finish.
 */
#include "effects/TransitionSceneOriented.h"

#include "actions/DelayTime.h"
#include "actions/Hide.h"
#include "actions/OrbitCamera.h"
#include "actions/ScaleTo.h"
#include "actions/Sequence.h"
#include "actions/Show.h"
#include "actions/Spawn.h"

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
    // Stored after the base call, which has already run sceneOrder: an override of that would
    // still see the previous orientation.
    _orientation = orientation;
    return true;
}

TransitionSceneOriented::FlipCameras TransitionSceneOriented::flipCameras(Orientation firstPairOrientation,
                                                                          float inAngleX, float outAngleX) const
{
    // The first pair turns the incoming camera from 270 to 360 and the outgoing one from 0 to 90;
    // the second runs 90 to 0 and 0 to -90.
    const bool firstPair = _orientation == firstPairOrientation;
    const float deltaAngleZ = firstPair ? 90.0f : -90.0f;
    const float inAngleZ = firstPair ? 270.0f : 90.0f;
    const float half = _duration / 2.0f;
    return FlipCameras{OrbitCamera::create(half, 1.0f, 0.0f, inAngleZ, deltaAngleZ, inAngleX, 0.0f),
                       OrbitCamera::create(half, 1.0f, 0.0f, 0.0f, deltaAngleZ, outAngleX, 0.0f)};
}

void TransitionSceneOriented::runFlip(Orientation firstPairOrientation, float inAngleX, float outAngleX)
{
    // Both scenes are dereferenced from here on, so this may run only when isInitialised holds.
    _inScene->setVisible(false);
    const FlipCameras cameras = flipCameras(firstPairOrientation, inAngleX, outAngleX);
    const float half = _duration / 2.0f;
    runOwnAction(_inScene, Sequence::create(DelayTime::create(half), Show::create(), cameras.inCamera,
                                            finishAction(), nullptr));
    runOwnAction(_outScene, Sequence::create(cameras.outCamera, Hide::create(), DelayTime::create(half), nullptr));
}

void TransitionSceneOriented::runZoomFlip(Orientation firstPairOrientation, float inAngleX, float outAngleX)
{
    _inScene->setVisible(false);
    _inScene->setScale(0.5f);
    const FlipCameras cameras = flipCameras(firstPairOrientation, inAngleX, outAngleX);
    const float half = _duration / 2.0f;
    // Spawn starts Show together with the camera, so the scene appears at half size when the
    // second half begins.
    runOwnAction(_inScene,
                 Sequence::create(DelayTime::create(half),
                                  Spawn::create(cameras.inCamera, ScaleTo::create(half, 1.0f), Show::create(), nullptr),
                                  finishAction(), nullptr));
    runOwnAction(_outScene, Sequence::create(Spawn::create(cameras.outCamera, ScaleTo::create(half, 0.5f), nullptr),
                                             Hide::create(), DelayTime::create(half), nullptr));
}

} // namespace tesmo
