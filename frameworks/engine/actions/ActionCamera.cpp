/*
 * Builds a look-at matrix from the eye, center and up vectors and hands it to the target as its
 * additional transform. Each setter stores its vector, then rebuilds the whole matrix. Without a
 * target the vector is only kept, and takes effect at the next setter call that finds one.
 */
#include "actions/ActionCamera.h"

#include "actions/ReverseTime.h"
#include "core/Node.h"
#include "core/math/Mat4.h"

#include <cfloat>

namespace tesmo
{

// The eye sits slightly off the center because two equal points would give no viewing direction.
ActionCamera::ActionCamera() : _center(0.0f, 0.0f, 0.0f), _eye(0.0f, 0.0f, FLT_EPSILON), _up(0.0f, 1.0f, 0.0f) {}

ActionCamera* ActionCamera::clone() const
{
    auto* camera = new ActionCamera();
    camera->autorelease();
    return camera;
}

ActionInterval* ActionCamera::reverse() const
{
    return ReverseTime::create(const_cast<ActionCamera*>(this));
}

void ActionCamera::update(float /*time*/) {}

void ActionCamera::setEye(const Vec3& eye)
{
    _eye = eye;
    updateTransform();
}

void ActionCamera::setEye(float x, float y, float z)
{
    setEye(Vec3(x, y, z));
}

void ActionCamera::setCenter(const Vec3& center)
{
    _center = center;
    updateTransform();
}

void ActionCamera::setUp(const Vec3& up)
{
    _up = up;
    updateTransform();
}

void ActionCamera::updateTransform()
{
    if (_target == nullptr)
        return;
    Mat4 lookAt;
    Mat4::createLookAt(_eye, _center, _up, &lookAt);
    const Vec2 anchor = _target->getAnchorPointInPoints();
    const bool aboutAnchor = !anchor.equals(Vec2::ZERO);
    Mat4 transform = Mat4::IDENTITY;
    Mat4 translation;
    if (aboutAnchor)
    {
        Mat4::createTranslation(anchor.x, anchor.y, 0.0f, &translation);
        transform = transform * translation;
    }
    // For an anchor of (50, 20) the product is T(50, 20) * lookAt * T(-50, -20), so the anchor
    // point is the origin of the turn.
    transform = transform * lookAt;
    if (aboutAnchor)
    {
        Mat4::createTranslation(-anchor.x, -anchor.y, 0.0f, &translation);
        transform = transform * translation;
    }
    _target->setAdditionalTransform(&transform);
}

} // namespace tesmo
