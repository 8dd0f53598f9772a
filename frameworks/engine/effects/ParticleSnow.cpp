/*
 * Builds the settings of slow, long-lived flakes, leaving unassigned fields at their
 * ParticlePreset::Settings defaults.
 */
#include "effects/ParticleSnow.h"

namespace tesmo
{

ParticlePreset::Settings ParticleSnow::presetSettings()
{
    ParticlePreset::Settings settings;
    settings.gravity = Vec2(0.0f, -1.0f);
    settings.speed = 5;
    settings.speedVar = 1;
    settings.radialAccelVar = 1;
    settings.tangentialAccelVar = 1;
    settings.angle = -90;
    settings.angleVar = 5;
    settings.position = {Vec2(0.5f, 1.0f), Vec2(0.0f, 10.0f)};
    settings.positionVar = {Vec2(0.5f, 0.0f), Vec2::ZERO};
    settings.life = 45;
    settings.lifeVar = 15;
    settings.startSize = 10;
    settings.startSizeVar = 5;
    settings.fixedRate = 10;
    settings.startColor = Color4F(1.0f, 1.0f, 1.0f, 1.0f);
    // Only alpha changes between the two colours: with lives of 30 to 60 seconds, a 50-second
    // flake loses 0.02 per second.
    settings.endColor = Color4F(1.0f, 1.0f, 1.0f, 0.0f);
    return settings;
}

} // namespace tesmo
