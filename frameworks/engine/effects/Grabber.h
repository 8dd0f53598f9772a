#pragma once

#include "core/Ref.h"

#include <GLES2/gl2.h>

#include <array>

namespace tesmo
{

class Texture2D;

// Redirects drawing into a texture through a frame buffer object of its own, with a depth and
// stencil buffer of the texture's size where the context has one: what it draws is a node tree,
// whose clipping nodes and lists clip by stencil. Main thread only, with the GL context current.
class Grabber : public Ref
{
public:
    Grabber();
    ~Grabber() override;
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    // Attaches the texture as the frame buffer's colour; the binding in force is kept.
    void grab(Texture2D* texture);
    // Binds the frame buffer and clears it to transparent black. Clipping inside starts again at
    // the outermost level, in the buffer's own stencil, whatever clips around the grabber.
    void beforeRender(Texture2D* texture);
    // Binds the frame buffer, clear colour and clipping that were in force before beforeRender.
    void afterRender(Texture2D* texture);
    // The frame buffer a render texture may draw through while it holds the grabber.
    GLuint getFrameBuffer() const { return _frameBuffer; }

private:
    void attachDepthStencil(int width, int height);
    void dropDepthStencil();

    GLuint _frameBuffer = 0;
    GLuint _depthStencil = 0;
    GLint _oldFrameBuffer = 0;
    std::array<GLfloat, 4> _oldClearColor{};
    GLboolean _oldStencilTest = GL_FALSE;
    int _oldStencilLevel = -1;
    bool _rendering = false;
};

} // namespace tesmo
