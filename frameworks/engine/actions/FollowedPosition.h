#pragma once

#include "core/Node.h"
#include "core/math/Vec2.h"

namespace tesmo
{

// The position bookkeeping of the moving actions: each update first takes over whatever
// others did to the node since the last one, so moves add up and a drag is kept.
struct FollowedPosition
{
    Vec2 start;
    Vec2 previous;

    void begin(const Node* node)
    {
        start = node->getPosition();
        previous = start;
    }

    void placeAt(Node* node, const Vec2& offset)
    {
        start += node->getPosition() - previous;
        const Vec2 position = start + offset;
        node->setPosition(position);
        previous = position;
    }
};

} // namespace tesmo
