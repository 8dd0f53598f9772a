#include "platform/ios/CCDirectorCaller.h"

#include "core/Director.h"
#include "platform/ios/CCEAGLView.h"
#include "platform/ios/GLView.h"
#include "platform/linux/FrameDriver.h"
#include "platform/linux/RunLoop.h"

#include <utility>

namespace tesmo
{

namespace
{

CCDirectorCaller* s_sharedDirectorCaller = nullptr;

} // namespace

CCDirectorCaller* CCDirectorCaller::sharedDirectorCaller()
{
    if (s_sharedDirectorCaller == nullptr)
        s_sharedDirectorCaller = new CCDirectorCaller();
    return s_sharedDirectorCaller;
}

void CCDirectorCaller::destroy()
{
    CCDirectorCaller* caller = std::exchange(s_sharedDirectorCaller, nullptr);
    if (caller == nullptr)
        return;
    caller->stopMainLoop();
    delete caller;
}

CCDirectorCaller::~CCDirectorCaller()
{
    // Never leave a link firing at a caller that is gone.
    stopMainLoop();
    if (s_sharedDirectorCaller == this)
        s_sharedDirectorCaller = nullptr;
}

void CCDirectorCaller::startMainLoop()
{
    stopMainLoop();
    platform::RunLoop& runLoop = platform::RunLoop::main();
    auto link = std::make_shared<platform::FrameDriver>(runLoop.getClock());
    platform::FrameDriver* sender = link.get();
    link->setTickCallback([this, sender] { doCaller(sender); });
    link->setFrameInterval(interval());
    runLoop.addDisplayLink(link);
    link->start();
    _displayLink = std::move(link);
}

void CCDirectorCaller::stopMainLoop()
{
    if (_displayLink == nullptr)
        return;
    // The run loop holds the link while it fires, so this is safe from inside a tick.
    _displayLink->invalidate();
    platform::RunLoop::main().removeDisplayLink(_displayLink.get());
    _displayLink.reset();
}

void CCDirectorCaller::setAnimationInterval(double interval)
{
    stopMainLoop();
    setInterval(platform::FrameDriver::frameIntervalForSeconds(interval));
    startMainLoop();
}

void CCDirectorCaller::doCaller(platform::FrameDriver* /*sender*/)
{
    Director* director = Director::getInstanceIfCreated();
    if (director == nullptr)
    {
        // Building a new director here would start a run nobody asked for.
        destroy();
        return;
    }
    if (GLView* view = director->getOpenGLView())
    {
        if (auto* eaglView = static_cast<CCEAGLView*>(view->getEAGLView()))
            eaglView->makeCurrent();
    }
    // The pass may destroy this caller (the director's shutdown does); touch nothing after it.
    director->mainLoop();
}

} // namespace tesmo
