// A capability a script switched in one call, and put back when that call returned, is read afresh
// by a later call: the engine may have switched it meanwhile (a clipping node's scissor, a 3D pass's
// depth), and the later call's put-back leaves the engine's new setting.

#include "renderer/GLCallTable.h"
#include "renderer/GLStateCache.h"
#include "scripting/ScriptedViewTest.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <iterator>
#include <string>

namespace tesmo::test
{
namespace script_gl_state_carry
{
namespace
{

class ScriptGLStateCarryTest : public ScriptedViewTest
{
protected:
    ScriptGLStateCarryTest()
        : ScriptedViewTest("tesmo-gl-carry", "scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene)")
    {
    }

    // One outermost call into scripts, which puts back what it changed when it returns.
    void scriptCall(const std::string& code) { ASSERT_EQ(0, engine->getLuaStack()->executeString(code.c_str())); }

    static void engineSets(GLenum capability, bool on)
    {
        if (on)
            glCalls.enable(capability);
        else
            glCalls.disable(capability);
    }

    static bool isOn(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }
};

std::string switchCall(GLenum capability, bool on)
{
    return std::string(on ? "gl.enable(" : "gl.disable(") + std::to_string(capability) + ")";
}

TEST_F(ScriptGLStateCarryTest, ALaterCallPutsBackTheEnginesNewSettingNotTheOneSavedBefore)
{
    const struct
    {
        const char* name;
        // Switched by the engine between the two calls, from `before` to its opposite.
        GLenum engineSwitches;
        bool before;
        // Switched by the second call; the first call switches engineSwitches.
        GLenum secondCallSwitches;
    } cases[] = {
        {"scissor on for a clipping node, the script switches it again", GL_SCISSOR_TEST, false, GL_SCISSOR_TEST},
        {"scissor on for a clipping node, the script switches depth", GL_SCISSOR_TEST, false, GL_DEPTH_TEST},
        {"scissor off after a clipping node, the script switches it again", GL_SCISSOR_TEST, true, GL_SCISSOR_TEST},
        {"depth on for a 3D pass, the script switches it again", GL_DEPTH_TEST, false, GL_DEPTH_TEST},
        {"depth on for a 3D pass, the script switches the scissor", GL_DEPTH_TEST, false, GL_SCISSOR_TEST},
        {"depth off after a 3D pass, the script switches culling", GL_DEPTH_TEST, true, GL_CULL_FACE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (GLenum capability : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_CULL_FACE})
            engineSets(capability, false);
        engineSets(c.engineSwitches, c.before);

        scriptCall(switchCall(c.engineSwitches, !c.before));
        EXPECT_EQ(isOn(c.engineSwitches), c.before) << "the first call's change was not put back";

        engineSets(c.engineSwitches, !c.before);
        const bool otherBefore = isOn(c.secondCallSwitches);
        scriptCall(switchCall(c.secondCallSwitches, !otherBefore));

        EXPECT_EQ(isOn(c.engineSwitches), !c.before);
        EXPECT_EQ(isOn(c.secondCallSwitches), otherBefore);
    }
    for (GLenum capability : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_CULL_FACE})
        engineSets(capability, false);
}

// A buffer binding a script changed goes back to what the engine had bound when that call began,
// read afresh each call; each target alone, the other holding its own buffer throughout.
TEST_F(ScriptGLStateCarryTest, EachBufferBindingGoesBackToWhatTheEngineBoundWhenTheCallBegan)
{
    GLuint engineBuffers[3] = {};
    glGenBuffers(3, engineBuffers);
    const struct
    {
        GLenum target;
        GLenum binding;
    } targets[] = {{GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING},
                   {GL_ELEMENT_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER_BINDING}};
    const auto bound = [](GLenum binding)
    {
        GLint buffer = 0;
        glGetIntegerv(binding, &buffer);
        return static_cast<GLuint>(buffer);
    };
    scriptCall("hostile = gl._createBuffer()");
    GL::bindVAO(0);
    for (size_t changed = 0; changed < std::size(targets); ++changed)
    {
        SCOPED_TRACE(targets[changed].target);
        const auto& other = targets[1 - changed];
        glBindBuffer(other.target, engineBuffers[2]);
        for (const GLuint engineBuffer : {engineBuffers[0], engineBuffers[1]})
        {
            glBindBuffer(targets[changed].target, engineBuffer);
            scriptCall("gl._bindBuffer(" + std::to_string(targets[changed].target) + ", hostile)");
            EXPECT_EQ(bound(targets[changed].binding), engineBuffer);
            EXPECT_EQ(bound(other.binding), engineBuffers[2]);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    scriptCall("gl._deleteBuffer(hostile)");
    glDeleteBuffers(3, engineBuffers);
}

} // namespace
} // namespace script_gl_state_carry
} // namespace tesmo::test
