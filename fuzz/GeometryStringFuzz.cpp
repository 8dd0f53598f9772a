#include "core/math/GeometryStrings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tesmo::Vec2 point = tesmo::PointFromString(text);
    const tesmo::Size size2 = tesmo::SizeFromString(text);
    const tesmo::Rect rect = tesmo::RectFromString(text);

    // Points and sizes share one grammar, so they must read the same numbers (bitwise, for NaN).
    const float fromPoint[2] = {point.x, point.y};
    const float fromSize[2] = {size2.width, size2.height};
    if (std::memcmp(fromPoint, fromSize, sizeof(fromPoint)) != 0)
        std::abort();
    (void)rect;
    return 0;
}
