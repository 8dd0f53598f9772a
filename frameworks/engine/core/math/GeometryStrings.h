#pragma once

#include "core/math/Rect.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"

#include <string_view>

namespace tesmo
{

// Parsers of the geometry strings of property lists: "{x,y}" for points and sizes and
// "{{x,y},{w,h}}" for rectangles. Numbers read like atof; a malformed string gives the zero value.
Vec2 PointFromString(std::string_view text);
Size SizeFromString(std::string_view text);
Rect RectFromString(std::string_view text);

} // namespace tesmo
