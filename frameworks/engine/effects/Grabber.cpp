#include "effects/Grabber.h"

#include "core/Log.h"
#include "effects/ScenePicture.h"
#include "renderer/GLCallTable.h"
#include "renderer/StencilLayers.h"
#include "renderer/Texture2D.h"

namespace tesmo
{

Grabber::Grabber()
{
    glGenFramebuffers(1, &_frameBuffer);
}

Grabber::~Grabber()
{
    if (_frameBuffer != 0)
        glDeleteFramebuffers(1, &_frameBuffer);
    dropDepthStencil();
}

void Grabber::grab(Texture2D* texture)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFrameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           texture != nullptr ? texture->getName() : 0, 0);
    dropDepthStencil();
    if (texture != nullptr)
        attachDepthStencil(texture->getPixelsWide(), texture->getPixelsHigh());
    // An incomplete frame buffer only yields an empty picture; nothing to mend here.
    static_cast<void>(glCheckFramebufferStatus(GL_FRAMEBUFFER));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFrameBuffer));
}

// Runs with the grabber's frame buffer bound.
void Grabber::attachDepthStencil(int width, int height)
{
    const GLenum format = ScenePicture::depthStencilFormat();
    if (format == 0 || width <= 0 || height <= 0)
        return;
    GLint oldRenderBuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderBuffer);
    glGenRenderbuffers(1, &_depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, _depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderBuffer));
    // A format or size GL refuses leaves the buffer without storage; the status check below fails.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        return;
    // The picture is still worth having without: its clipped nodes then draw unclipped, logged.
    log("Grabber: no depth and stencil buffer of %d x %d pixels; the picture is taken without", width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    dropDepthStencil();
}

void Grabber::dropDepthStencil()
{
    if (_depthStencil != 0)
        glDeleteRenderbuffers(1, &_depthStencil);
    _depthStencil = 0;
}

void Grabber::beforeRender(Texture2D* /*texture*/)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFrameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffer);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, _oldClearColor.data());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // An outer clip tests bits this stencil does not hold; it applies when the picture is drawn.
    _oldStencilTest = glCalls.isEnabled(GL_STENCIL_TEST);
    glCalls.disable(GL_STENCIL_TEST);
    _oldStencilLevel = StencilLayers::suspend();
    _rendering = true;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Grabber::afterRender(Texture2D* /*texture*/)
{
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFrameBuffer));
    glClearColor(_oldClearColor[0], _oldClearColor[1], _oldClearColor[2], _oldClearColor[3]);
    if (!_rendering)
        return;
    _rendering = false;
    StencilLayers::resume(_oldStencilLevel);
    if (_oldStencilTest == GL_TRUE)
        glCalls.enable(GL_STENCIL_TEST);
}

} // namespace tesmo
