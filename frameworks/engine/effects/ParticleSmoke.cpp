/*
 * Builds the settings of a slow rising plume, leaving unassigned fields at their
 * ParticlePreset::Settings defaults.
 */
#include "effects/ParticleSmoke.h"

namespace tesmo
{

ParticlePreset::Settings ParticleSmoke::presetSettings()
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
    // Alpha stays at 1 while the grey runs to black, so a particle darkens over its 3 to 5
    // seconds.
    settings.endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    return settings;
}

} // namespace tesmo
