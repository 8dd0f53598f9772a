#pragma once

#include "effects/ParticleSystemQuad.h"

namespace tesmo
{

// Ready-made emitter: flakes drifting down across the whole window, drawn with the built-in dot.
class ParticleSnow : public ParticleSystemQuad
{
public:
    static constexpr int kDefaultParticles = 700;

    static ParticleSnow* create();
    static ParticleSnow* createWithTotalParticles(int numberOfParticles);

    bool init() override;
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleSnow() = default;
    ~ParticleSnow() override = default;
};

} // namespace tesmo
