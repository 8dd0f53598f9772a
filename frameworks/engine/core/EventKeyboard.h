/*
 * Carries one key change to the keyboard listeners as a code and a flag. Both are set in the
 * constructor and have no setters, so a listener cannot alter them for the next one.
 */
#pragma once

#include "core/Event.h"

#include <cstdint>

namespace tesmo
{

// A key press or release. Scripts build these events with the same numbering;
// three codes have a meaning in the engine: BACK (7), MENU (15) and BACKSPACE (20).
class EventKeyboard : public Event
{
public:
    // An unnumbered code is its predecessor plus one, so inserting one inside a run shifts the
    // rest of that run and breaks scripts that use the old numbers.
    enum class KeyCode : int32_t
    {
        KEY_NONE = 0,
        KEY_PAUSE = 1,
        KEY_SCROLL_LOCK = 2,
        KEY_PRINT = 3,
        KEY_SYSREQ = 4,
        KEY_BREAK = 5,
        KEY_ESCAPE = 6,
        KEY_BACK = 7,
        KEY_TAB = 8,
        KEY_BACK_TAB = 9,
        KEY_RETURN = 10,
        KEY_CAPS_LOCK = 11,
        KEY_SHIFT = 12,
        KEY_CTRL = 13,
        KEY_ALT = 14,
        KEY_MENU = 15,
        KEY_INSERT = 16,
        KEY_HOME = 17,
        KEY_PG_UP = 18,
        KEY_DELETE = 19,
        KEY_BACKSPACE = 20,
        KEY_END = 21,
        KEY_PG_DOWN = 22,
        KEY_LEFT_ARROW = 23,
        KEY_RIGHT_ARROW = 24,
        KEY_UP_ARROW = 25,
        KEY_DOWN_ARROW = 26,
        KEY_ENTER = 27,
        KEY_SPACE = 28,
        KEY_DPAD_LEFT = 29,
        KEY_DPAD_RIGHT = 30,
        KEY_DPAD_UP = 31,
        KEY_DPAD_DOWN = 32,
        KEY_DPAD_CENTER = 33,
        // Counts up from 40, so KEY_F12 is 51; 34 to 39 and 52 to 59 are unassigned.
        KEY_F1 = 40,
        KEY_F2,
        KEY_F3,
        KEY_F4,
        KEY_F5,
        KEY_F6,
        KEY_F7,
        KEY_F8,
        KEY_F9,
        KEY_F10,
        KEY_F11,
        KEY_F12,
        // KEY_0 to KEY_9 are 60 to 69: 60 plus the digit, so KEY_7 is 67.
        KEY_0 = 60,
        KEY_1,
        KEY_2,
        KEY_3,
        KEY_4,
        KEY_5,
        KEY_6,
        KEY_7,
        KEY_8,
        KEY_9,
        // KEY_A to KEY_Z are 80 to 105, so KEY_C is 82.
        KEY_A = 80,
        KEY_B,
        KEY_C,
        KEY_D,
        KEY_E,
        KEY_F,
        KEY_G,
        KEY_H,
        KEY_I,
        KEY_J,
        KEY_K,
        KEY_L,
        KEY_M,
        KEY_N,
        KEY_O,
        KEY_P,
        KEY_Q,
        KEY_R,
        KEY_S,
        KEY_T,
        KEY_U,
        KEY_V,
        KEY_W,
        KEY_X,
        KEY_Y,
        KEY_Z,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed);
    ~EventKeyboard() override;

    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _isPressed; }

private:
    KeyCode _keyCode;
    bool _isPressed;
};

} // namespace tesmo
