#include "renderer/ScriptGLState.h"

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace tesmo::GL
{

namespace
{

// Every capability of ES 3.2 and of the extensions that change what a draw writes; a script's
// glEnable or glDisable of any other is refused by GL.
constexpr std::array<GLenum, 24> kCapabilities = {
    GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_DITHER, GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE,
    GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST,
    0x8C89, // rasterizer discard
    0x8D69, // primitive restart with the fixed index
    0x8E51, // sample mask
    0x8C36, // sample shading
    0x92E0, // debug output
    0x8242, // synchronous debug output
    0x8DB9, // sRGB writes
    0x3000, 0x3001, 0x3002, 0x3003, 0x3004, 0x3005, 0x3006, 0x3007, // clip distances
};
static_assert(kCapabilities.size() <= 32, "one bit of a word per capability");

// The generic attribute values saved: those the engine's programs may read.
constexpr GLuint kMaxAttributeValues = 16;

constexpr std::array<GLenum, 7> kStencilFront = {GL_STENCIL_FUNC,           GL_STENCIL_REF,
                                                 GL_STENCIL_VALUE_MASK,     GL_STENCIL_FAIL,
                                                 GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS,
                                                 GL_STENCIL_WRITEMASK};
constexpr std::array<GLenum, 7> kStencilBack = {GL_STENCIL_BACK_FUNC,           GL_STENCIL_BACK_REF,
                                                GL_STENCIL_BACK_VALUE_MASK,     GL_STENCIL_BACK_FAIL,
                                                GL_STENCIL_BACK_PASS_DEPTH_FAIL, GL_STENCIL_BACK_PASS_DEPTH_PASS,
                                                GL_STENCIL_BACK_WRITEMASK};

struct StencilFace
{
    std::array<GLint, 7> values{};

    void save(const std::array<GLenum, 7>& names)
    {
        for (size_t i = 0; i < names.size(); ++i)
            glGetIntegerv(names[i], &values[i]);
    }
    void restore(GLenum face) const
    {
        glStencilFuncSeparate(face, static_cast<GLenum>(values[0]), values[1], static_cast<GLuint>(values[2]));
        glStencilOpSeparate(face, static_cast<GLenum>(values[3]), static_cast<GLenum>(values[4]),
                            static_cast<GLenum>(values[5]));
        glStencilMaskSeparate(face, static_cast<GLuint>(values[6]));
    }
};

// The engine's state, as it stood when a script first changed each group.
struct Saved
{
    std::array<GLint, 4> viewport{};
    std::array<GLint, 4> scissor{};
    uint32_t capabilitiesSaved = 0;
    std::array<GLboolean, kCapabilities.size()> capabilities{};
    std::array<GLfloat, 4> blendColor{};
    std::array<GLint, 2> blendEquation{};
    std::array<GLfloat, 4> clearColor{};
    GLfloat clearDepth = 1.0f;
    GLint clearStencil = 0;
    std::array<GLboolean, 4> colorMask{};
    GLint depthFunc = GL_LESS;
    GLboolean depthMask = GL_TRUE;
    std::array<GLfloat, 2> depthRange{};
    GLint cullFace = GL_BACK;
    GLint frontFace = GL_CCW;
    GLfloat lineWidth = 1.0f;
    std::array<GLfloat, 2> polygonOffset{};
    GLfloat sampleCoverageValue = 1.0f;
    GLboolean sampleCoverageInvert = GL_FALSE;
    StencilFace stencilFront;
    StencilFace stencilBack;
    GLint mipmapHint = GL_DONT_CARE;
    GLuint attributeCount = 0;
    std::array<std::array<GLfloat, 4>, kMaxAttributeValues> attributeValues{};
    GLint framebuffer = 0;
    GLint renderbuffer = 0;
    GLint arrayBuffer = 0;
    GLint elementBuffer = 0;
};

Saved s_saved;

struct GroupAccess
{
    ScriptGLState::Group group;
    void (*save)(Saved&);
    void (*restore)(const Saved&);
};

void saveAttributeValues(Saved& saved)
{
    GLint supported = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &supported);
    saved.attributeCount = std::min(static_cast<GLuint>(std::max(supported, 0)), kMaxAttributeValues);
    for (GLuint index = 0; index < saved.attributeCount; ++index)
        glGetVertexAttribfv(index, GL_CURRENT_VERTEX_ATTRIB, saved.attributeValues[index].data());
}

void restoreAttributeValues(const Saved& saved)
{
    for (GLuint index = 0; index < saved.attributeCount; ++index)
        glVertexAttrib4fv(index, saved.attributeValues[index].data());
}

void restoreCapabilities(const Saved& saved)
{
    for (size_t i = 0; i < kCapabilities.size(); ++i)
    {
        if ((saved.capabilitiesSaved & (1u << i)) == 0)
            continue;
        if (saved.capabilities[i] != GL_FALSE)
            glEnable(kCapabilities[i]);
        else
            glDisable(kCapabilities[i]);
    }
}

// Capabilities are saved one by one (willSwitch): their group only puts them back.
constexpr GroupAccess kGroups[] = {
    {ScriptGLState::Viewport, [](Saved& s) { glGetIntegerv(GL_VIEWPORT, s.viewport.data()); },
     [](const Saved& s) { glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]); }},
    {ScriptGLState::Scissor, [](Saved& s) { glGetIntegerv(GL_SCISSOR_BOX, s.scissor.data()); },
     [](const Saved& s) { glScissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]); }},
    {ScriptGLState::Capabilities, [](Saved&) {}, restoreCapabilities},
    {ScriptGLState::BlendColor, [](Saved& s) { glGetFloatv(GL_BLEND_COLOR, s.blendColor.data()); },
     [](const Saved& s) { glBlendColor(s.blendColor[0], s.blendColor[1], s.blendColor[2], s.blendColor[3]); }},
    {ScriptGLState::BlendEquation,
     [](Saved& s) {
         glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.blendEquation[0]);
         glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s.blendEquation[1]);
     },
     [](const Saved& s) {
         glBlendEquationSeparate(static_cast<GLenum>(s.blendEquation[0]), static_cast<GLenum>(s.blendEquation[1]));
     }},
    {ScriptGLState::ClearValues,
     [](Saved& s) {
         glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor.data());
         glGetFloatv(GL_DEPTH_CLEAR_VALUE, &s.clearDepth);
         glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &s.clearStencil);
     },
     [](const Saved& s) {
         glClearColor(s.clearColor[0], s.clearColor[1], s.clearColor[2], s.clearColor[3]);
         glClearDepthf(s.clearDepth);
         glClearStencil(s.clearStencil);
     }},
    {ScriptGLState::ColorMask, [](Saved& s) { glGetBooleanv(GL_COLOR_WRITEMASK, s.colorMask.data()); },
     [](const Saved& s) { glColorMask(s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]); }},
    {ScriptGLState::Depth,
     [](Saved& s) {
         glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
         glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
         glGetFloatv(GL_DEPTH_RANGE, s.depthRange.data());
     },
     [](const Saved& s) {
         glDepthFunc(static_cast<GLenum>(s.depthFunc));
         glDepthMask(s.depthMask);
         glDepthRangef(s.depthRange[0], s.depthRange[1]);
     }},
    {ScriptGLState::Faces,
     [](Saved& s) {
         glGetIntegerv(GL_CULL_FACE_MODE, &s.cullFace);
         glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
     },
     [](const Saved& s) {
         glCullFace(static_cast<GLenum>(s.cullFace));
         glFrontFace(static_cast<GLenum>(s.frontFace));
     }},
    {ScriptGLState::LineWidth, [](Saved& s) { glGetFloatv(GL_LINE_WIDTH, &s.lineWidth); },
     [](const Saved& s) { glLineWidth(s.lineWidth); }},
    {ScriptGLState::PolygonOffset,
     [](Saved& s) {
         glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &s.polygonOffset[0]);
         glGetFloatv(GL_POLYGON_OFFSET_UNITS, &s.polygonOffset[1]);
     },
     [](const Saved& s) { glPolygonOffset(s.polygonOffset[0], s.polygonOffset[1]); }},
    {ScriptGLState::SampleCoverage,
     [](Saved& s) {
         glGetFloatv(GL_SAMPLE_COVERAGE_VALUE, &s.sampleCoverageValue);
         glGetBooleanv(GL_SAMPLE_COVERAGE_INVERT, &s.sampleCoverageInvert);
     },
     [](const Saved& s) { glSampleCoverage(s.sampleCoverageValue, s.sampleCoverageInvert); }},
    {ScriptGLState::Stencil,
     [](Saved& s) {
         s.stencilFront.save(kStencilFront);
         s.stencilBack.save(kStencilBack);
     },
     [](const Saved& s) {
         s.stencilFront.restore(GL_FRONT);
         s.stencilBack.restore(GL_BACK);
     }},
    {ScriptGLState::Hint, [](Saved& s) { glGetIntegerv(GL_GENERATE_MIPMAP_HINT, &s.mipmapHint); },
     [](const Saved& s) { glHint(GL_GENERATE_MIPMAP_HINT, static_cast<GLenum>(s.mipmapHint)); }},
    {ScriptGLState::AttributeValues, saveAttributeValues, restoreAttributeValues},
    {ScriptGLState::Framebuffer, [](Saved& s) { glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.framebuffer); },
     [](const Saved& s) { bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s.framebuffer)); }},
    {ScriptGLState::Renderbuffer, [](Saved& s) { glGetIntegerv(GL_RENDERBUFFER_BINDING, &s.renderbuffer); },
     [](const Saved& s) { glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(s.renderbuffer)); }},
    // Read and set with no engine vertex array bound, as the module binds buffers.
    {ScriptGLState::Buffers,
     [](Saved& s) {
         bindVAO(0);
         glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
         glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &s.elementBuffer);
     },
     [](const Saved& s) {
         bindVAO(0);
         glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(s.arrayBuffer));
         glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(s.elementBuffer));
     }},
};

int capabilityIndex(GLenum capability)
{
    const auto* found = std::find(kCapabilities.begin(), kCapabilities.end(), capability);
    return found != kCapabilities.end() ? static_cast<int>(found - kCapabilities.begin()) : -1;
}

} // namespace

void ScriptGLState::willChange(Group group)
{
    if (group == Uniforms)
    {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        GLProgram::forgetUniformValuesOf(static_cast<GLuint>(program));
        return;
    }
    if ((s_changed & group) != 0)
        return;
    s_changed |= group;
    for (const GroupAccess& access : kGroups)
    {
        if (access.group == group)
            access.save(s_saved);
    }
}

void ScriptGLState::willSwitch(GLenum capability)
{
    const int index = capabilityIndex(capability);
    if (index < 0)
        return;
    if ((s_changed & Capabilities) == 0)
        s_saved.capabilitiesSaved = 0;
    s_changed |= Capabilities;
    const uint32_t bit = 1u << index;
    if ((s_saved.capabilitiesSaved & bit) != 0)
        return;
    s_saved.capabilitiesSaved |= bit;
    s_saved.capabilities[static_cast<size_t>(index)] = glIsEnabled(capability);
}

bool ScriptGLState::tracksCapability(GLenum capability)
{
    return capabilityIndex(capability) >= 0;
}

void ScriptGLState::putBackChanged()
{
    const uint32_t changed = s_changed;
    s_changed = 0;
    for (const GroupAccess& access : kGroups)
    {
        if ((changed & access.group) != 0)
            access.restore(s_saved);
    }
}

} // namespace tesmo::GL
