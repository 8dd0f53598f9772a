#pragma once

#include "effects/ParticleSystemQuad.h"

namespace tesmo
{

// Ready-made emitter: a blue ball trailing up and to the left, drawn with the built-in dot.
class ParticleMeteor : public ParticleSystemQuad
{
public:
    static constexpr int kDefaultParticles = 150;

    static ParticleMeteor* create();
    static ParticleMeteor* createWithTotalParticles(int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleMeteor() = default;
    ~ParticleMeteor() override = default;
};

} // namespace tesmo
