#pragma once

#include "core/Colors.h"
#include "core/math/Vec2.h"

namespace tesmo
{

class ParticleSystemQuad;
class Texture2D;

// What the ready-made emitters share: their settings as data, and the built-in dot texture.
class ParticlePreset
{
public:
    // The key the built-in dot is cached under.
    static constexpr const char* kDefaultTextureKey = "/__firePngData";

    // A place on the window: window size times the fraction, plus the offset.
    struct WindowPlace
    {
        Vec2 fraction;
        Vec2 offset;
    };

    struct Settings
    {
        float duration = -1.0f;
        Vec2 gravity;
        float speed = 0.0f;
        float speedVar = 0.0f;
        float radialAccel = 0.0f;
        float radialAccelVar = 0.0f;
        float tangentialAccel = 0.0f;
        float tangentialAccelVar = 0.0f;
        float angle = 0.0f;
        float angleVar = 0.0f;
        WindowPlace position;
        WindowPlace positionVar;
        float life = 0.0f;
        float lifeVar = 0.0f;
        float startSize = 0.0f;
        float startSizeVar = 0.0f;
        // The rate is particles / rateDivisor, or fixedRate when that is above 0.
        float rateDivisor = 1.0f;
        float fixedRate = 0.0f;
        Color4F startColor;
        Color4F startColorVar;
        Color4F endColor;
        Color4F endColorVar;
        bool additive = false;
        // The additive blend is chosen before the texture, so vertex colours stay straight.
        bool additiveBeforeTexture = false;
    };

    // Configures a system that initWithTotalParticles has just made.
    static void apply(ParticleSystemQuad* system, const Settings& settings);
    // The cached dot, decoded from the program's own PNG on first use; null when it cannot be.
    static Texture2D* getDefaultTexture();
};

} // namespace tesmo
