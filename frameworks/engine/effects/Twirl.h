#pragma once

#include "effects/Grid3DAction.h"

namespace tesmo
{

// Twirls the picture around a centre, turning vertices the more the farther they lie from
// the grid's middle.
class Twirl : public Grid3DAction
{
public:
    // Null for a grid size no Grid3D can have.
    static Twirl* create(float duration, const Size& gridSize, Vec2 position, unsigned int twirls,
                         float amplitude);

    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position) { _position = position; }
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) { _amplitudeRate = amplitudeRate; }

    Twirl* clone() const override;
    void update(float time) override;

protected:
    Twirl() = default;
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                          float amplitude);

    Vec2 _position;
    unsigned int _twirls = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
};

} // namespace tesmo
