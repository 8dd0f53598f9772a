#pragma once

#include "effects/ParticleSystemQuad.h"

namespace tesmo
{

// Ready-made emitter: petals of random colour turning around the centre, drawn with the built-in dot.
class ParticleFlower : public ParticleSystemQuad
{
public:
    static constexpr int kDefaultParticles = 250;

    static ParticleFlower* create();
    static ParticleFlower* createWithTotalParticles(int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleFlower() = default;
    ~ParticleFlower() override = default;
};

} // namespace tesmo
