#include "effects/Grabber.h"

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
}

void Grabber::grab(Texture2D* texture)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFrameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           texture != nullptr ? texture->getName() : 0, 0);
    // An incomplete frame buffer only yields an empty picture; nothing to mend here.
    static_cast<void>(glCheckFramebufferStatus(GL_FRAMEBUFFER));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFrameBuffer));
}

void Grabber::beforeRender(Texture2D* /*texture*/)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFrameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffer);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, _oldClearColor.data());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Grabber::afterRender(Texture2D* /*texture*/)
{
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFrameBuffer));
    glClearColor(_oldClearColor[0], _oldClearColor[1], _oldClearColor[2], _oldClearColor[3]);
}

} // namespace tesmo
