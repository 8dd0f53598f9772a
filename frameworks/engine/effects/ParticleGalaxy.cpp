/*
 * Supplies the settings of a swirl around the window's centre.
 */
#include "effects/ParticleGalaxy.h"

namespace tesmo
{

ParticlePreset::Settings ParticleGalaxy::presetSettings()
{
    ParticlePreset::Settings settings;
    settings.speed = 60;
    settings.speedVar = 10;
    // The inward pull and the sideways push are equally strong, so particles sent out in all
    // directions bend into a spiral instead of flying straight off.
    settings.radialAccel = -80;
    settings.tangentialAccel = 80;
    settings.angle = 90;
    settings.angleVar = 360;
    settings.position = {Vec2(0.5f, 0.5f), Vec2::ZERO};
    settings.life = 4;
    settings.lifeVar = 1;
    settings.startSize = 37;
    settings.startSizeVar = 10;
    settings.rateDivisor = 4;
    settings.startColor = Color4F(0.12f, 0.25f, 0.76f, 1.0f);
    settings.endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    settings.additive = true;
    return settings;
}

} // namespace tesmo
