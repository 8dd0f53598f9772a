#pragma once

#include "core/Value.h"
#include "effects/ParticleSystemQuad.h"
#include "platform/ContainerFixtures.h"
#include "platform/ImageFixtures.h"
#include "sprites-text-menus/SpriteFixtures.h"


#include <cstdlib>
#include <string>

namespace tesmo::test
{

// "textureImageData" text of a one-colour PNG.
inline std::string embeddedPng(int width, int height, Rgba colour, bool gzip)
{
    Bytes rgba;
    for (int i = 0; i < width * height; ++i)
        rgba.insert(rgba.end(), colour.begin(), colour.end());
    return base64Of(deflated(rgbaPng(rgba, width, height), gzip ? 31 : 15));
}

// A gravity-mode list of the count and life whose particles stay put at the source.
inline ValueMap stillList(int maxParticles, float life)
{
    return ValueMap{{"maxParticles", Value(maxParticles)},
                    {"particleLifespan", Value(life)},
                    {"duration", Value(-1.0f)},
                    {"startColorRed", Value(1.0f)},
                    {"startColorGreen", Value(1.0f)},
                    {"startColorBlue", Value(1.0f)},
                    {"startColorAlpha", Value(1.0f)},
                    {"finishColorRed", Value(1.0f)},
                    {"finishColorGreen", Value(1.0f)},
                    {"finishColorBlue", Value(1.0f)},
                    {"finishColorAlpha", Value(1.0f)},
                    {"startParticleSize", Value(8.0f)},
                    {"finishParticleSize", Value(-1.0f)},
                    {"blendFuncSource", Value(1)},
                    {"blendFuncDestination", Value(771)}};
}

// Seeds rand() for tests that compare against draws of their own.
inline void seedDraws(unsigned seed = 7)
{
    std::srand(seed);
}

// The value rand() gives next, as the emitter turns it into [-1, 1].
inline float nextDraw()
{
    const float unit = static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);
    return 2.0f * unit - 1.0f;
}

} // namespace tesmo::test
