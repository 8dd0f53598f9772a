/*
 * Builds the settings of a swirling emitter, leaving unassigned fields at their
 * ParticlePreset::Settings defaults.
 */
#include "effects/ParticleSpiral.h"

namespace tesmo
{

ParticlePreset::Settings ParticleSpiral::presetSettings()
{
    ParticlePreset::Settings settings;
    settings.speed = 150;
    // The negative radial value pulls particles back towards their source while the tangential one
    // pushes them sideways, which bends their paths.
    settings.radialAccel = -380;
    settings.tangentialAccel = 45;
    settings.angle = 90;
    settings.position = {Vec2(0.5f, 0.5f), Vec2::ZERO};
    settings.life = 12;
    settings.startSize = 20;
    settings.rateDivisor = 12;
    settings.startColor = Color4F(0.5f, 0.5f, 0.5f, 1.0f);
    settings.startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    settings.endColor = Color4F(0.5f, 0.5f, 0.5f, 1.0f);
    settings.endColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    return settings;
}

} // namespace tesmo
