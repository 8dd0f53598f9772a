#pragma once

#include "effects/ParticlePresetSystem.h"

namespace tesmo
{

// Ready-made emitter: drops falling across the whole window, drawn with the built-in dot.
class ParticleRain : public ParticlePresetSystem<ParticleRain>
{
public:
    static constexpr int kDefaultParticles = 1000;

    static ParticlePreset::Settings presetSettings();

protected:
    friend class ParticlePresetSystem<ParticleRain>;
    ParticleRain() = default;
    ~ParticleRain() override = default;
};

} // namespace tesmo
