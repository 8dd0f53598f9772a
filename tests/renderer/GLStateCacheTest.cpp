/*
 * Drives the GL state cache on a headless context and checks it from two sides: GLCallRecorder
 * counts the calls that go out through the GLCallTable, and glGet queries show what GL really
 * holds. Most tests set a state, repeat it and expect silence, then change, delete or invalidate
 * something and expect calls again. The cache is shared by all tests, so the fixture brings it and
 * GL to a known start and undoes what a test left. Raw gl calls in the tests either read state or
 * change it behind the cache's back. The last part covers pixel transfer settings in both
 * directions.
 */
#include "renderer/GLStateCache.h"

#include "core/Configuration.h"
#include "core/Director.h"
#include "renderer/GLCallTable.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"
#include "support/ScopedCapabilities.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{

namespace GL = tesmo::GL;
using tesmo::Configuration;
using tesmo::glCalls;
using tesmo::GLCallTable;
using tesmo::test::GLCallRecorder;
using tesmo::test::ScopedCapabilities;

// glUseProgram refuses programs that are not linked.
GLuint linkedProgram()
{
    const GLuint program = glCreateProgram();
    const std::pair<GLenum, const char*> stages[] = {
        {GL_VERTEX_SHADER, "void main() { gl_Position = vec4(0.0); }"},
        {GL_FRAGMENT_SHADER, "void main() { gl_FragColor = vec4(1.0); }"},
    };
    for (const auto& [type, source] : stages)
    {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // An attached shader is only marked for deletion here; GL frees it together with the
        // program, so callers have just one name to delete.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

// GL leaves the value untouched when it rejects a name, so a failed query reads as 0.
GLint glInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

class GLStateCacheTest : public tesmo::test::HeadlessGL
{
protected:
    void SetUp() override
    {
        // The base class goes first, because everything below needs a current context.
        HeadlessGL::SetUp();
        Configuration::getInstance()->gatherGPUInfo();
        GL::invalidateStateCache();
        // The active unit survives invalidation; start every test on unit 0.
        glActiveTexture(GL_TEXTURE0);
        // Binding through the cache makes it and GL agree on unit 0, whichever unit the previous
        // test ended on. Without this the counts of activeTexture below would depend on the order
        // of the tests.
        GL::bindTexture2DN(0, 0);
        glGenTextures(2, textures);
    }
    void TearDown() override
    {
        // Deleted through the cache, so that it does not keep a name that GL may give to a texture
        // of the next test.
        GL::deleteTexture(textures[0]);
        GL::deleteTexture(textures[1]);
        GL::useProgram(0);
        GL::enableVertexAttribs(0);
        HeadlessGL::TearDown();
    }

    // Made anew for each test. A test that deletes one must put a fresh name in its place, as
    // TearDown deletes both.
    GLuint textures[2] = {};
};

TEST_F(GLStateCacheTest, SkipsRepeatedProgramBinds)
{
    const GLuint program = linkedProgram();
    GLCallRecorder calls;
    GL::useProgram(program);
    GL::useProgram(program);
    EXPECT_EQ(calls.count(&GLCallTable::useProgram), 1);

    // Deleting the current program makes the next use reach GL again.
    GL::deleteProgram(program);
    GL::useProgram(0);
    GL::useProgram(0);
    // The counts were not reset, so this is one call from the first pair of binds and one from the
    // pair of zeros.
    EXPECT_EQ(calls.count(&GLCallTable::useProgram), 2);
    EXPECT_EQ(calls.count(&GLCallTable::deleteProgram), 1);
}

// Source times one plus destination times zero is the source itself, so the cache turns blending
// off instead of setting the function.
TEST_F(GLStateCacheTest, OneZeroDisablesBlendingAndRepeatsCostNothing)
{
    GLCallRecorder calls;
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Sent even if GL had blending off already, since SetUp made the cache forget what it knew.
    EXPECT_EQ(calls.count(&GLCallTable::disable), 1);
    EXPECT_EQ(calls.count(&GLCallTable::blendFunc), 0);

    calls.resetCounts();
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(calls.totalCount(), 0);

    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(glInteger(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    // Leaving the disabled state takes one enable and one blendFunc; the second, equal call adds
    // neither.
    EXPECT_EQ(calls.count(&GLCallTable::enable), 1);
    EXPECT_EQ(calls.count(&GLCallTable::blendFunc), 1);
}

TEST_F(GLStateCacheTest, SkipsRepeatedTextureBindsAndSwitchesUnitsOnlyWhenNeeded)
{
    GLCallRecorder calls;
    GL::bindTexture2D(textures[0]);
    GL::bindTexture2D(textures[0]);
    EXPECT_EQ(calls.count(&GLCallTable::bindTexture), 1);
    // bindTexture2D works on unit 0, which SetUp left active, so no switch is needed.
    EXPECT_EQ(calls.count(&GLCallTable::activeTexture), 0);

    calls.resetCounts();
    GL::bindTexture2DN(1, textures[1]);
    GL::bindTexture2DN(0, textures[1]);
    // Unit 1 is switched to and bound, then unit 0 is switched to and bound, as it still held
    // textures[0]: two calls of each kind.
    EXPECT_EQ(calls.count(&GLCallTable::activeTexture), 2);
    EXPECT_EQ(calls.count(&GLCallTable::bindTexture), 2);
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(textures[1]));
    // GL reports the binding of the active unit only, so unit 1 has to be made active to read it.
    // The raw call goes past the cache, which still takes unit 0 as active, hence the switch back
    // below.
    glActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(textures[1]));
    glActiveTexture(GL_TEXTURE0);
}

// Units 0 and 2 both hold the texture when it is deleted, so clearing just the active unit's entry
// would not be enough.
TEST_F(GLStateCacheTest, DeletingATextureForgetsItOnEveryUnit)
{
    GL::bindTexture2DN(0, textures[0]);
    GL::bindTexture2DN(2, textures[0]);
    GL::bindTexture2DN(0, textures[0]);
    GL::deleteTexture(textures[0]);
    // GL may hand the same name out again; the cache must not think it bound.
    glGenTextures(1, &textures[0]);

    GLCallRecorder calls;
    GL::bindTexture2DN(0, textures[0]);
    GL::bindTexture2DN(2, textures[0]);
    // One bind for each unit. Had unit 2 kept its old entry and GL reused the name, the second
    // bind would be skipped and the unit left without the texture.
    EXPECT_EQ(calls.count(&GLCallTable::bindTexture), 2);
}

TEST_F(GLStateCacheTest, RefusesUnitsBeyondWhatItTracks)
{
    GLCallRecorder calls;
    // The refusal is reported on standard output, which is captured here so that its text can be
    // checked.
    testing::internal::CaptureStdout();
    GL::bindTexture2DN(GL::kMaxTextureUnits, textures[0]);
    // The largest unsigned value catches a check that adds to the unit and wraps round, or that
    // treats it as signed.
    GL::bindTexture2DN(0xFFFFFFFFu, textures[0]);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(calls.totalCount(), 0);
    EXPECT_NE(output.find("texture unit 16 is beyond"), std::string::npos) << output;
    EXPECT_NE(output.find("texture unit 4294967295 is beyond"), std::string::npos) << output;

    // The highest tracked unit, 15, is still accepted, which pins the limit from below.
    GL::bindTexture2DN(GL::kMaxTextureUnits - 1, textures[0]);
    EXPECT_EQ(calls.count(&GLCallTable::bindTexture), 1);
}

TEST_F(GLStateCacheTest, EnablesOnlyTheAttributeArraysThatChange)
{
    GLCallRecorder calls;
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    EXPECT_EQ(calls.count(&GLCallTable::enableVertexAttribArray), 3);
    calls.resetCounts();

    // Position and texture coordinates: only colour goes off.
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    // The arrays on were 0, 1 and 2 and the wanted ones are 0 and 2, so the difference is array 1
    // alone: no enable and one disable.
    EXPECT_EQ(calls.count(&GLCallTable::enableVertexAttribArray), 0);
    EXPECT_EQ(calls.count(&GLCallTable::disableVertexAttribArray), 1);
    // Starts at a value that is neither GL_FALSE nor GL_TRUE, so a query that writes nothing fails
    // the check.
    GLint colourEnabled = -1;
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &colourEnabled);
    EXPECT_EQ(colourEnabled, GL_FALSE);
    GLint texCoordEnabled = -1;
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &texCoordEnabled);
    EXPECT_EQ(texCoordEnabled, GL_TRUE);

    calls.resetCounts();
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    EXPECT_EQ(calls.totalCount(), 0);
}

TEST_F(GLStateCacheTest, WithoutVertexArraySupportVAOBindsNeverReachGL)
{
    // Works on a copy of the real capabilities with one switched off, so the rest of the cache
    // behaves as on this driver.
    Configuration::Capabilities noVAO = Configuration::getInstance()->getCapabilities();
    noVAO.supportsShareableVAO = false;
    ScopedCapabilities capabilities(noVAO);

    GLCallRecorder calls;
    // The name was never generated, which does no harm because the bind must stop at the cache.
    GL::bindVAO(7);
    // With support, changing attributes unbinds the vertex array first, so this covers that path
    // to bindVertexArray as well.
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    GL::bindVAO(0);
    EXPECT_EQ(calls.count(&GLCallTable::bindVertexArray), 0);
}

// The enabled flags of the arrays belong to the bound vertex array object, so changing them while
// one is bound would alter that object instead of the shared default state.
TEST_F(GLStateCacheTest, AttributeChangesUnbindTheVertexArrayFirst)
{
    ASSERT_TRUE(Configuration::getInstance()->supportsShareableVAO());
    GLuint vao = 0;
    glCalls.genVertexArrays(1, &vao);
    ASSERT_NE(vao, 0u);

    GLCallRecorder calls;
    GL::bindVAO(vao);
    GL::bindVAO(vao);
    EXPECT_EQ(calls.count(&GLCallTable::bindVertexArray), 1);
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING_OES), static_cast<GLint>(vao));

    // Same flags as cached, yet the vertex array is unbound.
    GL::enableVertexAttribs(0);
    // One bind of the object and one of 0.
    EXPECT_EQ(calls.count(&GLCallTable::bindVertexArray), 2);
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING_OES), 0);
    glCalls.deleteVertexArrays(1, &vao);
}

TEST_F(GLStateCacheTest, InvalidationForgetsEverythingAndResetsTheMatrixStacks)
{
    auto* director = tesmo::Director::getInstance();
    // The depth is now 2. Invalidation brings it back to 1, so this test has no popMatrix of its
    // own.
    director->pushMatrix(tesmo::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    const GLuint program = linkedProgram();
    GL::useProgram(program);
    GL::blendFunc(GL_ONE, GL_ZERO);
    GL::bindTexture2D(textures[0]);

    GL::invalidateStateCache();
    EXPECT_EQ(director->getMatrixStackDepth(tesmo::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), 1u);

    // Recording starts after the invalidation, so just the repeated calls count. GL already holds
    // each of these values, yet the cache must send them again.
    GLCallRecorder calls;
    GL::useProgram(program);
    GL::blendFunc(GL_ONE, GL_ZERO);
    GL::bindTexture2D(textures[0]);
    EXPECT_EQ(calls.count(&GLCallTable::useProgram), 1);
    EXPECT_EQ(calls.count(&GLCallTable::disable), 1);
    EXPECT_EQ(calls.count(&GLCallTable::bindTexture), 1);
    // The active unit is still known to be 0.
    EXPECT_EQ(calls.count(&GLCallTable::activeTexture), 0);
    GL::deleteProgram(program);
}

// The counterpart of full invalidation: the GL side is forgotten, while the matrices pushed by the
// caller stay in place.
TEST_F(GLStateCacheTest, ForgettingGLStateKeepsTheMatrixStacks)
{
    auto* director = tesmo::Director::getInstance();
    director->pushMatrix(tesmo::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    const GLuint program = linkedProgram();
    GL::useProgram(program);
    GL::bindTexture2D(textures[0]);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    // Raw calls the cache does not see, as a script's handler makes them.
    glEnableVertexAttribArray(5);
    // The cache still has array 0 as on and array 5 as off, so both of its entries are now wrong.
    glDisableVertexAttribArray(0);

    GL::forgetGLState();
    EXPECT_EQ(director->getMatrixStackDepth(tesmo::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), 2u);
    // Nothing else takes the pushed matrix off, so it is popped here to leave the stack as it was.
    director->popMatrix(tesmo::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    GLCallRecorder calls;
    GL::useProgram(program);
    GL::bindTexture2D(textures[0]);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    EXPECT_EQ(calls.count(&GLCallTable::useProgram), 1);
    EXPECT_EQ(calls.count(&GLCallTable::bindTexture), 1);
    // The active unit is unknown too, and every array is set: the wanted one on, the others off.
    EXPECT_EQ(calls.count(&GLCallTable::activeTexture), 1);
    // Starts at the opposite of the expected 0, so a query that writes nothing fails.
    GLint enabled = 1;
    glGetVertexAttribiv(5, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0);
    // The wanted array is switched on again, though the cache had it on before forgetting.
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 1);
    GL::deleteProgram(program);
}

} // namespace

namespace
{

// A setting of one direction, its buffer target and its preparation.
struct PixelDirection
{
    // Appears in the trace of a failure, and its first letter selects the alignment setting
    // expected below.
    const char* name;
    GLenum rowLength;
    GLenum skipRows;
    GLenum bufferTarget;
    void (*prepare)(GLint alignment);
};

// Each row follows the order of the fields, so a new setting needs its value in both rows.
constexpr PixelDirection kPixelDirections[] = {
    {"pack", 0x0D02, 0x0D03, 0x88EB, GL::preparePixelPack},
    {"unpack", 0x0CF2, 0x0CF3, 0x88EC, GL::preparePixelUnpack},
};

// Preparing puts back only what someone changed, and remembers what it put back: once nothing has
// changed, preparing is the alignment's one call.
TEST_F(GLStateCacheTest, PreparingPixelTransferCostsOneCallOnceNothingChanged)
{
    for (const PixelDirection& direction : kPixelDirections)
    {
        SCOPED_TRACE(direction.name);
        // Brings settings and buffer to their defaults first, so that the next call has nothing to
        // put back.
        direction.prepare(4);
        GLCallRecorder calls;
        direction.prepare(4);
        EXPECT_EQ(calls.count(&GLCallTable::pixelStorei), 1);
        EXPECT_EQ(calls.count(&GLCallTable::bindBuffer), 0);

        // Two settings and a buffer changed: each goes back once, then nothing does.
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        GL::pixelStore(direction.rowLength, 64);
        GL::pixelStore(direction.skipRows, 3);
        GL::bindBuffer(direction.bufferTarget, buffer);
        // Drops the calls that made the changes, leaving those of prepare alone.
        calls.resetCounts();
        direction.prepare(4);
        // The order counts too: row length and skipped rows go back to 0, then the alignment is
        // set to 4.
        EXPECT_EQ(calls.arguments(&GLCallTable::pixelStorei),
                  (std::vector<std::vector<long long>>{{direction.rowLength, 0}, {direction.skipRows, 0},
                                                       {direction.name[0] == 'p' ? GL_PACK_ALIGNMENT
                                                                                 : GL_UNPACK_ALIGNMENT,
                                                        4}}));
        EXPECT_EQ(calls.arguments(&GLCallTable::bindBuffer),
                  (std::vector<std::vector<long long>>{{direction.bufferTarget, 0}}));
        EXPECT_EQ(glInteger(direction.rowLength), 0);
        EXPECT_EQ(glInteger(direction.skipRows), 0);
        calls.resetCounts();
        direction.prepare(1);
        EXPECT_EQ(calls.count(&GLCallTable::pixelStorei), 1);
        EXPECT_EQ(calls.count(&GLCallTable::bindBuffer), 0);
        // A raw delete is enough, because prepare has already bound 0 and the cache no longer
        // holds this name.
        glDeleteBuffers(1, &buffer);

        // A setting back at 0 by its own hand needs nothing put back either.
        GL::pixelStore(direction.rowLength, 0);
        calls.resetCounts();
        // One call again, for the alignment: the cache learned the 0 from pixelStore itself.
        direction.prepare(4);
        EXPECT_EQ(calls.count(&GLCallTable::pixelStorei), 1);
    }
}

} // namespace
