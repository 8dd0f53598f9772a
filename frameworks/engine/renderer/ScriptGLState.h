#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

namespace tesmo::GL
{

// GL state outside the state cache that a script's raw calls (the module "gl") change: viewport,
// scissor box, capabilities, blending's colour and equations, clear values, colour mask, depth,
// faces, line width, polygon offset, sample coverage, stencil, the mipmap hint, generic attribute
// values and the framebuffer, renderbuffer and vertex buffer bindings; and the uniforms of the engine's
// programs, whose cached values are forgotten instead. Before a script first
// changes a group, the group is read as the engine left it; putBack sets every changed group back
// before the engine draws again (when the outermost call into scripts returns, after a GL node's
// handler, at the start of each frame and of each render pass). A run in which no script changed
// anything costs one test of a word. Main thread only, with the GL context current.
class ScriptGLState
{
public:
    enum Group : uint32_t
    {
        Viewport = 1u << 0,
        Scissor = 1u << 1,
        Capabilities = 1u << 2,
        BlendColor = 1u << 3,
        BlendEquation = 1u << 4,
        ClearValues = 1u << 5,
        ColorMask = 1u << 6,
        Depth = 1u << 7,
        Faces = 1u << 8,
        LineWidth = 1u << 9,
        PolygonOffset = 1u << 10,
        SampleCoverage = 1u << 11,
        Stencil = 1u << 12,
        Hint = 1u << 13,
        AttributeValues = 1u << 14,
        Framebuffer = 1u << 15,
        Renderbuffer = 1u << 16,
        Buffers = 1u << 17,
        // The uniforms of the current program: nothing is saved; an engine program forgets the
        // values it last set, so that its next draw sets them again, and its samplers, set at
        // link time only, are pointed at their units again by putBack.
        Uniforms = 1u << 18,
    };

    // Saves the group as it stands unless a script changed it since the last putBack.
    static void willChange(Group group);
    // For glEnable and glDisable: saves whether the capability is on. Capabilities GL does not
    // know are left to GL, which refuses them.
    static void willSwitch(GLenum capability);
    // Whether willSwitch saves and puts back the capability.
    static bool tracksCapability(GLenum capability);
    // Finds the capabilities the context accepts, by asking glIsEnabled of every enum below 2^16,
    // once per process (the driver is the same for each of its contexts), and clears the errors
    // the questions raised together with any pending before. Called where a view's context is set
    // up; otherwise at the first capability a script switches.
    static void learnCapabilities();
    // The sweep itself, each time it is called.
    static std::vector<GLenum> askCapabilities();
    // Those capabilities, in ascending order.
    static const std::vector<GLenum>& knownCapabilities();

    // Sets back every group changed since the last call.
    static void putBack()
    {
        if (s_changed != 0) [[unlikely]]
            putBackChanged();
    }
    // Whether a group awaits putBack.
    static bool anyChanged() { return s_changed != 0; }
    // Drops what was saved, for a context the engine starts afresh or ends: nothing saved of the
    // old one applies.
    static void forgetChanges();

private:
    static void putBackChanged();

    static inline uint32_t s_changed = 0;
};

} // namespace tesmo::GL
