#pragma once

#include <GLES2/gl2.h>

namespace tesmo
{

// The GL side of one stencil clipping pass, for every node that clips by stencil: takes the next
// StencilLayers level, saves the stencil and depth-write state, clears the level's bit with a
// full-screen quad, lets the stencil shape set it (or, inverted, reset it), lets the content
// draw where the bits up to this level are set, and restores the saved state. Past the target's
// stencil bits the pass draws unclipped, logged once under the owner's name, with the shape kept
// invisible. The three steps run in order from the owner's render commands.
// ClippingNode and the UI Layout share it, and StencilLayers' count of nesting levels.
class StencilClipState
{
public:
    // The global order of the owner's clipping steps: that of its children by default, so the
    // steps come before and after them whatever global order places the owner among its siblings
    // (at the owner's own order, the steps sorted after the children they clip).
    static constexpr float kStepOrder = 0.0f;

    // ownerName must outlive this object (a string literal).
    explicit StencilClipState(const char* ownerName) : _ownerName(ownerName) {}

    void beforeStencil(bool inverted);
    void afterStencil();
    void afterContent();

    static void drawFullScreenQuadClearStencil();

private:
    void saveStencilState();

    const char* _ownerName;

    GLboolean _currentStencilEnabled = GL_FALSE;
    GLuint _currentStencilWriteMask = ~0u;
    GLenum _currentStencilFunc = GL_ALWAYS;
    GLint _currentStencilRef = 0;
    GLuint _currentStencilValueMask = ~0u;
    GLenum _currentStencilFail = GL_KEEP;
    GLenum _currentStencilPassDepthFail = GL_KEEP;
    GLenum _currentStencilPassDepthPass = GL_KEEP;
    GLboolean _currentDepthWriteMask = GL_TRUE;
    GLint _mask_layer_le = 0;

    // This pass runs without a stencil bit of its own: the stencil draws nothing visible.
    bool _unclipped = false;
    bool _unclippedReported = false;
    GLboolean _savedColorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};

} // namespace tesmo
