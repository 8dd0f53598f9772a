#pragma once

#include "effects/ParticlePresetSystem.h"

namespace tesmo
{

// Ready-made emitter: sparks thrown up from the centre, falling back, drawn with the built-in dot.
class ParticleFireworks : public ParticlePresetSystem<ParticleFireworks>
{
public:
    static constexpr int kDefaultParticles = 1500;

    static ParticlePreset::Settings presetSettings();

protected:
    friend class ParticlePresetSystem<ParticleFireworks>;
    ParticleFireworks() = default;
    ~ParticleFireworks() override = default;
};

} // namespace tesmo
