#pragma once

#include "effects/ParticlePresetSystem.h"

namespace tesmo
{

// Ready-made emitter: petals of random colour turning around the centre, drawn with the built-in dot.
class ParticleFlower : public ParticlePresetSystem<ParticleFlower>
{
public:
    static constexpr int kDefaultParticles = 250;

    static ParticlePreset::Settings presetSettings();

protected:
    friend class ParticlePresetSystem<ParticleFlower>;
    ParticleFlower() = default;
    ~ParticleFlower() override = default;
};

} // namespace tesmo
