#pragma once

#include "renderer/DrawNode.h"

namespace tesmo::test
{

// A filled axis-aligned rectangle to clip by; its colour never shows, only where it covers.
inline DrawNode* stencilRectangle(float x0, float y0, float x1, float y1)
{
    DrawNode* node = DrawNode::create();
    const Vec2 corners[4] = {Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)};
    node->drawPolygon(corners, 4, Color4F(0, 1, 0, 1), 0, Color4F(0, 0, 0, 0));
    return node;
}

} // namespace tesmo::test
