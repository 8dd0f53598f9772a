#pragma once

#include "core/Node.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/StencilClipState.h"

#include <GLES2/gl2.h>

namespace tesmo
{

// Shows its children only where its stencil node draws (or, inverted, only where it does not),
// with one stencil bit per nesting level, counted with every other stencil clipping
// (StencilLayers). The stencil is not a child: the node visits it
// itself and it never reaches the colour buffer. Nested deeper than the target's stencil bits
// (or on a target without stencil), a clipping node draws its children unclipped, logged.
class ClippingNode : public Node
{
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    bool init() override;
    virtual bool init(Node* stencil);

    Node* getStencil() const { return _stencil; }
    // A stencil that is this node, or that holds it (an ancestor, say), is refused with a log
    // line: the two would keep each other alive.
    void setStencil(Node* stencil);

    float getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float alphaThreshold) { _alphaThreshold = alphaThreshold; }
    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    // The innermost stencil clipping pass under way while the renderer draws, of this class or
    // any other that clips by stencil (StencilLayers); -1 between frames.
    static int getStencilLayer();

protected:
    ClippingNode() = default;
    ~ClippingNode() override;

    void onBeforeVisit();
    void onAfterDrawStencil();
    void onAfterVisit();
    void drawFullScreenQuadClearStencil();
    void applyAlphaTestProgram();
    void visitChildrenAndDraw(Renderer* renderer, uint32_t flags);
    bool stencilIsOutsideThis() const;

    Node* _stencil = nullptr;
    float _alphaThreshold = 0.0f;
    bool _inverted = false;

    StencilClipState _stencilClip{"ClippingNode"};

    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmd;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmd;

private:
    // Set while this node's visit runs, so that meeting it again in its own stencil stops there.
    bool _visiting = false;
};

} // namespace tesmo
