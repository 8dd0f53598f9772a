#include "platform/ios/CCEAGLView.h"

#include "core/Director.h"
#include "core/Log.h"
#include "platform/ios/CCES2Renderer.h"
#include "platform/ios/GLView.h"
#include "platform/linux/DeviceInfo.h"
#include "platform/linux/GLErrors.h"
#include "platform/linux/GLSurface.h"
#include "renderer/GLCallTable.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdint>

namespace tesmo
{

const char* const CCEAGLView::kColorFormatRGB565 = "EAGLColorFormat565";
const char* const CCEAGLView::kColorFormatRGBA8 = "EAGLColorFormatRGBA8";

namespace
{

GLView* directorViewOf(const CCEAGLView* view)
{
    GLView* glView = Director::getInstance()->getOpenGLView();
    return glView != nullptr && glView->getEAGLView() == view ? glView : nullptr;
}

} // namespace

CCEAGLView* CCEAGLView::viewWithFrame(const Rect& frame)
{
    return viewWithFrame(frame, kColorFormatRGB565, 0, false, nullptr, false, 0);
}

CCEAGLView* CCEAGLView::viewWithFrame(const Rect& frame, const std::string& pixelFormat)
{
    return viewWithFrame(frame, pixelFormat, 0, false, nullptr, false, 0);
}

CCEAGLView* CCEAGLView::viewWithFrame(const Rect& frame, const std::string& pixelFormat, GLenum depthFormat)
{
    return viewWithFrame(frame, pixelFormat, depthFormat, false, nullptr, false, 0);
}

CCEAGLView* CCEAGLView::viewWithFrame(const Rect& frame, const std::string& pixelFormat, GLenum depthFormat,
                                      bool preserveBackbuffer, void* sharegroup, bool multiSampling,
                                      unsigned int numberOfSamples)
{
    auto* view = new CCEAGLView();
    if (!view->initWithFrame(frame, pixelFormat, depthFormat, preserveBackbuffer, sharegroup, multiSampling,
                             numberOfSamples))
    {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

CCEAGLView::CCEAGLView() = default;

CCEAGLView::~CCEAGLView() = default;

bool CCEAGLView::initWithFrame(const Rect& frame, const std::string& pixelFormat, GLenum depthFormat,
                               bool preserveBackbuffer, void* sharegroup, bool multiSampling,
                               unsigned int numberOfSamples)
{
    _frame = frame;
    // The surface is made at the screen's pixel size, so the scale comes first.
    _contentScaleFactor = platform::DeviceInfo::getContentScaleFactor();
    _isUseUITextField = true;

    _pixelformat = pixelFormat;
    _depthFormat = depthFormat;
    _multiSampling = multiSampling;
    _requestedSamples = numberOfSamples;
    _preserveBackbuffer = preserveBackbuffer;

    if (!setupSurfaceWithSharegroup(sharegroup))
        return false;
    _originalRect = _frame;
    return true;
}

bool CCEAGLView::setupSurfaceWithSharegroup(void* sharegroup)
{
    _renderer = CCES2Renderer::create(_depthFormat, convertPixelFormat(_pixelformat), sharegroup,
                                      _multiSampling, _requestedSamples, getWidth(), getHeight());
    if (_renderer == nullptr)
    {
        log("OpenGL ES 2.O is required.");
        return false;
    }
    _size = _renderer->backingSize();
    _discardFramebufferSupported = true;
    platform::reportGLErrors("CCEAGLView::setupSurfaceWithSharegroup", __LINE__);
    return true;
}

int CCEAGLView::getWidth() const
{
    return static_cast<int>(static_cast<float>(static_cast<int>(_frame.size.width)) * _contentScaleFactor);
}

int CCEAGLView::getHeight() const
{
    return static_cast<int>(static_cast<float>(static_cast<int>(_frame.size.height)) * _contentScaleFactor);
}

platform::GLSurface* CCEAGLView::context() const
{
    return _renderer != nullptr ? _renderer->context() : nullptr;
}

GLenum CCEAGLView::convertPixelFormat(const std::string& pixelFormat)
{
    return pixelFormat == kColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
}

Vec2 CCEAGLView::convertPointFromViewToSurface(const Vec2& point) const
{
    const Rect bounds = getBounds();
    return {(point.x - bounds.origin.x) / bounds.size.width * _size.width,
            (point.y - bounds.origin.y) / bounds.size.height * _size.height};
}

Rect CCEAGLView::convertRectFromViewToSurface(const Rect& rect) const
{
    const Rect bounds = getBounds();
    return {(rect.origin.x - bounds.origin.x) / bounds.size.width * _size.width,
            (rect.origin.y - bounds.origin.y) / bounds.size.height * _size.height,
            rect.size.width / bounds.size.width * _size.width,
            rect.size.height / bounds.size.height * _size.height};
}

void CCEAGLView::layoutSubviews()
{
    _renderer->resizeFromLayer(getWidth(), getHeight());
    _size = _renderer->backingSize();
    if (directorViewOf(this) != nullptr)
        Director::getInstance()->drawScene();
}

bool CCEAGLView::makeCurrent()
{
    return _renderer->makeCurrent();
}

void CCEAGLView::swapBuffers()
{
    _renderer->present();
    // The next frame clears depth and stencil first, so their contents need not survive.
    if (_discardFramebufferSupported && _depthFormat != 0)
    {
        const GLenum attachments[] = {GL_DEPTH_EXT, GL_STENCIL_EXT};
        const GLsizei count = _depthFormat == kDepth24Stencil8 ? 2 : 1;
        glCalls.discardFramebuffer(GL_FRAMEBUFFER, count, attachments);
    }
}

bool CCEAGLView::becomeFirstResponder()
{
    _isUseUITextField = false;
    _firstResponder = true;
    return true;
}

bool CCEAGLView::resignFirstResponder()
{
    _isUseUITextField = true;
    _firstResponder = false;
    return true;
}

void CCEAGLView::touchesBegan(const std::vector<platform::TouchPoint>& touches)
{
    handleTouches(platform::TouchPhase::Began, touches);
}

void CCEAGLView::touchesMoved(const std::vector<platform::TouchPoint>& touches)
{
    handleTouches(platform::TouchPhase::Moved, touches);
}

void CCEAGLView::touchesEnded(const std::vector<platform::TouchPoint>& touches)
{
    handleTouches(platform::TouchPhase::Ended, touches);
}

void CCEAGLView::touchesCancelled(const std::vector<platform::TouchPoint>& touches)
{
    handleTouches(platform::TouchPhase::Cancelled, touches);
}

void CCEAGLView::handleTouches(platform::TouchPhase phase, const std::vector<platform::TouchPoint>& touches)
{
    GLView* glView = Director::getInstance()->getOpenGLView();
    if (glView == nullptr)
        return;

    intptr_t ids[kMaxTouchesPerEvent] = {};
    float xs[kMaxTouchesPerEvent] = {};
    float ys[kMaxTouchesPerEvent] = {};
    const size_t count = std::min(touches.size(), kMaxTouchesPerEvent);
    // Positions already come in pixels of the surface.
    for (size_t i = 0; i < count; ++i)
    {
        ids[i] = touches[i].id;
        xs[i] = touches[i].x;
        ys[i] = touches[i].y;
    }
    const int num = static_cast<int>(count);
    switch (phase)
    {
    case platform::TouchPhase::Began:
        glView->handleTouchesBegin(num, ids, xs, ys);
        break;
    case platform::TouchPhase::Moved:
        glView->handleTouchesMove(num, ids, xs, ys);
        break;
    case platform::TouchPhase::Ended:
        glView->handleTouchesEnd(num, ids, xs, ys);
        break;
    case platform::TouchPhase::Cancelled:
        glView->handleTouchesCancel(num, ids, xs, ys);
        break;
    }
}

} // namespace tesmo
