#pragma once

#include "core/Colors.h"

#include <GLES2/gl2.h>

namespace tesmo
{

class RenderTexture;
class Scene;

// Pictures of whole scenes and node trees drawn off-screen. Such a tree may hold clipping nodes
// and lists, which clip by stencil, and 3D models, which test depth: its target needs a depth and
// stencil buffer where a plain render texture has none. Main thread, with the GL context current.
class ScenePicture
{
public:
    // A window-sized render texture centred in the window, holding one picture of the scene drawn
    // over `background` in this frame's pass, on a surface lent by `GridSurfacePool`; null when no
    // render texture can be made.
    static RenderTexture* take(Scene* scene, const Color4F& background);

    // The depth-stencil format of such targets: packed 24-bit depth and 8-bit stencil where the
    // context has it, else 0 (none: clipped nodes then draw unclipped, which they log).
    static GLenum depthStencilFormat();

    static constexpr GLenum kDepth24Stencil8 = 0x88F0;

    ScenePicture() = delete;
};

} // namespace tesmo
