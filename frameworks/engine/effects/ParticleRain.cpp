/*
 * Fills in the settings of a falling-drop emitter; fields not assigned here keep the defaults of
 * ParticlePreset::Settings.
 */
#include "effects/ParticleRain.h"

namespace tesmo
{

ParticlePreset::Settings ParticleRain::presetSettings()
{
    ParticlePreset::Settings settings;
    settings.gravity = Vec2(10.0f, -10.0f);
    settings.speed = 130;
    settings.speedVar = 30;
    settings.radialAccelVar = 1;
    settings.tangentialAccelVar = 1;
    settings.angle = -90;
    // Directions span -95 to -85 degrees, almost straight down, with speeds from 100 to 160.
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

} // namespace tesmo
