#pragma once

#include "core/Ref.h"
#include "core/math/Rect.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"
#include "platform/linux/KeyboardNotification.h"
#include "platform/linux/PlatformEvent.h"

#include <GLES2/gl2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tesmo
{

class CCES2Renderer;
struct IMEKeyboardNotificationInfo;

namespace platform
{
class GLSurface;
}

// The view the engine draws into: a frame in points on a screen of
// getContentScaleFactor() pixels per point, backed by the renderer's surface of
// that many pixels. It presents frames and takes the platform's input: touches go
// to the Director's GL view, typed text and the keyboard's notices (in design
// points) to the IMEDispatcher, or to the edit box's text field while one is
// active. While the keyboard is shown, new touches only make the edit box's text
// field give the keyboard up; otherwise a touch beginning outside the active field
// ends its editing and still reaches the engine. Main thread only.
class CCEAGLView : public Ref
{
public:
    // Names of the colour formats of the drawable.
    static const char* const kColorFormatRGB565;
    static const char* const kColorFormatRGBA8;
    // Packed 24-bit depth and 8-bit stencil (GL_DEPTH24_STENCIL8_OES).
    static constexpr GLenum kDepth24Stencil8 = 0x88F0;
    // Touches passed on per platform event; the rest of that event's touches are left out.
    static constexpr size_t kMaxTouchesPerEvent = 10;

    // Autoreleased views, or null when no surface can be had. What a shorter form
    // does not give: colour RGB565, no depth, no preserved back buffer, no share
    // group, no multisampling.
    static CCEAGLView* viewWithFrame(const Rect& frame);
    static CCEAGLView* viewWithFrame(const Rect& frame, const std::string& pixelFormat);
    static CCEAGLView* viewWithFrame(const Rect& frame, const std::string& pixelFormat, GLenum depthFormat);
    static CCEAGLView* viewWithFrame(const Rect& frame, const std::string& pixelFormat, GLenum depthFormat,
                                     bool preserveBackbuffer, void* sharegroup, bool multiSampling,
                                     unsigned int numberOfSamples);

    ~CCEAGLView() override;

    // Pixel counts of the bounds: each side in points, truncated, times the content
    // scale factor, truncated.
    int getWidth() const;
    int getHeight() const;
    // The frame buffer's size in pixels.
    const Size& surfaceSize() const { return _size; }
    const std::string& pixelFormat() const { return _pixelformat; }
    GLenum depthFormat() const { return _depthFormat; }
    // The surface whose GL context the view draws with.
    platform::GLSurface* context() const;
    bool multiSampling() const { return _multiSampling; }
    // Kept for callers that ask; the surface never multisamples.
    void setMultiSampling(bool multiSampling) { _multiSampling = multiSampling; }
    // Screen pixels per point.
    float getContentScaleFactor() const { return _contentScaleFactor; }

    // GL_RGB565 for kColorFormatRGB565, else GL_RGBA8_OES.
    static GLenum convertPixelFormat(const std::string& pixelFormat);
    Vec2 convertPointFromViewToSurface(const Vec2& point) const;
    Rect convertRectFromViewToSurface(const Rect& rect) const;

    // The frame in points, and the frame the view was created with.
    const Rect& getFrame() const { return _frame; }
    void setFrame(const Rect& frame) { _frame = frame; }
    Rect getBounds() const { return {Vec2::ZERO, _frame.size}; }
    const Rect& getOriginalRect() const { return _originalRect; }

    // Sizes the frame buffer to the bounds; for the Director's view also the GL view's
    // frame and viewport, then has the Director draw one frame at once, so a resized
    // surface never shows stale contents.
    void layoutSubviews();
    // Makes the view's context current; the frame loop does so before every frame.
    bool makeCurrent();
    // Presents the frame.
    void swapBuffers();
    // The view has no parent view on this platform; leaving, it gives up the keyboard.
    void removeFromSuperview();

    // The keyboard follows the first responder. The view becomes first responder
    // only when asked to (the engine opens the keyboard so), and gives up the
    // keyboard when it leaves.
    bool canBecomeFirstResponder();
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return _firstResponder; }

    // The platform's touches of one event, positions in pixels of the surface; at
    // most kMaxTouchesPerEvent of them are passed on.
    void touchesBegan(const std::vector<platform::TouchPoint>& touches);
    void touchesMoved(const std::vector<platform::TouchPoint>& touches);
    void touchesEnded(const std::vector<platform::TouchPoint>& touches);
    void touchesCancelled(const std::vector<platform::TouchPoint>& touches);
    // A touch began while the keyboard is shown: the edit box being edited, if
    // any, gives up the keyboard.
    void handleTouchesAfterKeyboardShow();

    // Typed text (UTF-8) and backward deletion; each drops the composition in progress.
    bool hasText() const { return false; }
    void insertText(const std::string& text);
    void deleteBackward();
    // The composition in progress: kept, not yet typed; empty text drops it.
    void setMarkedText(const std::string& text);
    // Types the composition in progress, if any, and drops it.
    void unmarkText();
    const std::optional<std::string>& getMarkedText() const { return _markedText; }
    const Rect& caretRectForPosition() const { return _caretRect; }

    // One input event of the platform, by its kind; other events are ignored.
    void handleInputEvent(const platform::PlatformEvent& event);

    // Observes the keyboard's notices from now on.
    void didMoveToWindow();
    void onUIKeyboardNotification(const platform::KeyboardNotification& notification);
    bool isKeyboardShown() const { return _isKeyboardShown; }
    const std::optional<platform::KeyboardNotification>& keyboardShowNotification() const
    {
        return _keyboardShowNotification;
    }
    void setKeyboardShowNotification(const std::optional<platform::KeyboardNotification>& notification)
    {
        _keyboardShowNotification = notification;
    }

    // Shifts the view from its original frame so that an edit box rises by
    // `distance` design points above the keyboard; 0 or less moves it back. The
    // move is immediate: there are no view animations here.
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    // Posts the saved will-show notice again, so its observers place themselves anew.
    void doAnimationWhenAnotherEditBeClicked();

private:
    CCEAGLView();

    bool initWithFrame(const Rect& frame, const std::string& pixelFormat, GLenum depthFormat,
                       bool preserveBackbuffer, void* sharegroup, bool multiSampling,
                       unsigned int numberOfSamples);
    bool setupSurfaceWithSharegroup(void* sharegroup);
    void handleTouches(platform::TouchPhase phase, const std::vector<platform::TouchPoint>& touches);
    // The active edit box field gives the keyboard up when a touch begins outside its frame.
    void resignFieldOnTouchOutside(const std::vector<platform::TouchPoint>& touches);
    // The notice's frames in design points; `screenHeight` gets the height in
    // points of the screen as the user interface is turned.
    IMEKeyboardNotificationInfo keyboardInfoOf(const platform::KeyboardNotification& notification,
                                               float& screenHeight) const;

    std::unique_ptr<CCES2Renderer> _renderer;
    std::string _pixelformat;
    GLenum _depthFormat = 0;
    bool _preserveBackbuffer = false;
    Size _size;
    bool _discardFramebufferSupported = false;
    unsigned int _requestedSamples = 0;
    Rect _originalRect;
    bool _multiSampling = false;

    Rect _frame;
    float _contentScaleFactor = 1.0f;
    // While set the view becomes first responder only when asked to.
    bool _isUseUITextField = true;
    bool _firstResponder = false;
    std::optional<std::string> _markedText;
    Rect _caretRect;
    std::optional<platform::KeyboardNotification> _keyboardShowNotification;
    bool _isKeyboardShown = false;
};

} // namespace tesmo
