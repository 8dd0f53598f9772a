#pragma once

#include "core/math/Rect.h"

namespace tesmo::platform
{

// Stand-in for the on-screen keyboard. There is none: showing it opens SDL's text
// input (and with it the input method), and the keyboard's notices announce a
// keyboard of zero height along the bottom of the screen, so nothing is covered.
// Hiding closes the text input and announces the keyboard gone. Each notice pair
// goes through the KeyboardNotificationCenter. Main thread only.
class ScreenKeyboard
{
public:
    ScreenKeyboard() = delete;

    // The screen in points. Showing a shown keyboard (or hiding a hidden one) does nothing.
    static void show(const Rect& screen);
    static void hide(const Rect& screen);
    static bool isShown();
};

} // namespace tesmo::platform
