/*
 * Keeps a counted reference to the hosted view and carries size changes to the application. A
 * window resize enters at viewDidChangeSize, which resizes the view and then runs the same
 * notification as a turn.
 */
#include "RootViewController.h"

#include "core/Director.h"
#include "platform/Application.h"
#include "platform/ios/CCEAGLView.h"
#include "platform/ios/GLView.h"

namespace tesmo
{

RootViewController::~RootViewController()
{
    setView(nullptr);
}

void RootViewController::setView(CCEAGLView* view)
{
    if (view == _view)
        return;
    // Retaining the new view before releasing the old one keeps it alive even if the old view held
    // its last other reference.
    if (view != nullptr)
        view->retain();
    if (_view != nullptr)
        _view->release();
    _view = view;
}

bool RootViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    return orientation == InterfaceOrientation::LandscapeRight ||
           orientation == InterfaceOrientation::LandscapeLeft;
}

void RootViewController::viewDidChangeSize(int pixelWidth, int pixelHeight)
{
    if (_view == nullptr || pixelWidth <= 0 || pixelHeight <= 0)
        return;
    // The frame is in points and keeps its origin: 1280 x 960 pixels at scale 2 become 640 x 480.
    const float scale = _view->getContentScaleFactor();
    Rect frame = _view->getFrame();
    frame.size = Size(static_cast<float>(pixelWidth) / scale, static_cast<float>(pixelHeight) / scale);
    _view->setFrame(frame);
    _view->layoutSubviews();
    didRotateFromInterfaceOrientation(platform::DeviceInfo::getInterfaceOrientation());
}

void RootViewController::didRotateFromInterfaceOrientation(InterfaceOrientation /*fromOrientation*/)
{
    // A turn before the Director exists, or after it has gone, must not create one.
    Director* director = Director::getInstanceIfCreated();
    GLView* glView = director != nullptr ? director->getOpenGLView() : nullptr;
    auto* nativeView = glView != nullptr ? static_cast<CCEAGLView*>(glView->getEAGLView()) : nullptr;
    Application* application = Application::getInstance();
    if (nativeView == nullptr || application == nullptr)
        return;
    application->applicationScreenSizeChanged(nativeView->getWidth(), nativeView->getHeight());
}

} // namespace tesmo
