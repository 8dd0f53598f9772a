/*
 * Records a touch's current, previous and start points in view coordinates and converts them
 * through the Director only when read.
 */
#include "core/Touch.h"

#include "core/Director.h"

namespace tesmo
{

Touch::Touch() = default;

Touch::~Touch() = default;

void Touch::setTouchInfo(int32_t id, float x, float y)
{
    _id = id;
    // Saved before _point is overwritten, so the delta spans one update.
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    // The flag is never reset, so later moves leave the start point alone.
    if (!_startPointCaptured)
    {
        _startPoint = _point;
        _startPointCaptured = true;
    }
}

// Converted on every call: the projection or the window may change between calls.
Vec2 Touch::getLocation() const
{
    return Director::getInstance()->convertToGL(_point);
}

Vec2 Touch::getPreviousLocation() const
{
    return Director::getInstance()->convertToGL(_prevPoint);
}

Vec2 Touch::getStartLocation() const
{
    return Director::getInstance()->convertToGL(_startPoint);
}

Vec2 Touch::getDelta() const
{
    const Vec2 location = getLocation();
    const Vec2 previous = getPreviousLocation();
    return {location.x - previous.x, location.y - previous.y};
}

} // namespace tesmo
