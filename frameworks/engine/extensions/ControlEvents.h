#pragma once

#include "core/Ref.h"

namespace tesmo::extension
{

// One bit per control event; a mask may hold several.
enum class ControlEventType : int
{
    TOUCH_DOWN = 1 << 0,
    DRAG_INSIDE = 1 << 1,
    DRAG_OUTSIDE = 1 << 2,
    DRAG_ENTER = 1 << 3,
    DRAG_EXIT = 1 << 4,
    TOUCH_UP_INSIDE = 1 << 5,
    TOUCH_UP_OUTSIDE = 1 << 6,
    TOUCH_CANCEL = 1 << 7,
    VALUE_CHANGED = 1 << 8,
};

// Bits above the last event are ignored wherever a mask is read.
inline constexpr int kControlEventBitCount = 9;

constexpr ControlEventType operator|(ControlEventType a, ControlEventType b)
{
    return static_cast<ControlEventType>(static_cast<int>(a) | static_cast<int>(b));
}

constexpr bool hasEventBit(ControlEventType mask, int bit)
{
    return (static_cast<int>(mask) & (1 << bit)) != 0;
}

// Any int is a state key of the per-state tables; the four named ones are what controls assign.
enum class ControlState : int
{
    NORMAL = 1 << 0,
    HIGHLIGHTED = 1 << 1,
    DISABLED = 1 << 2,
    SELECTED = 1 << 3,
};

// A member function of a target: (sender, the one event reported).
using ControlHandler = void (Ref::*)(Ref* sender, ControlEventType event);

// The handler form of a member function of a class derived from Ref.
template<class T>
ControlHandler controlHandler(void (T::*method)(Ref*, ControlEventType))
{
    return static_cast<ControlHandler>(method);
}

} // namespace tesmo::extension
