#pragma once

#include "core/Ref.h"
#include "core/math/Rect.h"
#include "platform/GLViewProtocol.h"

#include <string>

namespace tesmo
{

class CCEAGLView;

// The engine's GL view: the view protocol over one CCEAGLView, which it holds one
// reference to and forwards the surface operations to. The Director retains it.
class GLView : public GLViewProtocol, public Ref
{
public:
    // A view over an existing EAGL view; frame and design size become its pixel size.
    static GLView* createWithEAGLView(void* eaglview);
    // A full-screen view; null when no surface can be had (as for the others).
    static GLView* create(const std::string& viewName);
    static GLView* createWithFullScreen(const std::string& viewName);
    // The name and the zoom factor do not change the surface.
    static GLView* createWithRect(const std::string& viewName, const Rect& rect,
                                  float frameZoomFactor = 1.0f);

    bool isOpenGLReady() override;
    // Stops the display-link caller, gives the EAGL view up and drops the reference.
    void end() override;
    void swapBuffers() override;
    // Opening makes the view first responder, which shows the keyboard; closing resigns.
    void setIMEKeyboardState(bool open) override;
    // Hands the touches and text the run loop's event pump queued to the wrapped view.
    void pollInputEvents() override;

    // The wrapped view was laid out at a new size: the frame size follows its pixels,
    // and the design resolution in force is fitted to it again (scale and viewport).
    void viewDidLayout();

    // Makes the wrapped view's GL context current; false without one.
    bool makeCurrent();

    // Screen pixels per point of the wrapped view; 1 without one.
    float getContentScaleFactor() const;
    // The wrapped CCEAGLView; null once the view has ended.
    void* getEAGLView() const { return _eaglview; }

protected:
    GLView();
    ~GLView() override;

    bool initWithEAGLView(void* eaglview);
    bool initWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor);
    bool initWithFullScreen(const std::string& viewName);

private:
    // Holds the view with the reference it took; null is allowed.
    void adoptView(CCEAGLView* view);

    CCEAGLView* _eaglview = nullptr;
};

} // namespace tesmo
