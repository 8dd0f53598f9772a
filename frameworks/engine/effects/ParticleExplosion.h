#pragma once

#include "effects/ParticleSystemQuad.h"

namespace tesmo
{

// Ready-made emitter: one burst from the centre that fades out, drawn with the built-in dot.
class ParticleExplosion : public ParticleSystemQuad
{
public:
    static constexpr int kDefaultParticles = 700;

    static ParticleExplosion* create();
    static ParticleExplosion* createWithTotalParticles(int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleExplosion() = default;
    ~ParticleExplosion() override = default;
};

} // namespace tesmo
