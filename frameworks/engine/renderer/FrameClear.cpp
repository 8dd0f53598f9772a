#include "renderer/FrameClear.h"


namespace tesmo
{

namespace
{

// Nothing is known of a depth buffer before the first clear.
bool depthTouched = true;
// The value the last full depth clear wrote.
GLfloat clearedDepth = 1.0f;
unsigned long depthClears = 0;

bool boundToWindow()
{
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    return framebuffer == 0;
}

} // namespace

void FrameClear::clearColourAndDepth()
{
    GLfloat clearDepth = 1.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    if (!depthTouched && !depthTest && clearDepth == clearedDepth && boundToWindow())
    {
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ++depthClears;
    // Only a clear that reached every pixel of the window's depth buffer leaves it known; with the
    // depth test on, the frame about to be drawn writes it again.
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    depthTouched = depthTest || depthWrites != GL_TRUE || glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE ||
                   !boundToWindow();
    clearedDepth = clearDepth;
}

void FrameClear::markDepthTouched()
{
    depthTouched = true;
}

bool FrameClear::isDepthTouched()
{
    return depthTouched;
}

unsigned long FrameClear::getDepthClearCount()
{
    return depthClears;
}

} // namespace tesmo
