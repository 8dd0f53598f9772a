#pragma once

#include "effects/TransitionScene.h"

namespace tesmo
{

class OrbitCamera;

// A transition with a side that is nearer (see Orientation).
class TransitionSceneOriented : public TransitionScene
{
public:
    static TransitionSceneOriented* create(float duration, Scene* scene, Orientation orientation);

    bool initWithDuration(float duration, Scene* scene, Orientation orientation);
    using TransitionScene::initWithDuration;

    Orientation getOrientation() const { return _orientation; }

protected:
    TransitionSceneOriented() = default;
    ~TransitionSceneOriented() override = default;

    template<class T>
    static T* initialisedOriented(T* transition, float duration, Scene* scene, Orientation orientation)
    {
        if (!transition->initWithDuration(duration, scene, orientation))
        {
            transition->release();
            return nullptr;
        }
        transition->autorelease();
        return transition;
    }

    // The two cameras of a card flip over half the duration: the outgoing scene turns from
    // angle 0 and the incoming one from its own start angle, by the same delta. The first pair
    // (delta 90, start 270) is taken when the orientation is `firstPairOrientation`, else
    // (delta -90, start 90).
    struct FlipCameras
    {
        OrbitCamera* inCamera;
        OrbitCamera* outCamera;
    };
    FlipCameras flipCameras(Orientation firstPairOrientation, float inAngleX, float outAngleX) const;

    // Hides the incoming scene and flips it in over the outgoing one with the cameras above.
    void runFlip(Orientation firstPairOrientation, float inAngleX, float outAngleX);
    // As runFlip, with the scenes shrinking to half size while turned away.
    void runZoomFlip(Orientation firstPairOrientation, float inAngleX, float outAngleX);

    Orientation _orientation = Orientation::LEFT_OVER;
};

} // namespace tesmo
