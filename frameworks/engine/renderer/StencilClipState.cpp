/*
 * Cuts content to a shape using one stencil bit per nesting level. beforeStencil takes a level,
 * saves the GL state, presets the level's bit and leaves the stencil set up for the shape's draws;
 * afterStencil switches to testing the bits for the content; afterContent puts the saved state
 * back and returns the level. The three must run in that order, because they hand the saved values
 * on through members. A pass without a bit takes the short path marked by _unclipped, which
 * changes write masks and no stencil state.
 */
#include "renderer/StencilClipState.h"

#include "core/Director.h"
#include "core/Log.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/GLCallTable.h"
#include "renderer/StencilLayers.h"

namespace tesmo
{

void StencilClipState::beforeStencil(bool inverted)
{
    const StencilLayers::Layer layer = StencilLayers::enter();
    _unclipped = !layer.clipped;
    if (_unclipped)
    {
        // Said once per owner: a clipped node without its bit misses it every frame.
        if (!_unclippedReported)
            log("%s: no stencil bit left for nesting level %d (the target has %d); drawn unclipped", _ownerName,
                layer.index, layer.stencilBits);
        _unclippedReported = true;
        // The stencil must still stay invisible.
        glCalls.getBooleanv(GL_COLOR_WRITEMASK, _savedColorMask);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glCalls.getBooleanv(GL_DEPTH_WRITEMASK, &_currentDepthWriteMask);
        glCalls.depthMask(GL_FALSE);
        return;
    }

    const GLint layerBit = static_cast<GLint>(layer.bit);
    // Level 2 has bit 4 and bitsUpToHere 7: the shape writes the first, the content is tested
    // against the second.
    _mask_layer_le = static_cast<GLint>(layer.bitsUpToHere);
    // Must come before the stencil calls below, or the pass would save its own settings instead of
    // the outer pass's.
    saveStencilState();

    glCalls.enable(GL_STENCIL_TEST);
    glCalls.stencilMask(static_cast<GLuint>(layerBit));
    glCalls.getBooleanv(GL_DEPTH_WRITEMASK, &_currentDepthWriteMask);
    glCalls.depthMask(GL_FALSE);

    // Every pixel fails, so no colour is written and the layer's bit is reset everywhere.
    glCalls.stencilFunc(GL_NEVER, layerBit, static_cast<GLuint>(layerBit));
    glCalls.stencilOp(inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();

    glCalls.stencilFunc(GL_NEVER, layerBit, static_cast<GLuint>(layerBit));
    // The shape's pixels fail as well, so the fail operation does the writing. GL_REPLACE stores
    // layerBit through the write mask, which leaves the outer levels' bits alone.
    glCalls.stencilOp(inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void StencilClipState::saveStencilState()
{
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
}

void StencilClipState::drawFullScreenQuadClearStencil()
{
    Director* director = Director::getInstance();
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    // With both matrices at identity, the corners -1 and 1 are clip-space corners, so the quad
    // fills the viewport whatever the camera.
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    DrawPrimitives::drawSolidRect(Vec2(-1.0f, -1.0f), Vec2(1.0f, 1.0f), Color4F(1.0f, 1.0f, 1.0f, 1.0f));
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void StencilClipState::afterStencil()
{
    glCalls.depthMask(_currentDepthWriteMask);
    if (_unclipped)
    {
        glColorMask(_savedColorMask[0], _savedColorMask[1], _savedColorMask[2], _savedColorMask[3]);
        return;
    }
    // At level 2 a pixel passes when its stencil value & 7 equals 7: inside this shape and both
    // outer ones.
    glCalls.stencilFunc(GL_EQUAL, _mask_layer_le, static_cast<GLuint>(_mask_layer_le));
    glCalls.stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilClipState::afterContent()
{
    if (!_unclipped)
    {
        glCalls.stencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
        glCalls.stencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
        glCalls.stencilMask(_currentStencilWriteMask);
        if (!_currentStencilEnabled)
            glCalls.disable(GL_STENCIL_TEST);
    }
    // Unclipped passes leave too, since enter counted them.
    StencilLayers::leave();
}

} // namespace tesmo
