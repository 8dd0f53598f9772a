#pragma once

#include "effects/ParticleSystemQuad.h"

namespace tesmo
{

// Ready-made emitter: a blue swirl around the centre, drawn with the built-in dot.
class ParticleGalaxy : public ParticleSystemQuad
{
public:
    static constexpr int kDefaultParticles = 200;

    static ParticleGalaxy* create();
    static ParticleGalaxy* createWithTotalParticles(int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleGalaxy() = default;
    ~ParticleGalaxy() override = default;
};

} // namespace tesmo
