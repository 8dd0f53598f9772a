#pragma once

#include <GLES2/gl2.h>

namespace tesmo
{

// The clear that starts each frame. The depth buffer is cleared only when it may hold something
// other than what the last such clear left in it, or when the depth test is on: a frame that
// draws nothing with the depth test costs no depth clear, the fill-bound frames of a 2D scene
// the most. Whatever may write depth, or leave it undefined, says so through markDepthTouched.
// The stencil buffer is never cleared here: each clipping layer resets its own bit before use.
// Main thread only, with the frame's GL context current.
class FrameClear
{
public:
    // Clears the colour buffer, and the depth buffer unless it is known to hold the clear value
    // it would be given. Bound to the window's frame buffer.
    static void clearColourAndDepth();

    // The depth buffer may no longer hold the frame clear's value: a draw with the depth test on,
    // raw GL calls, a new or resized surface, a swap that keeps only the colour.
    static void markDepthTouched();
    // True until a full depth clear with the depth test off.
    static bool isDepthTouched();
    // Frame clears that took the depth buffer, since the start.
    static unsigned long getDepthClearCount();
};

} // namespace tesmo
