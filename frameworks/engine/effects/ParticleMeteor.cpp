/*
 * Supplies the settings of a glowing ball with a trail.
 */
#include "effects/ParticleMeteor.h"

namespace tesmo
{

ParticlePreset::Settings ParticleMeteor::presetSettings()
{
    ParticlePreset::Settings settings;
    // This pull far outweighs the start speed of 15, so particles leaving in all directions are
    // soon swept up and to the left, forming the tail.
    settings.gravity = Vec2(-200.0f, 200.0f);
    settings.speed = 15;
    settings.speedVar = 5;
    settings.angle = 90;
    settings.angleVar = 360;
    settings.position = {Vec2(0.5f, 0.5f), Vec2::ZERO};
    settings.life = 2;
    settings.lifeVar = 1;
    settings.startSize = 60;
    settings.startSizeVar = 10;
    settings.rateDivisor = 2;
    settings.startColor = Color4F(0.2f, 0.4f, 0.7f, 1.0f);
    settings.startColorVar = Color4F(0.0f, 0.0f, 0.2f, 0.1f);
    settings.endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    settings.additive = true;
    return settings;
}

} // namespace tesmo
