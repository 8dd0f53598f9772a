/*
 * Supplies the settings of a short burst in every direction, which ParticlePresetSystem hands to
 * ParticlePreset::apply.
 */
#include "effects/ParticleExplosion.h"

namespace tesmo
{

ParticlePreset::Settings ParticleExplosion::presetSettings()
{
    ParticlePreset::Settings settings;
    settings.duration = 0.1f;
    settings.speed = 70;
    settings.speedVar = 40;
    settings.angle = 90;
    settings.angleVar = 360;
    settings.position = {Vec2(0.5f, 0.5f), Vec2::ZERO};
    settings.life = 5;
    settings.lifeVar = 2;
    settings.startSize = 15;
    settings.startSizeVar = 10;
    // The default 700 particles give a rate of 7000, so the duration of 0.1 is just long enough to
    // emit all of them.
    settings.rateDivisor = 0.1f;
    settings.startColor = Color4F(0.7f, 0.1f, 0.2f, 1.0f);
    settings.startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    settings.endColor = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    settings.endColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    return settings;
}

} // namespace tesmo
