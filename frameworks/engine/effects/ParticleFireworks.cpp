#include "effects/ParticleFireworks.h"

#include "effects/ParticlePreset.h"

namespace tesmo
{

namespace
{

ParticlePreset::Settings presetSettings()
{
    ParticlePreset::Settings settings;
    settings.gravity = Vec2(0.0f, -90.0f);
    settings.speed = 180;
    settings.speedVar = 50;
    settings.angle = 90;
    settings.angleVar = 20;
    settings.position = {Vec2(0.5f, 0.5f), Vec2::ZERO};
    settings.life = 3.5f;
    settings.lifeVar = 1;
    settings.startSize = 8;
    settings.startSizeVar = 2;
    settings.rateDivisor = 3.5f;
    settings.startColor = Color4F(0.5f, 0.5f, 0.5f, 1.0f);
    settings.startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.1f);
    settings.endColor = Color4F(0.1f, 0.1f, 0.1f, 0.2f);
    settings.endColorVar = Color4F(0.1f, 0.1f, 0.1f, 0.2f);
    return settings;
}

} // namespace

ParticleFireworks* ParticleFireworks::create()
{
    auto* system = new ParticleFireworks();
    if (!system->init())
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleFireworks* ParticleFireworks::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new ParticleFireworks();
    if (!system->initWithTotalParticles(numberOfParticles))
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleFireworks::init()
{
    return initWithTotalParticles(kDefaultParticles);
}

bool ParticleFireworks::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    static const ParticlePreset::Settings settings = presetSettings();
    ParticlePreset::apply(this, settings);
    return true;
}

} // namespace tesmo
