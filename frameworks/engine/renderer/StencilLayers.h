#pragma once

#include <GLES2/gl2.h>

namespace tesmo
{

// The stencil bits of nested clipping passes: each pass that clips by stencil takes the next
// level, one bit per level, and gives it back when it ends. Every node that clips by stencil
// (ClippingNode, the UI Layout) counts here, so that either nests in the other. Passes run on
// the main thread while the renderer draws.
class StencilLayers
{
public:
    struct Layer
    {
        // 0 for the outermost pass.
        int index = -1;
        // The bound target's stencil bits when the level was entered.
        GLint stencilBits = 0;
        // False past the target's stencil bits (or without stencil): the pass has no bit and
        // its content draws unclipped.
        bool clipped = false;
        // The level's own bit, and that bit with every outer level's.
        GLuint bit = 0;
        GLuint bitsUpToHere = 0;
    };

    // Enters one level deeper; reads the stencil bits of the bound target.
    static Layer enter();
    // Leaves the level entered last; never goes above the outermost.
    static void leave();
    // The level of the innermost pass under way; -1 when none is.
    static int current();
    // An off-screen target with a stencil of its own, drawn inside outer passes, starts again at
    // the outermost level: the outer bits are not in its stencil. Returns what `resume` restores.
    static int suspend();
    static void resume(int level);

    StencilLayers() = delete;
};

} // namespace tesmo
