#include "core/Colors.h"

namespace tesmo
{

namespace
{

// Out-of-range and NaN components are clamped before the conversion, which would otherwise wrap.
uint8_t toByte(float component)
{
    if (!(component > 0.0f))
        return 0;
    if (component >= 1.0f)
        return 255;
    return static_cast<uint8_t>(component * 255.0f);
}

} // namespace

Color4B::Color4B(const Color4F& color)
    : r(toByte(color.r)), g(toByte(color.g)), b(toByte(color.b)), a(toByte(color.a))
{
}

} // namespace tesmo
