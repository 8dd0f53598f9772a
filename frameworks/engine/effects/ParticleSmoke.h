#pragma once

#include "effects/ParticlePresetSystem.h"

namespace tesmo
{

// Ready-made emitter: grey smoke rising from the bottom of the window, drawn with the built-in dot.
class ParticleSmoke : public ParticlePresetSystem<ParticleSmoke>
{
public:
    static constexpr int kDefaultParticles = 200;

    static ParticlePreset::Settings presetSettings();

protected:
    friend class ParticlePresetSystem<ParticleSmoke>;
    ParticleSmoke() = default;
    ~ParticleSmoke() override = default;
};

} // namespace tesmo
