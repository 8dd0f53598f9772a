#pragma once

#include "core/math/Size.h"

#include <GLES2/gl2.h>

#include <memory>
#include <string>

namespace tesmo
{

namespace platform
{
class GLSurface;
}

// The OpenGL ES 2.0 context and frame buffer behind the EAGL view. On this platform
// both come from one GLSurface: its default frame buffer (name 0) carries RGBA8
// colour and a combined 24-bit depth / 8-bit stencil buffer whatever formats are
// asked for, and multisampled buffers are never made. Main thread only.
class CCES2Renderer
{
public:
    // Null, logged, when no GL ES 2 context can be had. The surface starts at
    // width x height pixels and its context is current.
    static std::unique_ptr<CCES2Renderer> create(GLenum depthFormat, GLenum pixelFormat, void* sharegroup,
                                                 bool multiSampling, unsigned int numberOfSamples, int width,
                                                 int height);

    ~CCES2Renderer();
    CCES2Renderer(const CCES2Renderer&) = delete;
    CCES2Renderer& operator=(const CCES2Renderer&) = delete;

    // Gives the frame buffer the layer's size in pixels; false when the surface
    // cannot take it (the old size stays). The context is current afterwards.
    bool resizeFromLayer(int width, int height);
    Size backingSize() const;
    // "<CCES2Renderer = %08X | size = %ix%i>"
    std::string description() const;

    platform::GLSurface* context() const { return _context.get(); }
    bool makeCurrent();
    // Shows the frame.
    void present();

    GLenum depthFormat() const { return _depthFormat; }
    GLenum pixelFormat() const { return _pixelFormat; }
    // The surface's own frame buffer and colour buffer have the name 0.
    GLuint defaultFramebuffer() const { return 0; }
    GLuint colorRenderbuffer() const { return 0; }
    // No multisampled buffers exist.
    GLuint msaaFramebuffer() const { return 0; }
    GLuint msaaColorbuffer() const { return 0; }

private:
    CCES2Renderer(std::unique_ptr<platform::GLSurface> context, GLenum depthFormat, GLenum pixelFormat);

    void readBackingSize();

    int _backingWidth = 0;
    int _backingHeight = 0;
    GLenum _depthFormat = 0;
    GLenum _pixelFormat = 0;
    std::unique_ptr<platform::GLSurface> _context;
};

} // namespace tesmo
