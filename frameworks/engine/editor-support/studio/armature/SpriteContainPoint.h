#pragma once

#include "core/math/Vec2.h"

namespace tesmo
{
class Node;
}

namespace studio
{

// outPoint becomes point in the sprite's node space; true when it lies in the rectangle from
// (0, 0) to the content size, its right and top edges included.
bool isSpriteContainPoint(tesmo::Node* sprite, const tesmo::Vec2& point, tesmo::Vec2& outPoint);

} // namespace studio
