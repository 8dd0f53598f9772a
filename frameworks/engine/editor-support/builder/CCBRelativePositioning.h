#pragma once

#include "core/math/Size.h"
#include "core/math/Vec2.h"

#include <string>

namespace tesmo
{
class Node;
}

namespace builder
{

// Where a stored position counts from.
enum class CCBPositionType : int
{
    RELATIVE_BOTTOM_LEFT = 0,
    RELATIVE_TOP_LEFT,
    RELATIVE_TOP_RIGHT,
    RELATIVE_BOTTOM_RIGHT,
    PERCENT,
    MULTIPLY_RESOLUTION,
};

// How a stored scale is meant.
enum class CCBScaleType : int
{
    ABSOLUTE = 0,
    MULTIPLY_RESOLUTION,
};

// The process-wide factor of positions, sizes and scales stored "times the resolution".
float ccbResolutionScale();
void setCcbResolutionScale(float scale);

// The position in the container that a stored position means; unknown types give (0, 0).
tesmo::Vec2 getAbsolutePosition(const tesmo::Vec2& point, CCBPositionType type,
                                const tesmo::Size& containerSize, const std::string& propertyName);

// Sets the node's scales from stored factors, scaled by the resolution for MULTIPLY_RESOLUTION.
void setRelativeScale(tesmo::Node* node, float scaleX, float scaleY, CCBScaleType type,
                      const std::string& propertyName);

} // namespace builder
