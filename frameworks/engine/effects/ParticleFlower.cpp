#include "effects/ParticleFlower.h"

#include "effects/ParticlePreset.h"

namespace tesmo
{

namespace
{

ParticlePreset::Settings presetSettings()
{
    ParticlePreset::Settings settings;
    settings.speed = 80;
    settings.speedVar = 10;
    settings.radialAccel = -60;
    settings.tangentialAccel = 15;
    settings.angle = 90;
    settings.angleVar = 360;
    settings.position = {Vec2(0.5f, 0.5f), Vec2::ZERO};
    settings.life = 4;
    settings.lifeVar = 1;
    settings.startSize = 30;
    settings.startSizeVar = 10;
    settings.rateDivisor = 4;
    settings.startColor = Color4F(0.5f, 0.5f, 0.5f, 1.0f);
    settings.startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.5f);
    settings.endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    settings.additive = true;
    return settings;
}

} // namespace

ParticleFlower* ParticleFlower::create()
{
    auto* system = new ParticleFlower();
    if (!system->init())
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleFlower* ParticleFlower::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new ParticleFlower();
    if (!system->initWithTotalParticles(numberOfParticles))
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleFlower::init()
{
    return initWithTotalParticles(kDefaultParticles);
}

bool ParticleFlower::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    static const ParticlePreset::Settings settings = presetSettings();
    ParticlePreset::apply(this, settings);
    return true;
}

} // namespace tesmo
