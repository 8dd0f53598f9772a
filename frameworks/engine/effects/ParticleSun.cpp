/*
 * Builds the settings of a short-lived, additively blended glow, leaving unassigned fields at
 * their ParticlePreset::Settings defaults.
 */
#include "effects/ParticleSun.h"

namespace tesmo
{

ParticlePreset::Settings ParticleSun::presetSettings()
{
    ParticlePreset::Settings settings;
    settings.speed = 20;
    settings.speedVar = 5;
    settings.angle = 90;
    // A variance of 360 around 90 spans -270 to 450 degrees, so particles leave in all directions.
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

} // namespace tesmo
