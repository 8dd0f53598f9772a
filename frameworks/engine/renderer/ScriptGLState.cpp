/*
 * Saves GL state just before a script's raw call changes it and writes it back on request, so the
 * engine finds its own settings again. willChange handles a whole group through the table kGroups,
 * which pairs a save function with a restore function; willSwitch handles capabilities one at a
 * time. Both must run before the GL call they announce, since they read the values from the
 * context. The bits of s_changed say which parts of s_saved are meaningful, and putBackChanged
 * walks the table for those bits. Uniforms take a path of their own: the written programs are
 * listed, and putting back points their samplers again.
 */
#include "renderer/ScriptGLState.h"

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace tesmo::GL
{

namespace
{

// The capabilities glIsEnabled accepts, in ascending order: found by asking the context, so that a
// driver with more of them (extensions') has each put back too.
std::vector<GLenum>& capabilities()
{
    // Empty until learnCapabilities fills it. A position in this list is also the index into
    // capabilitySettings and capabilitySaved, so the three must keep the same length and order.
    static std::vector<GLenum> accepted;
    return accepted;
}

// A flag of its own rather than a test for an empty list, so that a sweep which found nothing is
// not run again.
bool s_capabilitiesLearned = false;

// Enums are 16-bit in practice: every capability of ES 3.2 and its extensions lies below 2^16.
constexpr GLuint kEnumRange = 1u << 16;

// The generic attribute values saved: those the engine's programs may read.
constexpr GLuint kMaxAttributeValues = 16;

// The order is a contract with StencilFace::restore, which reads by position: 0 to 2 go to the
// function call, 3 to 5 to the operations, 6 to the write mask.
constexpr std::array<GLenum, 7> kStencilFront = {GL_STENCIL_FUNC,           GL_STENCIL_REF,
                                                 GL_STENCIL_VALUE_MASK,     GL_STENCIL_FAIL,
                                                 GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS,
                                                 GL_STENCIL_WRITEMASK};
// Same order as kStencilFront, place for place, because both faces share one restore.
constexpr std::array<GLenum, 7> kStencilBack = {GL_STENCIL_BACK_FUNC,           GL_STENCIL_BACK_REF,
                                                GL_STENCIL_BACK_VALUE_MASK,     GL_STENCIL_BACK_FAIL,
                                                GL_STENCIL_BACK_PASS_DEPTH_FAIL, GL_STENCIL_BACK_PASS_DEPTH_PASS,
                                                GL_STENCIL_BACK_WRITEMASK};

// The seven stencil settings of one face. The names given to save choose which face is read, and
// the enum given to restore must name the same one.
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
        // The reference stays signed while the two masks are cast back to unsigned: a mask of all
        // ones is held as -1 and becomes all ones again.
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
    // Indices into capabilities() switched since the last putBack, each with its setting before.
    std::vector<size_t> switchedCapabilities;
    // Indexed like capabilities(); an entry means something only where capabilitySaved is true.
    std::vector<GLboolean> capabilitySettings;
    // Keeps a capability from being read a second time, when glIsEnabled would already give the
    // script's setting. The marks outlast a putBack and are cleared by the next first switch.
    std::vector<bool> capabilitySaved;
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
    // How many leading rows of attributeValues were read, and so how many are written back.
    GLuint attributeCount = 0;
    std::array<std::array<GLfloat, 4>, kMaxAttributeValues> attributeValues{};
    // The bindings are GLint because glGetIntegerv writes that type; each is cast back to an
    // unsigned object name when bound again.
    GLint framebuffer = 0;
    GLint renderbuffer = 0;
    GLint arrayBuffer = 0;
    GLint elementBuffer = 0;
};

// One slot per group. Values stay here after they are put back and are overwritten by the group's
// next save, so read a slot only while its bit is set.
Saved s_saved;

// A row of the table below. Plain function pointers suffice, as the lambdas capture nothing, and
// they let the table be constexpr.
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
    // Negative answers are raised to 0 before the cast, which would otherwise turn them into huge
    // counts. A context reporting 32 attributes gives 16 here, one reporting 8 gives 8.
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
    // Walks only what was switched, so the cost follows the script's calls and not the length of
    // the capability list.
    for (const size_t index : saved.switchedCapabilities)
    {
        if (saved.capabilitySettings[index] != GL_FALSE)
            glEnable(capabilities()[index]);
        else
            glDisable(capabilities()[index]);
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
         // Colour and alpha equations are read apart, since the engine may have set them
         // differently and one value could not restore both.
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
         // The element buffer binding belongs to the bound vertex array object. With another array
         // bound, the query would give that array's index buffer instead.
         bindVAO(0);
         glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
         glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &s.elementBuffer);
     },
     [](const Saved& s) {
         // Needed again here: binding the element buffer while another vertex array is bound would
         // replace the index buffer recorded in that array.
         bindVAO(0);
         glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(s.arrayBuffer));
         glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(s.elementBuffer));
     }},
};

// The capability's place in the list, or -1 when the context does not accept it. The first call
// may run the whole sweep. The binary search relies on ascending order: in a list of 10, 20, 30,
// asking for 20 gives 1, while 25 lands on 30, does not match and gives -1.
int capabilityIndex(GLenum capability)
{
    ScriptGLState::learnCapabilities();
    const std::vector<GLenum>& known = capabilities();
    const auto found = std::lower_bound(known.begin(), known.end(), capability);
    return found != known.end() && *found == capability ? static_cast<int>(found - known.begin()) : -1;
}

// Engine programs whose uniforms a script wrote since the last putBack.
std::vector<GLuint> s_programsWritten;

// Keeps each program once, so that its samplers are pointed again once however many uniforms were
// written.
void noteProgramWritten(GLuint program)
{
    if (std::find(s_programsWritten.begin(), s_programsWritten.end(), program) == s_programsWritten.end())
        s_programsWritten.push_back(program);
}

} // namespace

void ScriptGLState::willChange(Group group)
{
    // Handled before the test of s_changed, and on each call: the script may have made another
    // program current since the last one, and that program has to be noted too.
    if (group == Uniforms)
    {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        // When this returns false, the program is not listed and no bit is set, so there is
        // nothing to put back for it.
        if (GLProgram::forgetUniformValuesOf(static_cast<GLuint>(program)))
        {
            noteProgramWritten(static_cast<GLuint>(program));
            s_changed |= Uniforms;
        }
        return;
    }
    // Saving again would record the script's own value. If the engine's viewport is 800 wide and a
    // script sets 100, then 50, the saved width stays 800.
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
    // First switch since the bit was cleared. The list of the previous round is still here, as
    // putting back and forgetting reset only the bit, so its marks are taken off before new ones
    // are made.
    if ((s_changed & Capabilities) == 0)
    {
        for (const size_t switched : s_saved.switchedCapabilities)
            s_saved.capabilitySaved[switched] = false;
        s_saved.switchedCapabilities.clear();
    }
    s_changed |= Capabilities;
    const auto at = static_cast<size_t>(index);
    // Only the first switch counts: a capability that was on, then disabled, enabled and disabled
    // by the script, is still recorded as on.
    if (s_saved.capabilitySaved[at])
        return;
    s_saved.capabilitySaved[at] = true;
    s_saved.switchedCapabilities.push_back(at);
    s_saved.capabilitySettings[at] = glIsEnabled(capability);
}

void ScriptGLState::learnCapabilities()
{
    if (s_capabilitiesLearned)
        return;
    s_capabilitiesLearned = true;
    std::vector<GLenum>& accepted = capabilities();
    accepted = askCapabilities();
    // Sized to the new list, so that each index from capabilityIndex is valid in both vectors.
    s_saved.capabilitySettings.assign(accepted.size(), GL_FALSE);
    s_saved.capabilitySaved.assign(accepted.size(), false);
}

std::vector<GLenum> ScriptGLState::askCapabilities()
{
    // Asked with no error pending, so that each answer's error is the question's own.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    std::vector<GLenum> accepted;
    for (GLuint name = 0; name < kEnumRange; ++name)
    {
        // The answer is ignored; what counts is whether the question raises an error. Reading the
        // error also clears it before the next name is asked. Counting upwards yields the
        // ascending order that capabilityIndex needs.
        glIsEnabled(name);
        if (glGetError() == GL_NO_ERROR)
            accepted.push_back(name);
    }
    return accepted;
}

const std::vector<GLenum>& ScriptGLState::knownCapabilities()
{
    learnCapabilities();
    return capabilities();
}

bool ScriptGLState::tracksCapability(GLenum capability)
{
    return capabilityIndex(capability) >= 0;
}

void ScriptGLState::putBackChanged()
{
    // Copied and cleared first, so that a group announced afterwards is saved afresh. Groups
    // return in table order, not in the order they were changed: bits 1 and 2 together, 3, run the
    // viewport row and then the scissor row.
    const uint32_t changed = s_changed;
    s_changed = 0;
    for (const GroupAccess& access : kGroups)
    {
        if ((changed & access.group) != 0)
            access.restore(s_saved);
    }
    // Uniforms have no row in the table, so the loop above passes over their bit.
    if ((changed & Uniforms) != 0)
    {
        for (const GLuint program : s_programsWritten)
            GLProgram::pointSamplersOf(program);
        s_programsWritten.clear();
    }
}

void ScriptGLState::forgetChanges()
{
    // Sends nothing to GL. The saved values become stale but are not read while the bits are
    // clear, and the learned capability list is kept.
    s_changed = 0;
    s_programsWritten.clear();
}

} // namespace tesmo::GL
