/*
 * Supplies the settings of sparks shot upwards in a narrow cone and pulled back down.
 */
#include "effects/ParticleFireworks.h"

namespace tesmo
{

ParticlePreset::Settings ParticleFireworks::presetSettings()
{
    ParticlePreset::Settings settings;
    // Against this pull a spark rising at 180 stops after about 2, well within its life of 3.5, so
    // it is seen falling.
    settings.gravity = Vec2(0.0f, -90.0f);
    settings.speed = 180;
    settings.speedVar = 50;
    settings.angle = 90;
    settings.angleVar = 20;
    settings.position = {Vec2(0.5f, 0.5f), Vec2::ZERO};
    settings.life = 3.5f;
    settings.lifeVar = 1;
    settings.startSize = 8;
    settings.startSizeVar = 2;
    settings.rateDivisor = 3.5f;
    settings.startColor = Color4F(0.5f, 0.5f, 0.5f, 1.0f);
    settings.startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.1f);
    settings.endColor = Color4F(0.1f, 0.1f, 0.1f, 0.2f);
    settings.endColorVar = Color4F(0.1f, 0.1f, 0.1f, 0.2f);
    return settings;
}

} // namespace tesmo
