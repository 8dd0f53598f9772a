/*
 * Moves the camera's eye over a sphere around its centre, then has the transform updated. Angles
 * are given in degrees and kept in radians too: Z is measured from the z axis, X turns around that
 * axis. The start fills in values left open from the present eye and settles the start angles;
 * updates add the deltas in proportion to time.
 */
#include "actions/OrbitCamera.h"

#include <cfloat>
#include <cmath>

namespace tesmo
{

namespace
{

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kPi = 3.1415927f;

} // namespace

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX)
{
    auto* camera = new OrbitCamera();
    camera->initWithDuration(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
    camera->autorelease();
    return camera;
}

bool OrbitCamera::initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                   float angleX, float deltaAngleX)
{
    ActionInterval::initWithDuration(duration);
    _radius = radius;
    _deltaRadius = deltaRadius;
    _angleZ = angleZ;
    _deltaAngleZ = deltaAngleZ;
    _angleX = angleX;
    _deltaAngleX = deltaAngleX;
    // The deltas are converted here, as they are known at once; the start angles wait for
    // startWithTarget, since they may still be NaN.
    _radDeltaZ = deltaAngleZ * kRadiansPerDegree;
    _radDeltaX = deltaAngleX * kRadiansPerDegree;
    return true;
}

OrbitCamera* OrbitCamera::clone() const
{
    return create(_duration, _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX, _deltaAngleX);
}

void OrbitCamera::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    float radius = 0.0f;
    float zenith = 0.0f;
    float azimuth = 0.0f;
    sphericalRadius(&radius, &zenith, &azimuth);
    // NaN means "take it from where the eye is now". The value found replaces the NaN, so a later
    // start, or a clone made after this one, uses it instead of reading the eye again.
    if (std::isnan(_radius))
        _radius = radius;
    if (std::isnan(_angleZ))
        _angleZ = zenith * kDegreesPerRadian;
    if (std::isnan(_angleX))
        _angleX = azimuth * kDegreesPerRadian;
    _radZ = _angleZ * kRadiansPerDegree;
    _radX = _angleX * kRadiansPerDegree;
}

void OrbitCamera::update(float time)
{
    if (!isRunningOnStartTarget())
        return;
    // Radii are counted in units of FLT_EPSILON, so a radius of 1 puts the eye about 0.00000012
    // from the centre. sphericalRadius divides by the same factor, which keeps a radius it read
    // consistent with this line.
    const float r = (_radius + _deltaRadius * time) * FLT_EPSILON;
    const float za = _radZ + _radDeltaZ * time;
    const float xa = _radX + _radDeltaX * time;
    const float sinZ = sinf(za);
    _eye = Vec3(_center.x + r * sinZ * cosf(xa), _center.y + r * sinZ * sinf(xa), _center.z + r * cosf(za));
    updateTransform();
}

// Inverse of the formula in update, with angles in radians. asinf covers just the half turn where
// x is not negative, so the other half is mirrored through pi: an eye offset of (-1, 0, 0) gives
// pi, not 0.
void OrbitCamera::sphericalRadius(float* radius, float* zenith, float* azimuth) const
{
    const Vec3 d = _eye - _center;
    float r = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    float s = sqrtf(d.x * d.x + d.y * d.y);
    // Avoids dividing 0 by 0, which would give NaN angles. An eye on the centre comes out as
    // radius 1, zenith pi / 2 and azimuth 0.
    if (r == 0.0f)
        r = FLT_EPSILON;
    // An eye straight along the z axis has no direction around it; its azimuth becomes 0.
    if (s == 0.0f)
        s = FLT_EPSILON;
    *zenith = acosf(d.z / r);
    *azimuth = d.x < 0.0f ? kPi - asinf(d.y / s) : asinf(d.y / s);
    *radius = r / FLT_EPSILON;
}

} // namespace tesmo
