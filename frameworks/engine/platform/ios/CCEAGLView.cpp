#include "platform/ios/CCEAGLView.h"

#include "core/Director.h"
#include "core/IMEDelegate.h"
#include "core/NumericConversions.h"
#include "core/IMEDispatcher.h"
#include "core/Log.h"
#include "platform/linux/EditBoxTextField.h"
#include "platform/EditBoxTextFieldRegistry.h"
#include "platform/ios/CCES2Renderer.h"
#include "platform/ios/GLView.h"
#include "platform/linux/DeviceInfo.h"
#include "platform/linux/GLErrors.h"
#include "platform/linux/GLSurface.h"
#include "platform/linux/KeyboardNotificationCenter.h"
#include "platform/linux/ScreenKeyboard.h"
#include "renderer/FrameClear.h"
#include "renderer/GLCallTable.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tesmo
{

const char* const CCEAGLView::kColorFormatRGB565 = "EAGLColorFormat565";
const char* const CCEAGLView::kColorFormatRGBA8 = "EAGLColorFormatRGBA8";

namespace
{

using platform::DeviceInfo;
using Orientation = platform::DeviceInfo::InterfaceOrientation;

// The text system's small font, by which the caret sits above the keyboard.
constexpr float kSmallSystemFontSize = 12.0f;

GLView* directorViewOf(const CCEAGLView* view)
{
    GLView* glView = Director::getInstance()->getOpenGLView();
    return glView != nullptr && glView->getEAGLView() == view ? glView : nullptr;
}

IMEDispatcher* ime()
{
    return IMEDispatcher::sharedDispatcher();
}

void scaleRect(Rect& rect, float factorX, float factorY)
{
    rect.origin.x *= factorX;
    rect.size.width *= factorX;
    rect.origin.y *= factorY;
    rect.size.height *= factorY;
}

// A keyboard frame in screen points, origin top left, into the user interface's
// turn; `width` and `height` are the view's.
void orientKeyboardFrame(Rect& frame, Orientation orientation, float width, float height)
{
    switch (orientation)
    {
    case Orientation::Portrait:
        frame.origin.y = height - frame.origin.y - frame.size.height;
        break;
    case Orientation::PortraitUpsideDown:
        frame.origin.x = width - (frame.origin.x + frame.size.width);
        break;
    case Orientation::LandscapeRight:
        std::swap(frame.origin.x, frame.origin.y);
        std::swap(frame.size.width, frame.size.height);
        break;
    case Orientation::LandscapeLeft:
    {
        std::swap(frame.size.width, frame.size.height);
        const float oldX = frame.origin.x;
        frame.origin.x = frame.origin.y;
        frame.origin.y = width - oldX - frame.size.height;
        break;
    }
    }
}

// The engine's GL work belongs to the Director's view: a view made or dying beside it gives the
// context back to that view, so nothing after it draws with another view's context, or with none.
void makeDirectorViewCurrent(const CCEAGLView* other)
{
    Director* director = Director::getInstanceIfCreated();
    GLView* glView = director != nullptr ? director->getOpenGLView() : nullptr;
    auto* view = glView != nullptr ? static_cast<CCEAGLView*>(glView->getEAGLView()) : nullptr;
    if (view != nullptr && view != other)
        view->makeCurrent();
}

bool isLandscape(Orientation orientation)
{
    return orientation == Orientation::LandscapeRight || orientation == Orientation::LandscapeLeft;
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

CCEAGLView::~CCEAGLView()
{
    platform::KeyboardNotificationCenter::getInstance().removeObserver(this);
    if (_firstResponder)
        platform::ScreenKeyboard::hide(_originalRect);
    // The surface goes now rather than after this body, so the Director's view can take the
    // context back once this one's is gone.
    _renderer.reset();
    makeDirectorViewCurrent(this);
}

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
    // The new surface's context is current now; the Director's view, when there is another, takes
    // it back, so the textures and buffers made next belong to the frames it draws.
    makeDirectorViewCurrent(this);
    _originalRect = _frame;
    _keyboardShowNotification.reset();
    // The surface is the view's window: the view is in it from the start.
    didMoveToWindow();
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
    return truncateToInt(static_cast<float>(truncateToInt(_frame.size.width)) * _contentScaleFactor);
}

int CCEAGLView::getHeight() const
{
    return truncateToInt(static_cast<float>(truncateToInt(_frame.size.height)) * _contentScaleFactor);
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
    FrameClear::markDepthTouched();
    if (GLView* glView = directorViewOf(this))
    {
        glView->viewDidLayout();
        Director::getInstance()->drawScene();
    }
    else
    {
        makeDirectorViewCurrent(this);
    }
}

bool CCEAGLView::makeCurrent()
{
    return _renderer->makeCurrent();
}

void CCEAGLView::swapBuffers()
{
    _renderer->present();
    // A window's swap keeps only the colour.
    if (_renderer->context()->isWindowed())
        FrameClear::markDepthTouched();
    // A depth buffer the frame drew into is cleared by the next frame, and the stencil bits by
    // the clipping that uses them next, so their contents need not survive. One that still holds
    // its clear value is kept, and the next frame need not clear it.
    if (_discardFramebufferSupported && _depthFormat != 0 && FrameClear::isDepthTouched())
    {
        const GLenum attachments[] = {GL_DEPTH_EXT, GL_STENCIL_EXT};
        const GLsizei count = _depthFormat == kDepth24Stencil8 ? 2 : 1;
        glCalls.discardFramebuffer(GL_FRAMEBUFFER, count, attachments);
    }
}

void CCEAGLView::removeFromSuperview()
{
    resignFirstResponder();
}

bool CCEAGLView::canBecomeFirstResponder()
{
    _markedText.reset();
    return !_isUseUITextField;
}

bool CCEAGLView::becomeFirstResponder()
{
    _isUseUITextField = false;
    if (!canBecomeFirstResponder())
        return false;
    if (!_firstResponder)
    {
        _firstResponder = true;
        // The keyboard lies along the screen, which the view filled before any shift.
        platform::ScreenKeyboard::show(_originalRect);
    }
    return true;
}

bool CCEAGLView::resignFirstResponder()
{
    _isUseUITextField = true;
    if (_firstResponder)
    {
        _firstResponder = false;
        platform::ScreenKeyboard::hide(_originalRect);
    }
    return true;
}

void CCEAGLView::touchesBegan(const std::vector<platform::TouchPoint>& touches)
{
    if (_isKeyboardShown)
    {
        handleTouchesAfterKeyboardShow();
        return;
    }
    resignFieldOnTouchOutside(touches);
    handleTouches(platform::TouchPhase::Began, touches);
}

void CCEAGLView::resignFieldOnTouchOutside(const std::vector<platform::TouchPoint>& touches)
{
    EditBoxTextField* field = EditBoxTextFieldRegistry::findActiveField();
    if (field == nullptr)
        return;
    const size_t count = std::min(touches.size(), kMaxTouchesPerEvent);
    for (size_t i = 0; i < count; ++i)
    {
        // Touches come in pixels, the field's frame in points.
        const Vec2 point(touches[i].x / _contentScaleFactor, touches[i].y / _contentScaleFactor);
        if (!field->containsPoint(point))
        {
            field->resignFirstResponder();
            return;
        }
    }
}

void CCEAGLView::touchesMoved(const std::vector<platform::TouchPoint>& touches)
{
    if (_isKeyboardShown)
        return;
    handleTouches(platform::TouchPhase::Moved, touches);
}

// Ends and cancels pass also while the keyboard is shown: a touch that began
// before it appeared must give its slot back. Touches that began while it was
// shown hold no slot, and the GL view skips them.
void CCEAGLView::touchesEnded(const std::vector<platform::TouchPoint>& touches)
{
    handleTouches(platform::TouchPhase::Ended, touches);
}

void CCEAGLView::touchesCancelled(const std::vector<platform::TouchPoint>& touches)
{
    handleTouches(platform::TouchPhase::Cancelled, touches);
}

void CCEAGLView::handleTouchesAfterKeyboardShow()
{
    if (EditBoxTextField* field = EditBoxTextFieldRegistry::findActiveField())
        field->resignFirstResponder();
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

void CCEAGLView::insertText(const std::string& text)
{
    _markedText.reset();
    if (EditBoxTextField* field = EditBoxTextFieldRegistry::findActiveField())
        field->insertText(text);
    else
        ime()->dispatchInsertText(text.data(), text.size());
}

void CCEAGLView::deleteBackward()
{
    _markedText.reset();
    if (EditBoxTextField* field = EditBoxTextFieldRegistry::findActiveField())
        field->deleteBackward();
    else
        ime()->dispatchDeleteBackward();
}

void CCEAGLView::setMarkedText(const std::string& text)
{
    if (text.empty())
        _markedText.reset();
    else
        _markedText = text;
    if (EditBoxTextField* field = EditBoxTextFieldRegistry::findActiveField())
        field->setMarkedText(text);
}

void CCEAGLView::unmarkText()
{
    if (EditBoxTextField* field = EditBoxTextFieldRegistry::findActiveField())
    {
        _markedText.reset();
        field->unmarkText();
        return;
    }
    if (!_markedText)
        return;
    // Dropped first, so a delegate that opens or closes the keyboard meanwhile
    // cannot have it typed twice.
    const std::string text = std::move(*_markedText);
    _markedText.reset();
    ime()->dispatchInsertText(text.data(), text.size());
}

void CCEAGLView::handleInputEvent(const platform::PlatformEvent& event)
{
    using Type = platform::PlatformEvent::Type;
    switch (event.type)
    {
    case Type::Touches:
        switch (event.phase)
        {
        case platform::TouchPhase::Began:
            touchesBegan(event.touches);
            break;
        case platform::TouchPhase::Moved:
            touchesMoved(event.touches);
            break;
        case platform::TouchPhase::Ended:
            touchesEnded(event.touches);
            break;
        case platform::TouchPhase::Cancelled:
            touchesCancelled(event.touches);
            break;
        }
        break;
    case Type::InsertText:
        insertText(event.text);
        break;
    case Type::DeleteBackward:
        deleteBackward();
        break;
    case Type::MarkedText:
        setMarkedText(event.text);
        break;
    default:
        break;
    }
}

void CCEAGLView::didMoveToWindow()
{
    platform::KeyboardNotificationCenter& center = platform::KeyboardNotificationCenter::getInstance();
    if (center.hasObserver(this))
        return;
    center.addObserver(this, [this](const platform::KeyboardNotification& notification)
                       { onUIKeyboardNotification(notification); });
}

IMEKeyboardNotificationInfo CCEAGLView::keyboardInfoOf(const platform::KeyboardNotification& notification,
                                                       float& screenHeight) const
{
    Rect begin = notification.beginFrame.value_or(Rect::ZERO);
    Rect end = notification.endFrame.value_or(Rect::ZERO);
    const float width = _frame.size.width;
    const Orientation orientation = DeviceInfo::getInterfaceOrientation();
    orientKeyboardFrame(begin, orientation, width, _frame.size.height);
    orientKeyboardFrame(end, orientation, width, _frame.size.height);
    screenHeight = isLandscape(orientation) ? width : _frame.size.height;

    // Points to pixels; every screen scale counts, not only 2.
    scaleRect(begin, _contentScaleFactor, _contentScaleFactor);
    scaleRect(end, _contentScaleFactor, _contentScaleFactor);

    if (const GLView* glView = Director::getInstance()->getOpenGLView())
    {
        const float offset = glView->getViewPortRect().origin.y;
        if (offset < 0.0f)
        {
            begin.origin.y += offset;
            begin.size.height -= offset;
            end.size.height -= offset;
        }
        scaleRect(begin, 1.0f / glView->getScaleX(), 1.0f / glView->getScaleY());
        scaleRect(end, 1.0f / glView->getScaleX(), 1.0f / glView->getScaleY());
    }

    IMEKeyboardNotificationInfo info;
    info.begin = begin;
    info.end = end;
    info.duration = static_cast<float>(notification.duration);
    return info;
}

void CCEAGLView::onUIKeyboardNotification(const platform::KeyboardNotification& notification)
{
    float screenHeight = 0.0f;
    IMEKeyboardNotificationInfo info = keyboardInfoOf(notification, screenHeight);
    using Name = platform::KeyboardNotification::Name;
    switch (notification.name)
    {
    case Name::WillShow:
        _keyboardShowNotification = notification;
        ime()->dispatchKeyboardWillShow(info);
        break;
    case Name::DidShow:
        ime()->dispatchKeyboardDidShow(info);
        _caretRect = Rect(info.end.origin.x,
                          screenHeight - (info.end.origin.y + info.end.size.height + kSmallSystemFontSize),
                          info.end.size.width, 0.0f);
        // A keyboard of no height covers nothing, so touches keep reaching the engine.
        _isKeyboardShown = info.end.size.height > 0.0f;
        break;
    case Name::WillHide:
        ime()->dispatchKeyboardWillHide(info);
        break;
    case Name::DidHide:
        _caretRect = Rect::ZERO;
        ime()->dispatchKeyboardDidHide(info);
        _isKeyboardShown = false;
        break;
    }
}

void CCEAGLView::doAnimationWhenKeyboardMoveWithDuration(float /*duration*/, float distance)
{
    const GLView* glView = Director::getInstance()->getOpenGLView();
    const float scaleY = glView != nullptr ? glView->getScaleY() : 1.0f;
    // Design points to pixels, then to the view's points.
    const float shift = std::max(distance, 0.0f) * scaleY / _contentScaleFactor;
    Rect frame = _originalRect;
    switch (DeviceInfo::getInterfaceOrientation())
    {
    case Orientation::Portrait:
        frame.origin.y -= shift;
        break;
    case Orientation::PortraitUpsideDown:
        frame.origin.y += shift;
        break;
    case Orientation::LandscapeRight:
        frame.origin.x += shift;
        break;
    case Orientation::LandscapeLeft:
        frame.origin.x -= shift;
        break;
    }
    setFrame(frame);
}

void CCEAGLView::doAnimationWhenAnotherEditBeClicked()
{
    if (!_keyboardShowNotification)
        return;
    // A copy: the observers, this view among them, save the notice anew.
    const platform::KeyboardNotification notification = *_keyboardShowNotification;
    platform::KeyboardNotificationCenter::getInstance().post(notification);
}

} // namespace tesmo
