#pragma once

#include "actions/ActionInterval.h"
#include "core/math/Vec3.h"

namespace tesmo
{

// Turns its target in three dimensions by looking at it through a camera (eye, center, up):
// the look-at matrix, taken about the target's anchor point, becomes the target's additional
// transform. It stays there after the action ends.
class ActionCamera : public ActionInterval
{
public:
    // Duration 0, eye FLT_EPSILON in front of the center, up along y.
    ActionCamera();

    // A camera with the defaults: neither the vectors nor the duration are copied.
    ActionCamera* clone() const override;
    // This action played backwards, through a copy of it.
    ActionInterval* reverse() const override;
    // A plain camera moves nothing over time.
    void update(float time) override;

    // Each setter applies the camera at once when the action has a target.
    void setEye(const Vec3& eye);
    void setEye(float x, float y, float z);
    void setCenter(const Vec3& center);
    void setUp(const Vec3& up);
    const Vec3& getEye() const { return _eye; }
    const Vec3& getCenter() const { return _center; }
    const Vec3& getUp() const { return _up; }

protected:
    void updateTransform();

    Vec3 _center;
    Vec3 _eye;
    Vec3 _up;
};

} // namespace tesmo
