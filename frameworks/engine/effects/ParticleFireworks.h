#pragma once

#include "effects/ParticleSystemQuad.h"

namespace tesmo
{

// Ready-made emitter: sparks thrown up from the centre, falling back, drawn with the built-in dot.
class ParticleFireworks : public ParticleSystemQuad
{
public:
    static constexpr int kDefaultParticles = 1500;

    static ParticleFireworks* create();
    static ParticleFireworks* createWithTotalParticles(int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleFireworks() = default;
    ~ParticleFireworks() override = default;
};

} // namespace tesmo
