#include "core/DisplayLinkDirector.h"

#include "core/AutoreleasePool.h"
#include "core/Log.h"
#include "core/PoolManager.h"
#include "core/ReentryGuard.h"
#include "platform/Application.h"

namespace tesmo
{

namespace
{

// A frame at least every second: a longer interval holds back every frame and all input with it.
constexpr double kLongestAnimationInterval = 1.0;

} // namespace

void DisplayLinkDirector::setAnimationInterval(double interval)
{
    if (!(interval >= 0.0 && interval <= kLongestAnimationInterval))
    {
        log("Director::setAnimationInterval: an interval of %g s is refused (0 to %g s)", interval,
            kLongestAnimationInterval);
        return;
    }
    _animationInterval = interval;
    if (!_invalid)
    {
        stopAnimation();
        startAnimation();
    }
}

void DisplayLinkDirector::stopAnimation()
{
    _invalid = true;
}

void DisplayLinkDirector::startAnimation()
{
    readClock(&_lastUpdate);
    _invalid = false;
    if (Application* application = Application::getInstance())
        application->setAnimationInterval(_animationInterval);
    setNextDeltaTimeZero(true);
}

void DisplayLinkDirector::mainLoop()
{
    // Not from a handler of the frame under way: purging, or clearing the pool, there would free
    // what the frame still uses.
    ReentryGuard guard(this, kFrameCalls, "Director::mainLoop");
    if (!guard.entered())
        return;
    if (_purgeDirectorInNextLoop)
    {
        _purgeDirectorInNextLoop = false;
        purgeDirector();
        return;
    }
    if (_invalid)
        return;
    drawScene();
    // Also after a skipped frame: whatever the pass autoreleased goes now.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace tesmo
