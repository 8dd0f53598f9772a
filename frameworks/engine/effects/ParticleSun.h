#pragma once

#include "effects/ParticlePresetSystem.h"

namespace tesmo
{

// Ready-made emitter: a glowing ball in the centre, drawn with the built-in dot.
class ParticleSun : public ParticlePresetSystem<ParticleSun>
{
public:
    static constexpr int kDefaultParticles = 350;

    static ParticlePreset::Settings presetSettings();

protected:
    friend class ParticlePresetSystem<ParticleSun>;
    ParticleSun() = default;
    ~ParticleSun() override = default;
};

} // namespace tesmo
