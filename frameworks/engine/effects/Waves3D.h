#pragma once

#include "effects/Grid3DAction.h"

namespace tesmo
{

// Waves through the picture: every vertex rises and falls in z.
class Waves3D : public Grid3DAction
{
public:
    // Null for a grid size no Grid3D can have.
    static Waves3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) { _amplitudeRate = amplitudeRate; }

    // Settings made after creation return to their defaults in the copy.
    Waves3D* clone() const override;
    void update(float time) override;

protected:
    Waves3D() = default;
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    unsigned int _waves = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
};

} // namespace tesmo
