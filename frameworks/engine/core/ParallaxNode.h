#pragma once

#include "core/Node.h"

namespace tesmo
{

struct ccArray;

// The parallax record of one child: how fast it follows the absolute position,
// and where it sits at absolute position zero.
class PointObject : public Ref
{
public:
    static PointObject* create(const Vec2& ratio, const Vec2& offset);

    const Vec2& getRatio() const { return _ratio; }
    void setRatio(const Vec2& ratio) { _ratio = ratio; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset) { _offset = offset; }
    Node* getChild() const { return _child; }
    // Not retained.
    void setChild(Node* child) { _child = child; }

protected:
    PointObject(const Vec2& ratio, const Vec2& offset) : _ratio(ratio), _offset(offset) {}

    Vec2 _ratio;
    Vec2 _offset;
    Node* _child = nullptr;
};

// A node whose children move at their own rates when it, or any ancestor, moves:
// layered scrolling backgrounds. Children join only through the parallax addChild.
class ParallaxNode : public Node
{
public:
    static ParallaxNode* create();

    using Node::addChild;
    // The only way to add a child: ratio 1 moves it with the node, 0 keeps it fixed
    // in the root's space; the offset applies at absolute position zero.
    void addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset);
    // Refused: a child needs a ratio and an offset.
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;

    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    ccArray* getParallaxArray() const { return _parallaxArray; }

protected:
    ParallaxNode();
    ~ParallaxNode() override;

    // The node's position plus those of all its ancestors.
    Vec2 absolutePosition() const;
    static Vec2 parallaxPosition(const PointObject* record, const Vec2& absolute);

    Vec2 _lastPosition;
    ccArray* _parallaxArray;
};

} // namespace tesmo
