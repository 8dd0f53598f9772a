#include "effects/ParticleSmoke.h"

#include "effects/ParticlePreset.h"

namespace tesmo
{

namespace
{

ParticlePreset::Settings presetSettings()
{
    ParticlePreset::Settings settings;
    settings.speed = 25;
    settings.speedVar = 10;
    settings.angle = 90;
    settings.angleVar = 5;
    settings.position = {Vec2(0.5f, 0.0f), Vec2::ZERO};
    settings.positionVar = {Vec2::ZERO, Vec2(20.0f, 0.0f)};
    settings.life = 4;
    settings.lifeVar = 1;
    settings.startSize = 60;
    settings.startSizeVar = 10;
    settings.rateDivisor = 4;
    settings.startColor = Color4F(0.8f, 0.8f, 0.8f, 1.0f);
    settings.startColorVar = Color4F(0.02f, 0.02f, 0.02f, 0.0f);
    settings.endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    return settings;
}

} // namespace

ParticleSmoke* ParticleSmoke::create()
{
    auto* system = new ParticleSmoke();
    if (!system->init())
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSmoke* ParticleSmoke::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new ParticleSmoke();
    if (!system->initWithTotalParticles(numberOfParticles))
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleSmoke::init()
{
    return initWithTotalParticles(kDefaultParticles);
}

bool ParticleSmoke::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    static const ParticlePreset::Settings settings = presetSettings();
    ParticlePreset::apply(this, settings);
    return true;
}

} // namespace tesmo
