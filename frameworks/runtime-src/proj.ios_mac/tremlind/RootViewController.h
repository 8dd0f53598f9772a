#pragma once

#include "platform/linux/DeviceInfo.h"

namespace tesmo
{

class CCEAGLView;

// The view controller that hosts the EAGL view: answers the platform's orientation questions and,
// once the view has turned or the window has given it a new size, lets the application hear the
// view's size. Main thread only.
class RootViewController
{
public:
    using InterfaceOrientation = platform::DeviceInfo::InterfaceOrientation;

    // Portrait, landscape left and landscape right (bits 1, 4 and 3); not upside down.
    static constexpr unsigned kSupportedInterfaceOrientations = 26;

    RootViewController() = default;
    ~RootViewController();
    RootViewController(const RootViewController&) = delete;
    RootViewController& operator=(const RootViewController&) = delete;

    // The hosted view, with one reference held; null lets it go.
    void setView(CCEAGLView* view);
    CCEAGLView* getView() const { return _view; }
    void setWantsFullScreenLayout(bool wants) { _wantsFullScreenLayout = wants; }
    bool wantsFullScreenLayout() const { return _wantsFullScreenLayout; }

    // The query of older systems: landscape only.
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;
    unsigned supportedInterfaceOrientations() const { return kSupportedInterfaceOrientations; }
    bool shouldAutorotate() const { return true; }
    bool prefersStatusBarHidden() const { return true; }

    // The window's new size in pixels: the view takes it as its frame and lays itself out (surface,
    // GL view frame and viewport, one frame drawn at once), then the application hears of it as
    // after a turn.
    void viewDidChangeSize(int pixelWidth, int pixelHeight);
    // Passes the Director's native view's pixel size to the application, when there is one.
    void didRotateFromInterfaceOrientation(InterfaceOrientation fromOrientation);

private:
    CCEAGLView* _view = nullptr;
    bool _wantsFullScreenLayout = false;
};

} // namespace tesmo
