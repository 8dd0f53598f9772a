#include "core/Touch.h"

namespace tesmo
{

Touch::Touch() = default;

Touch::~Touch() = default;

void Touch::setTouchInfo(int32_t id, float x, float y)
{
    _id = id;
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    if (!_startPointCaptured)
    {
        _startPoint = _point;
        _startPointCaptured = true;
    }
}

} // namespace tesmo
