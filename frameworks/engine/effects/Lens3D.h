#pragma once

#include "effects/Grid3DAction.h"

namespace tesmo
{

// A lens bulge (or dent, when concave) around a point. It computes the mesh after its creation
// and after each change of position only; the lens effect and concave settings show at the
// next change of position.
class Lens3D : public Grid3DAction
{
public:
    // Null for a grid size no Grid3D can have.
    static Lens3D* create(float duration, const Size& gridSize, const Vec2& position, float radius);

    const Vec2& getPosition() const { return _position; }
    // Only a different position makes the next update compute the mesh again.
    void setPosition(const Vec2& position);
    float getLensEffect() const { return _lensEffect; }
    void setLensEffect(float lensEffect) { _lensEffect = lensEffect; }
    void setConcave(bool concave) { _concave = concave; }

    Lens3D* clone() const override;
    void update(float time) override;

protected:
    Lens3D() = default;
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius);

    Vec2 _position;
    float _radius = 0.0f;
    float _lensEffect = 0.7f;
    bool _concave = false;
    bool _dirty = true;
};

} // namespace tesmo
