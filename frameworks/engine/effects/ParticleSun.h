#pragma once

#include "effects/ParticleSystemQuad.h"

namespace tesmo
{

// Ready-made emitter: a glowing ball in the centre, drawn with the built-in dot.
class ParticleSun : public ParticleSystemQuad
{
public:
    static constexpr int kDefaultParticles = 350;

    static ParticleSun* create();
    static ParticleSun* createWithTotalParticles(int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleSun() = default;
    ~ParticleSun() override = default;
};

} // namespace tesmo
