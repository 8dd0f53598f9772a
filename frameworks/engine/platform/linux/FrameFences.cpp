#include "platform/linux/FrameFences.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstring>
#include <ctime>

namespace tesmo::platform
{

namespace
{

struct FenceCalls
{
    PFNEGLCREATESYNCKHRPROC create = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC wait = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;
};

bool hasExtension(EGLDisplay display, const char* name)
{
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (extensions == nullptr)
        return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + length, name))
    {
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

// Looked up once: the entry points are the same for every display of the process.
const FenceCalls& fenceCalls()
{
    static const FenceCalls calls{
        reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR")),
        reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR")),
        reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"))};
    return calls;
}

// How often the swap looks at the previous frame's fence while it is still being drawn. Sleeping in the
// driver's own wait leaves waking this thread to the driver thread that signals the fence, which wakes
// it on its own processor just as the driver's threads start the next frame and wait there for each
// other: while this thread holds that processor, all of them idle. A timer of our own wakes it where
// it slept, at no moment of theirs. Waking up to a millisecond late costs nothing while the driver
// bounds the frame, as it then has the frame just handed over to draw; shorter pauses gained less.
constexpr timespec kFencePollPause{0, 1'000'000};

} // namespace

FrameFences::FrameFences()
{
    EGLDisplay display = eglGetCurrentDisplay();
    const FenceCalls& calls = fenceCalls();
    if (display != EGL_NO_DISPLAY && calls.create != nullptr && calls.wait != nullptr &&
        calls.destroy != nullptr && hasExtension(display, "EGL_KHR_fence_sync"))
        _display = display;
}

FrameFences::~FrameFences()
{
    if (_previousFrame != nullptr)
        fenceCalls().destroy(_display, _previousFrame);
}

void FrameFences::frameDone()
{
    EGLSyncKHR thisFrame = EGL_NO_SYNC_KHR;
    if (_display != nullptr)
        thisFrame = fenceCalls().create(_display, EGL_SYNC_FENCE_KHR, nullptr);
    glFlush();
    if (_previousFrame != nullptr)
    {
        // An error ends the wait as the fence's signal does: the frame is not waited for again.
        while (fenceCalls().wait(_display, _previousFrame, 0, 0) == EGL_TIMEOUT_EXPIRED_KHR)
            nanosleep(&kFencePollPause, nullptr);
        fenceCalls().destroy(_display, _previousFrame);
    }
    _previousFrame = thisFrame != EGL_NO_SYNC_KHR ? thisFrame : nullptr;
}

} // namespace tesmo::platform
