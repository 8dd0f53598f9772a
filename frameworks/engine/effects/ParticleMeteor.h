#pragma once

#include "effects/ParticlePresetSystem.h"

namespace tesmo
{

// Ready-made emitter: a blue ball trailing up and to the left, drawn with the built-in dot.
class ParticleMeteor : public ParticlePresetSystem<ParticleMeteor>
{
public:
    static constexpr int kDefaultParticles = 150;

    static ParticlePreset::Settings presetSettings();

protected:
    friend class ParticlePresetSystem<ParticleMeteor>;
    ParticleMeteor() = default;
    ~ParticleMeteor() override = default;
};

} // namespace tesmo
