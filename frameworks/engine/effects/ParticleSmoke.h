#pragma once

#include "effects/ParticleSystemQuad.h"

namespace tesmo
{

// Ready-made emitter: grey smoke rising from the bottom of the window, drawn with the built-in dot.
class ParticleSmoke : public ParticleSystemQuad
{
public:
    static constexpr int kDefaultParticles = 200;

    static ParticleSmoke* create();
    static ParticleSmoke* createWithTotalParticles(int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleSmoke() = default;
    ~ParticleSmoke() override = default;
};

} // namespace tesmo
