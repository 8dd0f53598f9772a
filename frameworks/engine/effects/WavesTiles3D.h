#pragma once

#include "effects/TiledGrid3DAction.h"

namespace tesmo
{

// Waves through the tiles: each tile rises and falls in z as a whole.
class WavesTiles3D : public TiledGrid3DAction
{
public:
    // Null for a grid size no TiledGrid3D can have.
    static WavesTiles3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) { _amplitudeRate = amplitudeRate; }

    WavesTiles3D* clone() const override;
    void update(float time) override;

protected:
    WavesTiles3D() = default;
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    unsigned int _waves = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
};

} // namespace tesmo
