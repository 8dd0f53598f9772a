#pragma once

#include "actions/ActionCamera.h"

namespace tesmo
{

// Moves the camera's eye over a sphere around the center: radius (in units of FLT_EPSILON),
// zenith (angle Z, from +z) and azimuth (angle X, from +x in the xy plane) each change
// linearly over the duration. A radius or angle that is not a number is taken from the camera
// when the action starts.
class OrbitCamera : public ActionCamera
{
public:
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);

    OrbitCamera* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    // The camera's eye around its center: radius in units of FLT_EPSILON, zenith and azimuth
    // in radians.
    void sphericalRadius(float* radius, float* zenith, float* azimuth) const;

protected:
    OrbitCamera() = default;
    bool initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                          float angleX, float deltaAngleX);

    float _radius = 0.0f;
    float _deltaRadius = 0.0f;
    float _angleZ = 0.0f;
    float _deltaAngleZ = 0.0f;
    float _angleX = 0.0f;
    float _deltaAngleX = 0.0f;
    float _radZ = 0.0f;
    float _radDeltaZ = 0.0f;
    float _radX = 0.0f;
    float _radDeltaX = 0.0f;
};

} // namespace tesmo
