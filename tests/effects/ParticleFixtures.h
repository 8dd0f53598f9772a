#pragma once

#include "core/Value.h"
#include "effects/ParticleSystemQuad.h"
#include "platform/ImageFixtures.h"
#include "sprites-text-menus/SpriteFixtures.h"

#include <zlib.h>

#include <cstdlib>
#include <string>

namespace tesmo::test
{

// Standard base64 text of the bytes.
inline std::string base64Of(const Bytes& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3)
    {
        const unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            text.push_back(alphabet[(value >> shift) & 63]);
    }
    if (i + 1 == bytes.size())
    {
        const unsigned value = bytes[i] << 16;
        text += {alphabet[(value >> 18) & 63], alphabet[(value >> 12) & 63], '=', '='};
    }
    else if (i + 2 == bytes.size())
    {
        const unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8);
        text += {alphabet[(value >> 18) & 63], alphabet[(value >> 12) & 63], alphabet[(value >> 6) & 63], '='};
    }
    return text;
}

// The bytes deflated into a gzip stream (windowBits 31) or a zlib stream (15).
inline Bytes deflated(const Bytes& bytes, bool gzip)
{
    z_stream stream{};
    EXPECT_EQ(Z_OK, deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY));
    Bytes out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(Z_STREAM_END, deflate(&stream, Z_FINISH));
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// "textureImageData" text of a one-colour PNG.
inline std::string embeddedPng(int width, int height, Rgba colour, bool gzip)
{
    Bytes rgba;
    for (int i = 0; i < width * height; ++i)
        rgba.insert(rgba.end(), colour.begin(), colour.end());
    return base64Of(deflated(rgbaPng(rgba, width, height), gzip));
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
