/*
 * Supplies the settings of a narrow upward flame with an endless default duration.
 */
#include "effects/ParticleFire.h"

namespace tesmo
{

ParticlePreset::Settings ParticleFire::presetSettings()
{
    ParticlePreset::Settings settings;
    settings.speed = 60;
    settings.speedVar = 20;
    settings.angle = 90;
    settings.angleVar = 10;
    settings.position = {Vec2(0.5f, 0.0f), Vec2(0.0f, 60.0f)};
    settings.positionVar = {Vec2::ZERO, Vec2(40.0f, 20.0f)};
    settings.life = 3;
    settings.lifeVar = 0.25f;
    settings.startSize = 54;
    settings.startSizeVar = 10;
    settings.rateDivisor = 3;
    settings.startColor = Color4F(0.76f, 0.25f, 0.12f, 1.0f);
    // Opaque black adds nothing under the additive blend, so particles fade out by darkening
    // although their alpha stays at 1.
    settings.endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    settings.additive = true;
    return settings;
}

} // namespace tesmo
