#pragma once

#include "core/Node.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"

namespace tesmo
{

class GridBase;

// The node through which a grid effect is seen. While its grid is active, its target and its
// children are drawn into the grid's texture, which is then drawn through the grid's mesh;
// without a grid, or with an inactive one, it draws like a plain node. The target is drawn as
// part of the picture without being a child: it gets no parent and no enter or exit calls.
class NodeGrid : public Node
{
public:
    static NodeGrid* create();

    GridBase* getGrid() const { return _nodeGrid; }
    // Retained; null allowed.
    void setGrid(GridBase* grid);
    Node* getTarget() const { return _gridTarget; }
    // Retained; null allowed. A target that is or holds this node is refused.
    void setTarget(Node* target);

    // How many targets, each inside the one before, are drawn; a deeper one is not.
    static constexpr int kMaxNestedTargets = 4;

    void onGridBeginDraw();
    void onGridEndDraw();

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

protected:
    NodeGrid();
    ~NodeGrid() override;

private:
    bool hasActiveGrid() const;
    void visitContent(Renderer* renderer, uint32_t flags);
    void visitTarget(Renderer* renderer, uint32_t flags);

    Node* _gridTarget = nullptr;
    GridBase* _nodeGrid = nullptr;
    GroupCommand _groupCommand;
    CustomCommand _gridBeginCommand;
    CustomCommand _gridEndCommand;
    // Set while this node is being visited: a target leading back here is not followed again.
    bool _visiting = false;
    bool _reentryLogged = false;
    bool _nestingLogged = false;

    // The targets whose visits are under way, each inside the one before.
    static int s_targetsBeingVisited;
};

} // namespace tesmo
