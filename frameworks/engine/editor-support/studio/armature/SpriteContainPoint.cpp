/*
 * Moves a world point into the node's own space and tests it against the content rectangle; a null
 * node yields false with outPoint untouched.
 */
#include "editor-support/studio/armature/SpriteContainPoint.h"

#include "core/Node.h"
#include "core/math/Rect.h"

namespace studio
{

bool isSpriteContainPoint(tesmo::Node* sprite, const tesmo::Vec2& point, tesmo::Vec2& outPoint)
{
    if (sprite == nullptr)
        return false;
    outPoint = sprite->convertToNodeSpace(point);
    const tesmo::Size& size = sprite->getContentSize();
    return tesmo::Rect(0.0f, 0.0f, size.width, size.height).containsPoint(outPoint);
}

} // namespace studio
