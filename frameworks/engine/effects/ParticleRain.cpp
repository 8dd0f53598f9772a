#include "effects/ParticleRain.h"

#include "effects/ParticlePreset.h"

namespace tesmo
{

namespace
{

ParticlePreset::Settings presetSettings()
{
    ParticlePreset::Settings settings;
    settings.gravity = Vec2(10.0f, -10.0f);
    settings.speed = 130;
    settings.speedVar = 30;
    settings.radialAccelVar = 1;
    settings.tangentialAccelVar = 1;
    settings.angle = -90;
    settings.angleVar = 5;
    settings.position = {Vec2(0.5f, 1.0f), Vec2::ZERO};
    settings.positionVar = {Vec2(0.5f, 0.0f), Vec2::ZERO};
    settings.life = 4.5f;
    settings.startSize = 4;
    settings.startSizeVar = 2;
    settings.fixedRate = 20;
    settings.startColor = Color4F(0.7f, 0.8f, 1.0f, 1.0f);
    settings.endColor = Color4F(0.7f, 0.8f, 1.0f, 0.5f);
    return settings;
}

} // namespace

ParticleRain* ParticleRain::create()
{
    auto* system = new ParticleRain();
    if (!system->init())
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleRain* ParticleRain::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new ParticleRain();
    if (!system->initWithTotalParticles(numberOfParticles))
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleRain::init()
{
    return initWithTotalParticles(kDefaultParticles);
}

bool ParticleRain::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    static const ParticlePreset::Settings settings = presetSettings();
    ParticlePreset::apply(this, settings);
    return true;
}

} // namespace tesmo
