#pragma once

#include "effects/ParticleSystemQuad.h"

namespace tesmo
{

// Ready-made emitter: a slow spiral of grey dots, drawn with the built-in dot.
class ParticleSpiral : public ParticleSystemQuad
{
public:
    static constexpr int kDefaultParticles = 500;

    static ParticleSpiral* create();
    static ParticleSpiral* createWithTotalParticles(int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleSpiral() = default;
    ~ParticleSpiral() override = default;
};

} // namespace tesmo
