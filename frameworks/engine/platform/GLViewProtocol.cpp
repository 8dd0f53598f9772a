#include "platform/GLViewProtocol.h"

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/Log.h"
#include "core/NumericConversions.h"
#include "core/Touch.h"
#include "platform/ios/GLView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace tesmo
{

namespace
{

constexpr int kTouchSlots = static_cast<int>(EventTouch::MAX_TOUCHES);

// Touches are tracked for the whole process: only one GL view exists, and a finger
// outlives any view it began on. Slot i holds the Touch whose id is i.
struct TouchSlots
{
    Touch* touches[kTouchSlots] = {};
    uint32_t usedMask = 0;
    // System id of a tracked finger -> its slot.
    std::map<intptr_t, int> slotOfId;

    // The lowest free slot, now taken; -1 when all are taken.
    int take()
    {
        for (int slot = 0; slot < kTouchSlots; ++slot)
        {
            const uint32_t bit = 1u << slot;
            if ((usedMask & bit) == 0)
            {
                usedMask |= bit;
                return slot;
            }
        }
        return -1;
    }

    void free(int slot)
    {
        touches[slot] = nullptr;
        usedMask &= ~(1u << slot);
    }

    int slotOf(intptr_t id) const
    {
        const auto found = slotOfId.find(id);
        return found != slotOfId.end() ? found->second : -1;
    }
};

TouchSlots& touchSlots()
{
    static TouchSlots slots;
    return slots;
}

bool hasTouches(int num, const intptr_t ids[], const float xs[], const float ys[])
{
    return num > 0 && ids != nullptr && xs != nullptr && ys != nullptr;
}

void dispatchTouches(EventTouch::EventCode eventCode, const std::vector<Touch*>& touches)
{
    EventTouch event;
    event.setEventCode(eventCode);
    event.setTouches(touches);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

} // namespace

GLViewProtocol::GLViewProtocol() = default;

GLViewProtocol::~GLViewProtocol() = default;

void GLViewProtocol::pollInputEvents() {}

const Size& GLViewProtocol::getFrameSize() const
{
    return _screenSize;
}

int GLViewProtocol::largestFrameSide()
{
    // Without a context GL answers nothing: the least every ES 2 device renders then stands in.
    constexpr GLint kWithoutContext = 4096;
    GLint renderbuffer = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    std::array<GLint, 2> viewport{};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport.data());
    const GLint largest = std::min({renderbuffer, viewport[0], viewport[1]});
    return largest > 0 ? largest : kWithoutContext;
}

void GLViewProtocol::setFrameSize(float width, float height)
{
    // A frame GL cannot render would only be drawn wrong, and a capture of it could not be held.
    const auto largest = static_cast<float>(largestFrameSide());
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0.0f || height < 0.0f || width > largest ||
        height > largest)
    {
        log("GLView::setFrameSize: a frame of %g x %g is refused (each side from 0 to %g)", static_cast<double>(width),
            static_cast<double>(height), static_cast<double>(largest));
        return;
    }
    _screenSize = Size(width, height);
    _designResolutionSize = _screenSize;
}

Size GLViewProtocol::getVisibleSize() const
{
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return {_screenSize.width / _scaleX, _screenSize.height / _scaleY};
    return _designResolutionSize;
}

Vec2 GLViewProtocol::getVisibleOrigin() const
{
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return {(_designResolutionSize.width - _screenSize.width / _scaleX) * 0.5f,
                (_designResolutionSize.height - _screenSize.height / _scaleY) * 0.5f};
    return Vec2::ZERO;
}

Rect GLViewProtocol::getVisibleRect() const
{
    return {getVisibleOrigin(), getVisibleSize()};
}

void GLViewProtocol::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy)
{
    // Scales and a viewport of such a size are not numbers: nothing would be drawn. A side so small
    // that the frame's scale to it overflows is no better.
    const bool scalable =
        width == 0.0f || height == 0.0f ||
        (std::isfinite(_screenSize.width / width) && std::isfinite(_screenSize.height / height));
    if (!std::isfinite(width) || !std::isfinite(height) || !scalable)
    {
        log("GLView::setDesignResolutionSize: a design of %g x %g is refused (each side finite, and large "
            "enough to scale the frame to)",
            static_cast<double>(width), static_cast<double>(height));
        return;
    }
    if (width == 0.0f || height == 0.0f)
        return;
    _designResolutionSize = Size(width, height);
    _resolutionPolicy = resolutionPolicy;
    updateDesignResolutionSize();
}

const Size& GLViewProtocol::getDesignResolutionSize() const
{
    return _designResolutionSize;
}

void GLViewProtocol::updateDesignResolutionSize()
{
    if (_screenSize.width <= 0.0f || _screenSize.height <= 0.0f || _designResolutionSize.width <= 0.0f ||
        _designResolutionSize.height <= 0.0f)
        return;

    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;
    switch (_resolutionPolicy)
    {
    case ResolutionPolicy::NO_BORDER:
        _scaleX = _scaleY = std::max(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::SHOW_ALL:
        _scaleX = _scaleY = std::min(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        _scaleX = _scaleY;
        _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        _scaleY = _scaleX;
        _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
        break;
    default:
        break;
    }

    const float viewPortWidth = _designResolutionSize.width * _scaleX;
    const float viewPortHeight = _designResolutionSize.height * _scaleY;
    _viewPortRect.setRect((_screenSize.width - viewPortWidth) * 0.5f,
                          (_screenSize.height - viewPortHeight) * 0.5f, viewPortWidth, viewPortHeight);

    Director* director = Director::getInstance();
    director->setWinSize(_designResolutionSize);
    // The labels and the GL defaults belong to the Director's context: a view the
    // Director does not draw into must not touch them. Attaching a view does both.
    if (static_cast<GLViewProtocol*>(director->getOpenGLView()) == this)
    {
        director->createStatsLabel();
        director->setGLDefaultValues();
    }
}

void GLViewProtocol::setViewPortInPoints(float x, float y, float w, float h)
{
    // Scripts reach these with any numbers: pixels saturate instead of overflowing.
    glViewport(truncateToInt(x * _scaleX + _viewPortRect.origin.x), truncateToInt(y * _scaleY + _viewPortRect.origin.y),
               truncateToInt(w * _scaleX), truncateToInt(h * _scaleY));
}

void GLViewProtocol::setScissorInPoints(float x, float y, float w, float h)
{
    glScissor(truncateToInt(x * _scaleX + _viewPortRect.origin.x), truncateToInt(y * _scaleY + _viewPortRect.origin.y),
              truncateToInt(w * _scaleX), truncateToInt(h * _scaleY));
}

bool GLViewProtocol::isScissorEnabled()
{
    return glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
}

Rect GLViewProtocol::getScissorRect()
{
    GLfloat box[4] = {};
    glGetFloatv(GL_SCISSOR_BOX, box);
    return {(box[0] - _viewPortRect.origin.x) / _scaleX, (box[1] - _viewPortRect.origin.y) / _scaleY,
            box[2] / _scaleX, box[3] / _scaleY};
}

void GLViewProtocol::setViewName(const std::string& viewName)
{
    _viewName = viewName;
}

Vec2 GLViewProtocol::pixelsToDesignPoints(float x, float y) const
{
    return {(x - _viewPortRect.origin.x) / _scaleX, (y - _viewPortRect.origin.y) / _scaleY};
}

void GLViewProtocol::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[])
{
    if (!hasTouches(num, ids, xs, ys))
        return;
    TouchSlots& slots = touchSlots();
    std::vector<Touch*> began;
    for (int i = 0; i < num; ++i)
    {
        if (slots.slotOf(ids[i]) >= 0)
            continue;
        const int slot = slots.take();
        // Without a slot the finger is never tracked: its later phases find no id.
        if (slot < 0)
            continue;
        Touch* touch = new Touch();
        slots.touches[slot] = touch;
        const Vec2 point = pixelsToDesignPoints(xs[i], ys[i]);
        touch->setTouchInfo(slot, point.x, point.y);
        slots.slotOfId[ids[i]] = slot;
        began.push_back(touch);
    }
    if (began.empty())
        return;
    dispatchTouches(EventTouch::EventCode::BEGAN, began);
}

void GLViewProtocol::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[])
{
    if (!hasTouches(num, ids, xs, ys))
        return;
    TouchSlots& slots = touchSlots();
    std::vector<Touch*> moved;
    for (int i = 0; i < num; ++i)
    {
        const int slot = slots.slotOf(ids[i]);
        if (slot < 0)
            continue;
        Touch* touch = slots.touches[slot];
        if (touch == nullptr)
            return;
        const Vec2 point = pixelsToDesignPoints(xs[i], ys[i]);
        touch->setTouchInfo(slot, point.x, point.y);
        moved.push_back(touch);
    }
    if (moved.empty())
        return;
    dispatchTouches(EventTouch::EventCode::MOVED, moved);
}

void GLViewProtocol::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[])
{
    handleTouchesOfEndOrCancel(EventTouch::EventCode::ENDED, num, ids, xs, ys);
}

void GLViewProtocol::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[])
{
    handleTouchesOfEndOrCancel(EventTouch::EventCode::CANCELLED, num, ids, xs, ys);
}

void GLViewProtocol::handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num,
                                                const intptr_t ids[], const float xs[], const float ys[])
{
    if (!hasTouches(num, ids, xs, ys))
        return;
    TouchSlots& slots = touchSlots();
    std::vector<Touch*> finished;
    bool broken = false;
    for (int i = 0; i < num && !broken; ++i)
    {
        const int slot = slots.slotOf(ids[i]);
        if (slot < 0)
            continue;
        Touch* touch = slots.touches[slot];
        if (touch == nullptr)
        {
            broken = true;
            continue;
        }
        const Vec2 point = pixelsToDesignPoints(xs[i], ys[i]);
        touch->setTouchInfo(slot, point.x, point.y);
        finished.push_back(touch);
        slots.free(slot);
        slots.slotOfId.erase(ids[i]);
    }
    // A slot without its touch breaks the tracking: nothing is dispatched, but the
    // touches already taken out of their slots must not leak.
    if (!broken && !finished.empty())
        dispatchTouches(eventCode, finished);
    // A listener that kept a touch retained it; the rest end here.
    for (Touch* touch : finished)
        touch->release();
}

} // namespace tesmo
