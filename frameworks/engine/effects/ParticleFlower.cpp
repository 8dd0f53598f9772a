/*
 * Supplies the settings of particles that leave in all directions while being pulled inwards and
 * turned slightly.
 */
#include "effects/ParticleFlower.h"

namespace tesmo
{

ParticlePreset::Settings ParticleFlower::presetSettings()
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
    // Varying by 0.5 around 0.5 lets each colour channel fall anywhere from 0 to 1, which gives
    // the mixed colours.
    settings.startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.5f);
    settings.endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    settings.additive = true;
    return settings;
}

} // namespace tesmo
