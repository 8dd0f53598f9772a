#pragma once

#include "effects/TiledGrid3DAction.h"

namespace tesmo
{

// Makes the tiles jump, neighbours in opposite directions.
class JumpTiles3D : public TiledGrid3DAction
{
public:
    // Null for a grid size no TiledGrid3D can have.
    static JumpTiles3D* create(float duration, const Size& gridSize, unsigned int jumps, float amplitude);

    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) { _amplitudeRate = amplitudeRate; }

    JumpTiles3D* clone() const override;
    void update(float time) override;

protected:
    JumpTiles3D() = default;
    bool initWithDuration(float duration, const Size& gridSize, unsigned int jumps, float amplitude);

    unsigned int _jumps = 0;
    float _amplitude = 0.0f;
    float _amplitudeRate = 1.0f;
};

} // namespace tesmo
