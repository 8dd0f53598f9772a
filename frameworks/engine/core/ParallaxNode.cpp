/*
 * Scrolls children at their own rates by rewriting their local positions whenever the node's
 * absolute position changes. addChild stores a record of ratio and offset in _parallaxArray, and
 * visit applies those records before the base class draws. The array parallels the base child
 * list, so adding and removing must update both.
 */
#include "core/ParallaxNode.h"

#include "core/ccArray.h"

namespace tesmo
{

namespace
{

constexpr ssize_t kRecordCapacity = 5;

} // namespace

PointObject* PointObject::create(const Vec2& ratio, const Vec2& offset)
{
    PointObject* record = new PointObject(ratio, offset);
    record->autorelease();
    return record;
}

ParallaxNode::ParallaxNode() : _lastPosition(-100.0f, -100.0f), _parallaxArray(ccArrayNew(kRecordCapacity)) {}

ParallaxNode::~ParallaxNode()
{
    ccArrayFree(_parallaxArray);
}

ParallaxNode* ParallaxNode::create()
{
    ParallaxNode* node = new ParallaxNode();
    node->autorelease();
    return node;
}

void ParallaxNode::addChild(Node* /*child*/, int /*localZOrder*/, int /*tag*/) {}

void ParallaxNode::addChild(Node* /*child*/, int /*localZOrder*/, const std::string& /*name*/) {}

void ParallaxNode::addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset)
{
    // Checked first, so that a refused child leaves no record behind.
    if (!canAddChild(child) || _parallaxArray == nullptr)
        return;
    PointObject* record = PointObject::create(ratio, offset);
    record->setChild(child);
    if (!ccArrayAppendObjectWithResize(_parallaxArray, record))
        return;
    child->setPosition(parallaxPosition(record, absolutePosition()));
    // The qualified call bypasses the overrides above, which would drop the child.
    Node::addChild(child, localZOrder, child->getName());
}

void ParallaxNode::removeChild(Node* child, bool cleanup)
{
    if (_parallaxArray != nullptr)
    {
        for (int32_t i = 0; i < _parallaxArray->count; ++i)
        {
            auto* record = static_cast<PointObject*>(_parallaxArray->items[i]);
            if (record->getChild() == child)
            {
                // The record's child pointer is not retained, so the record goes before
                // Node::removeChild can destroy the child; visit would otherwise follow a dangling
                // pointer.
                ccArrayRemoveObjectAtIndex(_parallaxArray, i, true);
                break;
            }
        }
    }
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup)
{
    if (_parallaxArray != nullptr)
        ccArrayRemoveAllObjects(_parallaxArray);
    Node::removeAllChildrenWithCleanup(cleanup);
}

Vec2 ParallaxNode::absolutePosition() const
{
    Vec2 position = _position;
    // Only positions are summed; an ancestor's scale or rotation is not considered.
    for (const Node* ancestor = _parent; ancestor != nullptr; ancestor = ancestor->getParent())
        position += ancestor->getPosition();
    return position;
}

Vec2 ParallaxNode::parallaxPosition(const PointObject* record, const Vec2& absolute)
{
    const Vec2& ratio = record->getRatio();
    const Vec2& offset = record->getOffset();
    // Subtracting the absolute position cancels the shift inherited from the parents. With
    // absolute x 100, ratio 0.5 and offset 10, the local x is -40, which puts the child at 60 in
    // the root's space.
    return {-absolute.x + absolute.x * ratio.x + offset.x, -absolute.y + absolute.y * ratio.y + offset.y};
}

void ParallaxNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    const Vec2 absolute = absolutePosition();
    // While the position stays the same, a changed ratio or offset has no effect until the next
    // move.
    if (!absolute.equals(_lastPosition) && _parallaxArray != nullptr)
    {
        for (int32_t i = 0; i < _parallaxArray->count; ++i)
        {
            auto* record = static_cast<PointObject*>(_parallaxArray->items[i]);
            record->getChild()->setPosition(parallaxPosition(record, absolute));
        }
        _lastPosition = absolute;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace tesmo
