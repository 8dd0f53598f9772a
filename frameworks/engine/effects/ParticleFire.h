#pragma once

#include "effects/ParticlePresetSystem.h"

namespace tesmo
{

// Ready-made emitter: a burning fire rising from the bottom of the window, drawn with the built-in dot.
class ParticleFire : public ParticlePresetSystem<ParticleFire>
{
public:
    static constexpr int kDefaultParticles = 250;

    static ParticlePreset::Settings presetSettings();

protected:
    friend class ParticlePresetSystem<ParticleFire>;
    ParticleFire() = default;
    ~ParticleFire() override = default;
};

} // namespace tesmo
