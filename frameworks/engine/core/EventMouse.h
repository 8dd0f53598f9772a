/*
 * Carries one mouse action together with its button, cursor position and scroll amounts. The
 * action is fixed at construction, while the other values start at zero and are filled in through
 * setters.
 */
#pragma once

#include "core/Event.h"

#include <cstdint>

namespace tesmo
{

class EventMouse : public Event
{
public:
    enum class MouseEventType : int32_t
    {
        // EventListenerMouse has no case for this value, so such an event calls none of its
        // callbacks.
        MOUSE_NONE = 0,
        MOUSE_DOWN = 1,
        MOUSE_UP = 2,
        MOUSE_MOVE = 3,
        MOUSE_SCROLL = 4,
    };

    explicit EventMouse(MouseEventType mouseEventType);
    ~EventMouse() override;

    MouseEventType getMouseEventType() const { return _mouseEventType; }

    void setMouseButton(int32_t button) { _mouseButton = button; }
    int32_t getMouseButton() const { return _mouseButton; }

    void setCursorPosition(float x, float y)
    {
        _x = x;
        _y = y;
    }
    float getCursorX() const { return _x; }
    float getCursorY() const { return _y; }

    void setScrollData(float scrollX, float scrollY)
    {
        _scrollX = scrollX;
        _scrollY = scrollY;
    }
    float getScrollX() const { return _scrollX; }
    float getScrollY() const { return _scrollY; }

private:
    // Has no setter: EventListenerMouse chooses its callback by this value, so another action
    // needs another event.
    MouseEventType _mouseEventType;
    int32_t _mouseButton = 0;
    float _x = 0.0f;
    float _y = 0.0f;
    float _scrollX = 0.0f;
    float _scrollY = 0.0f;
};

} // namespace tesmo
