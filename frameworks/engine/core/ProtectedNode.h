#pragma once

#include "core/Node.h"

namespace tesmo
{

// A node with a second child list for its own parts. The ordinary child
// operations never see the protected children, but they are drawn, enter and
// leave the stage, are cleaned up and take cascaded colour and opacity like
// any child. They are drawn next to the node itself: after its ordinary
// children of negative z-order and before the others.
class ProtectedNode : public Node
{
public:
    static ProtectedNode* create();

    // A null child or one that already has a parent is refused with a log line.
    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    virtual Node* getProtectedChildByTag(int tag);
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    // Sorts only after a change; visit calls it.
    virtual void sortAllProtectedChildren();

    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void disableCascadeColor() override;

protected:
    ProtectedNode() = default;
    ~ProtectedNode() override;

    // Takes the child off the stage as removal does, and optionally cleans it up.
    void detachProtectedChild(Node* child, bool cleanup);

    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;
};

} // namespace tesmo
