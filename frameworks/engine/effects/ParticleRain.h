#pragma once

#include "effects/ParticleSystemQuad.h"

namespace tesmo
{

// Ready-made emitter: drops falling across the whole window, drawn with the built-in dot.
class ParticleRain : public ParticleSystemQuad
{
public:
    static constexpr int kDefaultParticles = 1000;

    static ParticleRain* create();
    static ParticleRain* createWithTotalParticles(int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleRain() = default;
    ~ParticleRain() override = default;
};

} // namespace tesmo
