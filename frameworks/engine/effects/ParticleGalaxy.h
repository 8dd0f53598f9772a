#pragma once

#include "effects/ParticlePresetSystem.h"

namespace tesmo
{

// Ready-made emitter: a blue swirl around the centre, drawn with the built-in dot.
class ParticleGalaxy : public ParticlePresetSystem<ParticleGalaxy>
{
public:
    static constexpr int kDefaultParticles = 200;

    static ParticlePreset::Settings presetSettings();

protected:
    friend class ParticlePresetSystem<ParticleGalaxy>;
    ParticleGalaxy() = default;
    ~ParticleGalaxy() override = default;
};

} // namespace tesmo
