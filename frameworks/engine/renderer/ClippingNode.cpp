#include "renderer/ClippingNode.h"

#include "core/Director.h"
#include "core/Log.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/StencilLayers.h"

#include <new>

namespace tesmo
{
namespace
{

// Gives the node and its whole subtree the program; a clipping node met again below itself is
// left out there, as its own visit would be.
void setProgram(Node* node, GLProgram* program, const Node* clipper)
{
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
    if (_stencil != nullptr)
    {
        _stencil->stopAllActions();
        _stencil->release();
    }
}

bool ClippingNode::init()
{
    return init(nullptr);
}

bool ClippingNode::init(Node* stencil)
{
    setStencil(stencil);
    _alphaThreshold = 1.0f;
    _inverted = false;
    return true;
}

void ClippingNode::setStencil(Node* stencil)
{
    if (stencil != nullptr)
        stencil->retain();
    if (_stencil != nullptr)
        _stencil->release();
    _stencil = stencil;
}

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
    if (_visiting)
    {
        log("ClippingNode: the clipping node is inside its own stencil; that part is skipped");
        return;
    }
    _visiting = true;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushModelViewMatrix(_modelViewTransform);

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmd.init(_globalZOrder);
    _beforeVisitCmd.func = [this] { onBeforeVisit(); };
    renderer->addCommand(&_beforeVisitCmd);

    if (_alphaThreshold < 1.0f && _stencil != nullptr)
        applyAlphaTestProgram();
    if (_stencil != nullptr)
        _stencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [this] { onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    visitChildrenAndDraw(renderer, flags);

    _afterVisitCmd.init(_globalZOrder);
    _afterVisitCmd.func = [this] { onAfterVisit(); };
    renderer->addCommand(&_afterVisitCmd);

    renderer->popGroup();
    director->popModelViewMatrix();
    _visiting = false;
}

void ClippingNode::visitChildrenAndDraw(Renderer* renderer, uint32_t flags)
{
    if (_children.empty())
    {
        draw(renderer, _modelViewTransform, flags);
        return;
    }
    sortAllChildren();
    const size_t count = _children.size();
    size_t i = 0;
    for (; i < count; ++i)
    {
        Node* child = _children.at(i);
        if (child == nullptr || child->getLocalZOrder() >= 0)
            break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    draw(renderer, _modelViewTransform, flags);
    for (; i < count; ++i)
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
    program->use();
    program->setUniformLocationWith1f(alphaValueLocation, _alphaThreshold);
    setProgram(_stencil, program, this);
}

void ClippingNode::onBeforeVisit()
{
    const StencilLayers::Layer layer = StencilLayers::enter();
    _unclipped = !layer.clipped;
    if (_unclipped)
    {
        log("ClippingNode: no stencil bit left for nesting level %d (the target has %d); drawn unclipped",
            layer.index, layer.stencilBits);
        // The stencil must still stay invisible.
        glCalls.getBooleanv(GL_COLOR_WRITEMASK, _savedColorMask);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glCalls.getBooleanv(GL_DEPTH_WRITEMASK, &_currentDepthWriteMask);
        glCalls.depthMask(GL_FALSE);
        return;
    }

    const GLint layerBit = static_cast<GLint>(layer.bit);
    _mask_layer_le = static_cast<GLint>(layer.bitsUpToHere);

    _currentStencilEnabled = glCalls.isEnabled(GL_STENCIL_TEST);
    GLint value = 0;
    glCalls.getIntegerv(GL_STENCIL_WRITEMASK, &value);
    _currentStencilWriteMask = static_cast<GLuint>(value);
    glCalls.getIntegerv(GL_STENCIL_FUNC, &value);
    _currentStencilFunc = static_cast<GLenum>(value);
    glCalls.getIntegerv(GL_STENCIL_REF, &_currentStencilRef);
    glCalls.getIntegerv(GL_STENCIL_VALUE_MASK, &value);
    _currentStencilValueMask = static_cast<GLuint>(value);
    glCalls.getIntegerv(GL_STENCIL_FAIL, &value);
    _currentStencilFail = static_cast<GLenum>(value);
    glCalls.getIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
    _currentStencilPassDepthFail = static_cast<GLenum>(value);
    glCalls.getIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
    _currentStencilPassDepthPass = static_cast<GLenum>(value);

    glCalls.enable(GL_STENCIL_TEST);
    glCalls.stencilMask(static_cast<GLuint>(layerBit));
    glCalls.getBooleanv(GL_DEPTH_WRITEMASK, &_currentDepthWriteMask);
    glCalls.depthMask(GL_FALSE);

    // Every pixel fails, so no colour is written and the layer's bit is reset everywhere.
    glCalls.stencilFunc(GL_NEVER, layerBit, static_cast<GLuint>(layerBit));
    glCalls.stencilOp(_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();

    glCalls.stencilFunc(GL_NEVER, layerBit, static_cast<GLuint>(layerBit));
    glCalls.stencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void ClippingNode::drawFullScreenQuadClearStencil()
{
    Director* director = Director::getInstance();
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    DrawPrimitives::drawSolidRect(Vec2(-1.0f, -1.0f), Vec2(1.0f, 1.0f), Color4F(1.0f, 1.0f, 1.0f, 1.0f));
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void ClippingNode::onAfterDrawStencil()
{
    glCalls.depthMask(_currentDepthWriteMask);
    if (_unclipped)
    {
        glColorMask(_savedColorMask[0], _savedColorMask[1], _savedColorMask[2], _savedColorMask[3]);
        return;
    }
    glCalls.stencilFunc(GL_EQUAL, _mask_layer_le, static_cast<GLuint>(_mask_layer_le));
    glCalls.stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void ClippingNode::onAfterVisit()
{
    if (!_unclipped)
    {
        glCalls.stencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
        glCalls.stencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
        glCalls.stencilMask(_currentStencilWriteMask);
        if (!_currentStencilEnabled)
            glCalls.disable(GL_STENCIL_TEST);
    }
    StencilLayers::leave();
}

} // namespace tesmo
