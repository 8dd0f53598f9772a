#pragma once

#include "effects/ParticlePresetSystem.h"

namespace tesmo
{

// Ready-made emitter: a slow spiral of grey dots, drawn with the built-in dot.
class ParticleSpiral : public ParticlePresetSystem<ParticleSpiral>
{
public:
    static constexpr int kDefaultParticles = 500;

    static ParticlePreset::Settings presetSettings();

protected:
    friend class ParticlePresetSystem<ParticleSpiral>;
    ParticleSpiral() = default;
    ~ParticleSpiral() override = default;
};

} // namespace tesmo
