#pragma once

#include "core/Ref.h"

#include <GLES2/gl2.h>

#include <array>

namespace tesmo
{

class Texture2D;

// Redirects drawing into a texture through a frame buffer object of its own. Main thread
// only, with the GL context current.
class Grabber : public Ref
{
public:
    Grabber();
    ~Grabber() override;
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    // Attaches the texture as the frame buffer's colour; the binding in force is kept.
    void grab(Texture2D* texture);
    // Binds the frame buffer and clears it to transparent black.
    void beforeRender(Texture2D* texture);
    // Binds the frame buffer and clear colour that were in force before beforeRender.
    void afterRender(Texture2D* texture);

private:
    GLuint _frameBuffer = 0;
    GLint _oldFrameBuffer = 0;
    std::array<GLfloat, 4> _oldClearColor{};
};

} // namespace tesmo
