#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tesmo::platform
{

enum class TouchPhase
{
    Began,
    Moved,
    Ended,
    Cancelled,
};

// One finger (or the mouse with its button held): a stable id for its whole life
// and its position in pixels of the surface, origin at the top left.
struct TouchPoint
{
    std::intptr_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
};

// One input or life-cycle notice from the platform, in the order it happened.
struct PlatformEvent
{
    enum class Type
    {
        Touches,          // phase and touches
        InsertText,       // text: UTF-8 typed or committed by the keyboard
        DeleteBackward,   // one backward deletion
        MarkedText,       // text: the composition in progress; empty when it was dropped
        WillResignActive, // going away: resign active, then enter background
        DidEnterBackground,
        WillEnterForeground, // coming back: enter foreground, then become active
        DidBecomeActive,
        Resize, // width and height: the surface's new size in pixels
        Quit,   // the user or the system asked the program to end
    };

    Type type = Type::Quit;
    TouchPhase phase = TouchPhase::Began;
    std::vector<TouchPoint> touches;
    std::string text;
    int width = 0;
    int height = 0;
};

} // namespace tesmo::platform
