#pragma once

#include "actions/ActionInterval.h"
#include "core/math/Vec3.h"

namespace tesmo
{

// Turns its target by an angle: about X and Y in the plane, or by a 3-D angle.
class RotateBy : public ActionInterval
{
public:
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleX, float deltaAngleY);
    static RotateBy* create(float duration, const Vec3& deltaAngle3D);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateBy() = default;

private:
    float _angleX = 0.0f;
    float _angleY = 0.0f;
    float _startX = 0.0f;
    float _startY = 0.0f;
    bool _is3D = false;
    Vec3 _angle3D;
    Vec3 _start3D;
};

} // namespace tesmo
