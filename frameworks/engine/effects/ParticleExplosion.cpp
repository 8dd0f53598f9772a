#include "effects/ParticleExplosion.h"

#include "effects/ParticlePreset.h"

namespace tesmo
{

namespace
{

ParticlePreset::Settings presetSettings()
{
    ParticlePreset::Settings settings;
    settings.duration = 0.1f;
    settings.speed = 70;
    settings.speedVar = 40;
    settings.angle = 90;
    settings.angleVar = 360;
    settings.position = {Vec2(0.5f, 0.5f), Vec2::ZERO};
    settings.life = 5;
    settings.lifeVar = 2;
    settings.startSize = 15;
    settings.startSizeVar = 10;
    settings.rateDivisor = 0.1f;
    settings.startColor = Color4F(0.7f, 0.1f, 0.2f, 1.0f);
    settings.startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    settings.endColor = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    settings.endColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    return settings;
}

} // namespace

ParticleExplosion* ParticleExplosion::create()
{
    auto* system = new ParticleExplosion();
    if (!system->init())
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleExplosion* ParticleExplosion::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new ParticleExplosion();
    if (!system->initWithTotalParticles(numberOfParticles))
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleExplosion::init()
{
    return initWithTotalParticles(kDefaultParticles);
}

bool ParticleExplosion::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    static const ParticlePreset::Settings settings = presetSettings();
    ParticlePreset::apply(this, settings);
    return true;
}

} // namespace tesmo
