#include "effects/ParticleSun.h"

#include "effects/ParticlePreset.h"

namespace tesmo
{

namespace
{

ParticlePreset::Settings presetSettings()
{
    ParticlePreset::Settings settings;
    settings.speed = 20;
    settings.speedVar = 5;
    settings.angle = 90;
    settings.angleVar = 360;
    settings.position = {Vec2(0.5f, 0.5f), Vec2::ZERO};
    settings.life = 1;
    settings.lifeVar = 0.5f;
    settings.startSize = 30;
    settings.startSizeVar = 10;
    settings.rateDivisor = 1;
    settings.startColor = Color4F(0.76f, 0.25f, 0.12f, 1.0f);
    settings.endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    settings.additive = true;
    settings.additiveBeforeTexture = true;
    return settings;
}

} // namespace

ParticleSun* ParticleSun::create()
{
    auto* system = new ParticleSun();
    if (!system->init())
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSun* ParticleSun::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new ParticleSun();
    if (!system->initWithTotalParticles(numberOfParticles))
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleSun::init()
{
    return initWithTotalParticles(kDefaultParticles);
}

bool ParticleSun::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    static const ParticlePreset::Settings settings = presetSettings();
    ParticlePreset::apply(this, settings);
    return true;
}

} // namespace tesmo
