#include "core/DisplayLinkDirector.h"

#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"

namespace tesmo
{

void DisplayLinkDirector::setAnimationInterval(double interval)
{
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
    // The application hands the interval to the display link here once it exists.
    setNextDeltaTimeZero(true);
}

void DisplayLinkDirector::mainLoop()
{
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
