#pragma once

#include "actions/Action.h"
#include "core/math/Rect.h"
#include "core/math/Vec2.h"

namespace tesmo
{

// Keeps a node in the middle of the screen by moving its target, usually the layer that
// holds the world, opposite to the node; optionally held inside a world rectangle. The
// window size is taken once, when the action is made.
class Follow : public Action
{
public:
    // Null for a null node. A rectangle equal to Rect::ZERO means no bounds.
    static Follow* create(Node* followedNode, const Rect& rect = Rect::ZERO);

    ~Follow() override;

    bool isBoundarySet() const { return _boundarySet; }
    // Sets the flag without computing any boundary.
    void setBoudarySet(bool value) { _boundarySet = value; }

    Follow* clone() const override;
    Follow* reverse() const override;
    // Done once the followed node has left the stage.
    bool isDone() const override;
    void step(float dt) override;

    bool initWithTarget(Node* followedNode, const Rect& rect = Rect::ZERO);

    // Retained: a node holding the action (as its user object, say) and followed by it is refused.
    const Node* getFollowedNode() const { return _followedNode; }

protected:
    Follow() = default;

private:
    Node* _followedNode = nullptr;
    bool _boundarySet = false;
    bool _boundaryFullyCovered = false;
    Vec2 _halfScreenSize;
    Vec2 _fullScreenSize;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    Rect _worldRect;
};

} // namespace tesmo
