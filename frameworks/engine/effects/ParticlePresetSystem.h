/*
 * Builds ready-made emitters from a preset class that names itself as the template argument, so no
 * virtual call is needed to reach its settings. The creators go through made, which runs
 * initWithTotalParticles and then the shared ParticlePreset::apply.
 */
#pragma once

#include "effects/ParticlePreset.h"
#include "effects/ParticleSystemQuad.h"

namespace tesmo
{

// The creators and initialisers every ready-made emitter shares. Preset gives its particle
// count (kDefaultParticles) and its settings (presetSettings), and befriends this class.
template <class Preset>
class ParticlePresetSystem : public ParticleSystemQuad
{
public:
    static Preset* create() { return made(new Preset(), Preset::kDefaultParticles); }
    static Preset* createWithTotalParticles(int numberOfParticles)
    {
        return made(new Preset(), numberOfParticles);
    }

    bool init() override { return initWithTotalParticles(Preset::kDefaultParticles); }
    bool initWithTotalParticles(int numberOfParticles) override
    {
        // The base must succeed first, because apply derives the emission rate from the particle
        // count.
        if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
            return false;
        // Each preset class has its own copy, built on the first successful init and reused
        // afterwards.
        static const ParticlePreset::Settings settings = Preset::presetSettings();
        ParticlePreset::apply(this, settings);
        return true;
    }

protected:
    ParticlePresetSystem() = default;
    ~ParticlePresetSystem() override = default;

private:
    static Preset* made(Preset* system, int numberOfParticles)
    {
        if (!system->initWithTotalParticles(numberOfParticles))
        {
            system->release();
            return nullptr;
        }
        system->autorelease();
        return system;
    }
};

} // namespace tesmo
