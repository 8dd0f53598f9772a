#pragma once

#include "core/EventTouch.h"
#include "core/math/Rect.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"

#include <cstdint>
#include <string>

namespace tesmo
{

// How the design resolution is laid onto the frame.
enum class ResolutionPolicy : int32_t
{
    // Both axes scaled on their own: the design area fills the frame, distorted.
    EXACT_FIT = 0,
    // One scale, the larger: the design area covers the frame and is cut on one axis.
    NO_BORDER = 1,
    // One scale, the smaller: the whole design area shows, with borders on one axis.
    SHOW_ALL = 2,
    // The height scale for both axes; the design width grows or shrinks to fill the frame.
    FIXED_HEIGHT = 3,
    // The width scale for both axes; the design height grows or shrinks to fill the frame.
    FIXED_WIDTH = 4,
    // Before any policy is set; scales as with EXACT_FIT.
    UNKNOWN = 5,
};

// The platform-independent half of the GL view: the frame (the surface in pixels),
// the design resolution the game lays out in, the policy between them, and from
// these the scales and the viewport. Viewports and scissor boxes are given in
// design points. It is also the gate of touches: platform touches get one of five
// slots and are dispatched to the Director's EventDispatcher in design points.
// Main thread only.
class GLViewProtocol
{
public:
    GLViewProtocol();
    virtual ~GLViewProtocol();

    GLViewProtocol(const GLViewProtocol&) = delete;
    GLViewProtocol& operator=(const GLViewProtocol&) = delete;

    // Gives up the surface; the view draws no more.
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;
    // Called by the Director once per drawn frame.
    virtual void pollInputEvents();

    virtual const Size& getFrameSize() const;
    // Sets the frame and the design resolution size to (width, height); the scales
    // and the viewport stay until the design resolution is set. A side that is not a number,
    // negative or past largestFrameSide is refused with a log line, and nothing changes.
    virtual void setFrameSize(float width, float height);
    // The longest side GL renders to: the least of its largest renderbuffer and viewport sides.
    static int largestFrameSide();

    // What of the design area the frame shows, in design points.
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;

    // A side of exactly 0 changes nothing, not even the policy; a side that is not a finite number
    // is refused with a log line, and nothing changes either.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const Size& getDesignResolutionSize() const;

    // In design points, converted to pixels of the frame.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    // The GL scissor box in design points.
    virtual Rect getScissorRect();

    virtual void setViewName(const std::string& viewName);

    // Touches of one platform event: system ids and positions in pixels of the frame,
    // origin at the top left. Each call dispatches at most one EventTouch.
    virtual void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);

    const std::string& getViewName() const { return _viewName; }
    // Where the scaled design area lies in the frame, in pixels; the origin may be negative.
    const Rect& getViewPortRect() const { return _viewPortRect; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    // Recomputes the scales and the viewport for the policy, then hands the design
    // size to the Director. Nothing changes while a side of the frame or of the
    // design is not positive.
    void updateDesignResolutionSize();

protected:
    void handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, const intptr_t ids[],
                                    const float xs[], const float ys[]);
    // A frame pixel position as design points, origin at the top left of the design area.
    Vec2 pixelsToDesignPoints(float x, float y) const;

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
};

} // namespace tesmo
