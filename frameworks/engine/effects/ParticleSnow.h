#pragma once

#include "effects/ParticlePresetSystem.h"

namespace tesmo
{

// Ready-made emitter: flakes drifting down across the whole window, drawn with the built-in dot.
class ParticleSnow : public ParticlePresetSystem<ParticleSnow>
{
public:
    static constexpr int kDefaultParticles = 700;

    static ParticlePreset::Settings presetSettings();

protected:
    friend class ParticlePresetSystem<ParticleSnow>;
    ParticleSnow() = default;
    ~ParticleSnow() override = default;
};

} // namespace tesmo
