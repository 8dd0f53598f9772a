#include "effects/ParticleFire.h"

#include "effects/ParticlePreset.h"

namespace tesmo
{

namespace
{

ParticlePreset::Settings presetSettings()
{
    ParticlePreset::Settings settings;
    settings.speed = 60;
    settings.speedVar = 20;
    settings.angle = 90;
    settings.angleVar = 10;
    settings.position = {Vec2(0.5f, 0.0f), Vec2(0.0f, 60.0f)};
    settings.positionVar = {Vec2::ZERO, Vec2(40.0f, 20.0f)};
    settings.life = 3;
    settings.lifeVar = 0.25f;
    settings.startSize = 54;
    settings.startSizeVar = 10;
    settings.rateDivisor = 3;
    settings.startColor = Color4F(0.76f, 0.25f, 0.12f, 1.0f);
    settings.endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    settings.additive = true;
    return settings;
}

} // namespace

ParticleFire* ParticleFire::create()
{
    auto* system = new ParticleFire();
    if (!system->init())
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleFire* ParticleFire::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new ParticleFire();
    if (!system->initWithTotalParticles(numberOfParticles))
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleFire::init()
{
    return initWithTotalParticles(kDefaultParticles);
}

bool ParticleFire::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    static const ParticlePreset::Settings settings = presetSettings();
    ParticlePreset::apply(this, settings);
    return true;
}

} // namespace tesmo
