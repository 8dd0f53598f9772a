/*
 * Connects the engine's view interface to a native GL view that it holds by one reference. The
 * create functions end in adoptView, which stores the view and takes the frame size from it; end
 * or the destructor gives the reference back. The native view may be missing, during setup or
 * after end, so the calls that forward to it test for it first.
 */
#include "platform/ios/GLView.h"

#include "platform/ios/CCDirectorCaller.h"
#include "platform/ios/CCEAGLView.h"
#include "platform/linux/DeviceInfo.h"
#include "platform/linux/EventPump.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/SurfaceSettings.h"

namespace tesmo
{

GLView* GLView::createWithEAGLView(void* eaglview)
{
    auto* view = new GLView();
    // A new object starts with one reference: release destroys it when setup fails, and
    // autorelease hands it over to the pool when setup succeeds.
    if (!view->initWithEAGLView(eaglview))
    {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLView* GLView::create(const std::string& viewName)
{
    return createWithFullScreen(viewName);
}

GLView* GLView::createWithFullScreen(const std::string& viewName)
{
    auto* view = new GLView();
    if (!view->initWithFullScreen(viewName))
    {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLView* GLView::createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor)
{
    auto* view = new GLView();
    if (!view->initWithRect(viewName, rect, frameZoomFactor))
    {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLView::GLView() = default;

GLView::~GLView()
{
    if (_eaglview != nullptr)
        _eaglview->release();
}

// Takes over a reference the caller has already retained, and does not release an earlier view. A
// null view gives a frame of 0 by 0.
void GLView::adoptView(CCEAGLView* view)
{
    _eaglview = view;
    const float width = view != nullptr ? static_cast<float>(view->getWidth()) : 0.0f;
    const float height = view != nullptr ? static_cast<float>(view->getHeight()) : 0.0f;
    setFrameSize(width, height);
}

bool GLView::initWithEAGLView(void* eaglview)
{
    auto* view = static_cast<CCEAGLView*>(eaglview);
    if (view == nullptr)
        return false;
    view->retain();
    adoptView(view);
    return true;
}

// Succeeds even when no native view could be made, so a caller has to ask isOpenGLReady before
// drawing.
bool GLView::initWithRect(const std::string& /*viewName*/, const Rect& rect, float /*frameZoomFactor*/)
{
    CCEAGLView* view = CCEAGLView::viewWithFrame(rect, CCEAGLView::kColorFormatRGB565,
                                                 CCEAGLView::kDepth24Stencil8, false, nullptr, false, 0);
    // Without a surface the view stays empty and reports that GL is not ready.
    if (view != nullptr)
        view->retain();
    adoptView(view);
    return true;
}

bool GLView::initWithFullScreen(const std::string& viewName)
{
    const platform::SurfaceSettings screen = platform::SurfaceSettings::fromEnvironment();
    const float scale = platform::DeviceInfo::getContentScaleFactor();
    // The screen size is in pixels and the frame in points: 2048 by 1536 at a scale of 2 gives
    // 1024 by 768.
    const Rect bounds(0.0f, 0.0f, static_cast<float>(screen.width) / scale,
                      static_cast<float>(screen.height) / scale);
    return initWithRect(viewName, bounds, 1.0f);
}

void GLView::viewDidLayout()
{
    if (_eaglview == nullptr)
        return;
    const Size design = getDesignResolutionSize();
    const ResolutionPolicy policy = getResolutionPolicy();
    // Setting the frame resets the design size to it, so the game's one is put back.
    setFrameSize(static_cast<float>(_eaglview->getWidth()), static_cast<float>(_eaglview->getHeight()));
    setDesignResolutionSize(design.width, design.height, policy);
}

bool GLView::isOpenGLReady()
{
    return _eaglview != nullptr;
}

bool GLView::makeCurrent()
{
    return _eaglview != nullptr && _eaglview->makeCurrent();
}

float GLView::getContentScaleFactor() const
{
    return _eaglview != nullptr ? _eaglview->getContentScaleFactor() : 1.0f;
}

void GLView::swapBuffers()
{
    if (_eaglview != nullptr)
        _eaglview->swapBuffers();
}

void GLView::setIMEKeyboardState(bool open)
{
    if (_eaglview == nullptr)
        return;
    // The keyboard follows the native view's focus, so opening and closing it means taking and
    // giving up first responder.
    if (open)
        _eaglview->becomeFirstResponder();
    else
        _eaglview->resignFirstResponder();
}

void GLView::pollInputEvents()
{
    platform::EventPump* pump = platform::RunLoop::main().getEventPump();
    // Without a view the events are left in the pump, not taken and dropped.
    if (pump == nullptr || _eaglview == nullptr)
        return;
    // Held while listeners run: one of them may end the view.
    CCEAGLView* view = _eaglview;
    view->retain();
    // The loop works on the local pointer, so the rest of the batch still goes to this view if a
    // listener ends it midway.
    for (const platform::PlatformEvent& event : pump->takeInputEvents())
        view->handleInputEvent(event);
    view->release();
}

void GLView::end()
{
    // Nothing drives frames after this: the run loop sees no link and returns.
    CCDirectorCaller::destroy();
    if (_eaglview == nullptr)
        return;
    _eaglview->removeFromSuperview();
    _eaglview->release();
    // Cleared so that the destructor does not release the view a second time and a repeated end
    // stops at the test above.
    _eaglview = nullptr;
}

} // namespace tesmo
