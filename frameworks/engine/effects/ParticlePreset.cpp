/*
 * Turns a preset's settings into setter calls on a particle system and provides the dot texture
 * the presets share. apply needs a system whose particle count is already set, and it reads the
 * window size at that moment, so a later resize does not move the emitter.
 */
#include "effects/ParticlePreset.h"

#include "core/Director.h"
#include "effects/ParticleDotImage.h"
#include "effects/ParticleSystemQuad.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"

namespace tesmo
{

namespace
{

// On an 800 x 600 window, fraction (0.5, 0) with offset (0, 60) gives (400, 60).
Vec2 placeOnWindow(const ParticlePreset::WindowPlace& place, const Size& window)
{
    return Vec2(window.width * place.fraction.x + place.offset.x, window.height * place.fraction.y + place.offset.y);
}

} // namespace

Texture2D* ParticlePreset::getDefaultTexture()
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (cache == nullptr)
        return nullptr;
    if (Texture2D* texture = cache->getTextureForKey(kDefaultTextureKey))
        return texture;
    // The image is needed only for decoding, so it is released whether or not a texture came of
    // it.
    auto* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithImageData(particle_dot_png, particle_dot_len()))
        texture = cache->addImage(image, kDefaultTextureKey);
    image->release();
    return texture;
}

void ParticlePreset::apply(ParticleSystemQuad* system, const Settings& settings)
{
    // Exactly one of the two setBlendAdditive calls runs, either here or after setTexture.
    if (settings.additiveBeforeTexture)
        system->setBlendAdditive(settings.additive);
    const Size window = Director::getInstance()->getWinSize();
    system->setDuration(settings.duration);
    system->setEmitterMode(ParticleSystem::Mode::GRAVITY);
    system->setGravity(settings.gravity);
    system->setSpeed(settings.speed);
    system->setSpeedVar(settings.speedVar);
    system->setRadialAccel(settings.radialAccel);
    system->setRadialAccelVar(settings.radialAccelVar);
    system->setTangentialAccel(settings.tangentialAccel);
    system->setTangentialAccelVar(settings.tangentialAccelVar);
    system->setAngle(settings.angle);
    system->setAngleVar(settings.angleVar);
    system->setPosition(placeOnWindow(settings.position, window));
    system->setPosVar(placeOnWindow(settings.positionVar, window));
    system->setLife(settings.life);
    system->setLifeVar(settings.lifeVar);
    system->setStartSize(settings.startSize);
    system->setStartSizeVar(settings.startSizeVar);
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    // With 250 particles and a divisor of 3 the rate is about 83.3. The divisor must not be 0
    // unless fixedRate is above 0.
    system->setEmissionRate(settings.fixedRate > 0.0f
                                ? settings.fixedRate
                                : static_cast<float>(system->getTotalParticles()) / settings.rateDivisor);
    system->setStartColor(settings.startColor);
    system->setStartColorVar(settings.startColorVar);
    system->setEndColor(settings.endColor);
    system->setEndColorVar(settings.endColorVar);
    // Without the dot the system keeps the texture it has, and the remaining settings still apply.
    if (Texture2D* texture = getDefaultTexture())
        system->setTexture(texture);
    if (!settings.additiveBeforeTexture)
        system->setBlendAdditive(settings.additive);
}

} // namespace tesmo
