/*
 * Clips a subtree by queueing stencil steps around it. A visit only records commands: a group
 * holding the step before the stencil, the stencil's own commands, the step after it, the content
 * and the closing step. The three steps run later, when the renderer executes them, and hand over
 * to one StencilClipState that carries the clipping from step to step. The stencil is held outside
 * the child list, so enter, exit and cleanup are passed to it by hand.
 */
#include "renderer/ClippingNode.h"

#include "actions/StrongHolds.h"
#include "core/Director.h"
#include "core/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/StencilClipState.h"
#include "renderer/StencilLayers.h"

#include <new>
#include <vector>

namespace tesmo
{
namespace
{

// Gives the node and its whole subtree the program; a clipping node met again below itself is
// left out there, as its own visit would be.
void setProgram(Node* node, GLProgram* program, const Node* clipper)
{
    // The test comes before the program is set, so neither the clipping node nor the content below
    // it gets the alpha test program.
    if (node == clipper)
    {
        log("ClippingNode: the clipping node is inside its own stencil; that part is skipped");
        return;
    }
    node->setGLProgram(program);
    for (Node* child : node->getChildren())
        setProgram(child, program, clipper);
}

} // namespace

ClippingNode* ClippingNode::create()
{
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil)
{
    auto* node = new (std::nothrow) ClippingNode();
    if (node == nullptr)
        return nullptr;
    // A node whose init failed has not been autoreleased yet, so it is deleted directly.
    if (!node->init(stencil))
    {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

ClippingNode::~ClippingNode()
{
    // The node owns a reference to its stencil. The bookkeeping and the stopping of actions come
    // before release, because release may destroy the stencil.
    if (_stencil != nullptr)
    {
        StrongHolds::noteHeldOutsideChildren(_stencil, nullptr);
        _stencil->stopAllActions();
        _stencil->release();
    }
}

bool ClippingNode::init()
{
    return init(nullptr);
}

// A threshold of 1 leaves the alpha test off, since visit applies it only below 1.
bool ClippingNode::init(Node* stencil)
{
    setStencil(stencil);
    _alphaThreshold = 1.0f;
    _inverted = false;
    return true;
}

void ClippingNode::setStencil(Node* stencil)
{
    StrongHolds::linkOutsideChildren<Node>(this, _stencil, stencil,
                                           "ClippingNode: a stencil that is or holds the clipping node itself is refused");
}

// Tells whether the enter and exit notifications must be forwarded to the stencil by hand. It is
// false without a stencil, so callers need no null check of their own, and false when the stencil
// is found among the ancestors, which would otherwise be notified twice.
bool ClippingNode::stencilIsOutsideThis() const
{
    if (_stencil == nullptr)
        return false;
    // A stencil that holds this node already passes its notifications down to it.
    for (const Node* node = getParent(); node != nullptr; node = node->getParent())
    {
        if (node == _stencil)
            return false;
    }
    return true;
}

int ClippingNode::getStencilLayer()
{
    return StencilLayers::current();
}

void ClippingNode::onEnter()
{
    Node::onEnter();
    if (stencilIsOutsideThis())
        _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    if (stencilIsOutsideThis())
        _stencil->onEnterTransitionDidFinish();
}

// Leaving runs in the reverse order of entering: the stencil is told first, then the node and its
// children.
void ClippingNode::onExitTransitionDidStart()
{
    if (stencilIsOutsideThis())
        _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit()
{
    if (stencilIsOutsideThis())
        _stencil->onExit();
    Node::onExit();
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible || renderer == nullptr)
        return;
    // Without this guard, a stencil that holds this node would visit it again without end. The
    // return comes before any push, so groups and matrices stay balanced.
    if (_visiting)
    {
        log("ClippingNode: the clipping node is inside its own stencil; that part is skipped");
        return;
    }
    _visiting = true;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushModelViewMatrix(_modelViewTransform);

    // The group takes the node's global order, and whatever is queued until popGroup goes into its
    // own queue, which keeps the stencil steps and the content together.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    // The renderer gets the address of a member command whose callback captures this, so the node
    // has to stay alive until the queued commands have run.
    _beforeVisitCmd.init(StencilClipState::kStepOrder);
    _beforeVisitCmd.func = [this] { onBeforeVisit(); };
    renderer->addCommand(&_beforeVisitCmd);

    if (_alphaThreshold < 1.0f && _stencil != nullptr)
        applyAlphaTestProgram();
    if (_stencil != nullptr)
        _stencil->visit(renderer, _modelViewTransform, flags);

    // This step is queued even without a stencil, so the three steps of the clip state always come
    // as a full sequence.
    _afterDrawStencilCmd.init(StencilClipState::kStepOrder);
    _afterDrawStencilCmd.func = [this] { onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    visitChildrenAndDraw(renderer, flags);

    _afterVisitCmd.init(StencilClipState::kStepOrder);
    _afterVisitCmd.func = [this] { onAfterVisit(); };
    renderer->addCommand(&_afterVisitCmd);

    renderer->popGroup();
    director->popModelViewMatrix();
    _visiting = false;
}

// Children with a negative local order are visited before the node's own draw, the others after
// it. With orders -2, -1, 0 and 3, the first loop handles two children and leaves i at 2 for the
// second loop. A null entry ends the first loop and is skipped by the second.
void ClippingNode::visitChildrenAndDraw(Renderer* renderer, uint32_t flags)
{
    if (_children.empty())
    {
        draw(renderer, _modelViewTransform, flags);
        return;
    }
    sortAllChildren();
    // As in Node::visit, the size is read again after each child.
    size_t i = 0;
    for (; i < _children.size(); ++i)
    {
        Node* child = _children.at(i);
        if (child == nullptr || child->getLocalZOrder() >= 0)
            break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    draw(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i)
    {
        if (Node* child = _children.at(i))
            child->visit(renderer, _modelViewTransform, flags);
    }
}

void ClippingNode::applyAlphaTestProgram()
{
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV);
    if (program == nullptr)
        return;
    const GLint alphaValueLocation = program->getUniformLocation("CC_alpha_value");
    // A GL uniform is written to the program in use, so the program is made current before the
    // threshold is set.
    program->use();
    program->setUniformLocationWith1f(alphaValueLocation, _alphaThreshold);
    setProgram(_stencil, program, this);
}

// The inverted flag is read when the command runs, not at visit, so a change made in between still
// counts for that frame.
void ClippingNode::onBeforeVisit()
{
    _stencilClip.beforeStencil(_inverted);
}

void ClippingNode::drawFullScreenQuadClearStencil()
{
    StencilClipState::drawFullScreenQuadClearStencil();
}

void ClippingNode::onAfterDrawStencil()
{
    _stencilClip.afterStencil();
}

void ClippingNode::onAfterVisit()
{
    _stencilClip.afterContent();
}

} // namespace tesmo
