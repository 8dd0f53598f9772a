#pragma once

#include <cstdint>

namespace tesmo
{

// A source and a destination GL blend factor (GLenum values).
struct BlendFunc
{
    uint32_t src = 0;
    uint32_t dst = 0;

    bool operator==(const BlendFunc& other) const { return src == other.src && dst == other.dst; }
    bool operator!=(const BlendFunc& other) const { return !(*this == other); }

    static const BlendFunc DISABLE;
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
};

// The GL factors by value, so that this header needs no GL header.
inline constexpr uint32_t kGLZero = 0x0;
inline constexpr uint32_t kGLOne = 0x1;
inline constexpr uint32_t kGLSrcAlpha = 0x302;
inline constexpr uint32_t kGLOneMinusSrcAlpha = 0x303;

inline constexpr BlendFunc BlendFunc::DISABLE{kGLOne, kGLZero};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{kGLOne, kGLOneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{kGLSrcAlpha, kGLOneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ADDITIVE{kGLSrcAlpha, kGLOne};

} // namespace tesmo
