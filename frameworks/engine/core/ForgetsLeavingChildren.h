#pragma once

#include "core/Node.h"

namespace tesmo
{

// For a node that keeps plain pointers to some of its children (a menu's selected item, an
// item's images or label, a wrapper's inner label): every way a child can leave (removeChild,
// and through it removeFromParent, removeChildByTag and removeChildByName; removeAllChildren)
// calls forgetChild first, so that no pointer outlives the child it names. Scripts reach all of
// these ways.
template <typename Base>
class ForgetsLeavingChildren : public Base
{
public:
    void removeChild(Node* child, bool cleanup = true) override
    {
        if (child != nullptr && this->getChildren().contains(child))
            forgetChild(child);
        Base::removeChild(child, cleanup);
    }

    void removeAllChildrenWithCleanup(bool cleanup) override
    {
        for (Node* child : this->getChildren())
            forgetChild(child);
        Base::removeAllChildrenWithCleanup(cleanup);
    }

protected:
    ForgetsLeavingChildren() = default;

    // Clears every field that points at the child, which is about to leave.
    virtual void forgetChild(Node* child) = 0;
};

} // namespace tesmo
