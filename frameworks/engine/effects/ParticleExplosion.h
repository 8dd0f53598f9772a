#pragma once

#include "effects/ParticlePresetSystem.h"

namespace tesmo
{

// Ready-made emitter: one burst from the centre that fades out, drawn with the built-in dot.
class ParticleExplosion : public ParticlePresetSystem<ParticleExplosion>
{
public:
    static constexpr int kDefaultParticles = 700;

    static ParticlePreset::Settings presetSettings();

protected:
    friend class ParticlePresetSystem<ParticleExplosion>;
    ParticleExplosion() = default;
    ~ParticleExplosion() override = default;
};

} // namespace tesmo
