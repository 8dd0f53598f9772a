#pragma once

#include "effects/Grid3DAction.h"

namespace tesmo
{

// A liquid wobble: the inner vertices sway in x and y; the border stays still.
class Liquid : public Grid3DAction
{
public:
    // Null for a grid size no Grid3D can have.
    static Liquid* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) { _amplitudeRate = amplitudeRate; }

    // Settings made after creation return to their defaults in the copy.
    Liquid* clone() const override;
    void update(float time) override;

protected:
    Liquid() = default;
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    unsigned int _waves = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
};

} // namespace tesmo
