#include "platform/linux/GLErrors.h"

#include "core/Log.h"

#include <GLES2/gl2.h>

namespace tesmo::platform
{

namespace
{

// GL keeps one flag per error kind, so the queue ends within a few reads; the cap
// guards against a lost context that reports an error forever.
constexpr int kMaxErrorsPerCheck = 16;

} // namespace

int reportGLErrors(const char* operation, int line)
{
    int count = 0;
    for (GLenum error = glGetError(); error != GL_NO_ERROR && count < kMaxErrorsPerCheck;
         error = glGetError())
    {
        log("OpenGL error 0x%04X in %s %d", static_cast<unsigned>(error), operation, line);
        ++count;
    }
    return count;
}

} // namespace tesmo::platform
