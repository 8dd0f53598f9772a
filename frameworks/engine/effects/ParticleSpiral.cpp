#include "effects/ParticleSpiral.h"

#include "effects/ParticlePreset.h"

namespace tesmo
{

namespace
{

ParticlePreset::Settings presetSettings()
{
    ParticlePreset::Settings settings;
    settings.speed = 150;
    settings.radialAccel = -380;
    settings.tangentialAccel = 45;
    settings.angle = 90;
    settings.position = {Vec2(0.5f, 0.5f), Vec2::ZERO};
    settings.life = 12;
    settings.startSize = 20;
    settings.rateDivisor = 12;
    settings.startColor = Color4F(0.5f, 0.5f, 0.5f, 1.0f);
    settings.startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    settings.endColor = Color4F(0.5f, 0.5f, 0.5f, 1.0f);
    settings.endColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    return settings;
}

} // namespace

ParticleSpiral* ParticleSpiral::create()
{
    auto* system = new ParticleSpiral();
    if (!system->init())
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSpiral* ParticleSpiral::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new ParticleSpiral();
    if (!system->initWithTotalParticles(numberOfParticles))
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleSpiral::init()
{
    return initWithTotalParticles(kDefaultParticles);
}

bool ParticleSpiral::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    static const ParticlePreset::Settings settings = presetSettings();
    ParticlePreset::apply(this, settings);
    return true;
}

} // namespace tesmo
