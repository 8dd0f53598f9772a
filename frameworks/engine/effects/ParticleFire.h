#pragma once

#include "effects/ParticleSystemQuad.h"

namespace tesmo
{

// Ready-made emitter: a burning fire rising from the bottom of the window, drawn with the built-in dot.
class ParticleFire : public ParticleSystemQuad
{
public:
    static constexpr int kDefaultParticles = 250;

    static ParticleFire* create();
    static ParticleFire* createWithTotalParticles(int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleFire() = default;
    ~ParticleFire() override = default;
};

} // namespace tesmo
