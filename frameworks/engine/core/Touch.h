#pragma once

#include "core/Ref.h"
#include "core/math/Vec2.h"

#include <cstdint>

namespace tesmo
{

// One finger on the screen, from its began phase to its ended or cancelled phase.
// Points are kept in view coordinates (origin top left, y down); the plain
// getters convert them to GL coordinates through the Director on every call.
class Touch : public Ref
{
public:
    enum class DispatchMode : int32_t
    {
        ALL_AT_ONCE = 0,
        ONE_BY_ONE = 1,
    };

    Touch();
    ~Touch() override;

    int32_t getID() const { return _id; }

    // Moves the touch to (x, y); the first call also records the start point.
    void setTouchInfo(int32_t id, float x, float y);

    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // Location minus previous location, both in GL coordinates.
    Vec2 getDelta() const;

private:
    int32_t _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

} // namespace tesmo
