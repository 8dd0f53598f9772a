/*
 * Exercises the per-material record of uniforms, samplers and vertex attributes that is sent to GL
 * when a state is applied. Values are set by name or location on a state, then apply() makes them
 * take effect, and the tests read the outcome from GL itself, from recorded call counts or from
 * drawn pixels. Sampler tests use small programs built from the text below, while the others take
 * built-in programs from the shared cache. The fixture refreshes the GPU limits and the state
 * cache once the context exists, and empties the autorelease pool before it goes.
 */
#include "renderer/GLProgramState.h"

#include "core/AutoreleasePool.h"
#include "core/Configuration.h"
#include "core/PoolManager.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"
#include "support/ScopedCapabilities.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace
{

using tesmo::Configuration;
using tesmo::GLCallTable;
using tesmo::GLProgram;
using tesmo::GLProgramCache;
using tesmo::GLProgramState;
using tesmo::Mat4;
using tesmo::Vec4;
using tesmo::test::GLCallRecorder;
using tesmo::test::ScopedCapabilities;
using Pixel = std::array<std::uint8_t, 4>;

constexpr const char* kSamplerVertex =
    "attribute vec4 a_position; attribute vec2 a_texCoord; varying vec2 v_uv; "
    "void main() { gl_Position = CC_MVPMatrix * a_position; v_uv = a_texCoord; }";
// The three samplers all feed the sum, since a linker may drop a uniform that does not affect the
// output and its name would then have no location.
constexpr const char* kSamplerFragment =
    "varying vec2 v_uv; uniform sampler2D u_first; uniform sampler2D u_second; uniform sampler2D u_third; "
    "void main() { gl_FragColor = texture2D(u_first, v_uv) + texture2D(u_second, v_uv) "
    "+ texture2D(u_third, v_uv); }";

// Kept at namespace scope because a state given a raw pointer stores the address and not the
// values; the array has to be there when the draw happens.
const GLfloat kFullViewportTriangle[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};

class GLProgramStateTest : public tesmo::test::HeadlessGL
{
protected:
    void SetUp() override
    {
        HeadlessGL::SetUp();
        // Reads the limits from GL, so it needs the context made by the line above.
        Configuration::getInstance()->gatherGPUInfo();
        tesmo::GL::invalidateStateCache();
        // Set directly, after the cache was told to forget, so the unit and the empty binding
        // below start from a known point.
        glActiveTexture(GL_TEXTURE0);
        tesmo::GL::bindTexture2DN(0, 0);
        tesmo::GL::blendFunc(GL_ONE, GL_ZERO);
        // Reserves names without images. That is enough because the tests that use them look at
        // bindings and units and do not draw.
        glGenTextures(2, textures);
    }
    void TearDown() override
    {
        tesmo::GL::deleteTexture(textures[0]);
        tesmo::GL::deleteTexture(textures[1]);
        tesmo::GL::enableVertexAttribs(0);
        // States and programs made by the create functions are released here, while the context
        // can still delete their GL objects.
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        HeadlessGL::TearDown();
    }

    // Builds a new program at each call, so two calls give two programs with the same source. The
    // pool owns the result; a test that keeps it past a pool clear would have to retain it.
    static GLProgram* samplerProgram()
    {
        GLProgram* program = GLProgram::createWithByteArrays(kSamplerVertex, kSamplerFragment);
        EXPECT_NE(program, nullptr);
        return program;
    }

    // Asks GL for the unit the sampler holds, not the state for the unit it recorded. A failed
    // query leaves -1, which is no valid unit.
    static GLint samplerUnitInGL(GLProgram* program, const char* name)
    {
        GLint unit = -1;
        glGetUniformiv(program->getProgram(), program->getUniformLocation(name), &unit);
        return unit;
    }

    // Borrowed from the shared cache: callers do not release it. An unknown key gives null.
    static GLProgram* builtin(const char* key) { return GLProgramCache::getInstance()->getGLProgram(key); }

    GLuint textures[2] = {};
};

TEST_F(GLProgramStateTest, SamplersGetUnitsFromOneUpAndKeepThem)
{
    GLProgram* program = samplerProgram();
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);

    state->setUniformTexture("u_first", textures[0]);
    state->setUniformTexture("u_second", textures[1]);
    // Swaps the texture and keeps the unit. After the call below too, unit 1 holds textures[1] and
    // unit 2 holds textures[0], the reverse of the first assignment.
    state->setUniformTexture("u_first", textures[1]);
    EXPECT_EQ(state->getTextureUnit("u_first"), 1);
    EXPECT_EQ(state->getTextureUnit("u_second"), 2);
    // By location it is the same sampler, so the same unit.
    state->setUniformTexture(program->getUniformLocation("u_second"), textures[0]);
    EXPECT_EQ(state->getTextureUnit("u_second"), 2);
    // Declared but not set: a unit is given out at the first texture, not when the state is
    // created.
    EXPECT_EQ(state->getTextureUnit("u_third"), -1);

    GLCallRecorder calls;
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(samplerUnitInGL(program, "u_first"), 1);
    EXPECT_EQ(samplerUnitInGL(program, "u_second"), 2);
    // One bind for each sampler that was given a texture; u_third has none and costs no call.
    EXPECT_EQ(calls.count(&GLCallTable::bindTexture), 2);
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(textures[1]));
    glActiveTexture(GL_TEXTURE2);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(textures[0]));
    // The raw calls above moved the active unit without the state cache knowing. Unit 0 is put
    // back and the cache told to forget, so later binds are not skipped on stale knowledge.
    glActiveTexture(GL_TEXTURE0);
    tesmo::GL::invalidateStateCache();
}

TEST_F(GLProgramStateTest, RefusesSamplersBeyondTheUnitLimit)
{
    EXPECT_EQ(GLProgramState::getTextureUnitLimit(), tesmo::GL::kMaxTextureUnits);
    Configuration::Capabilities few = Configuration::getInstance()->getCapabilities();
    // With a limit of 3 the units are 0 to 2. Samplers start at 1, so u_first takes 1, u_second
    // takes 2 and u_third would need 3.
    few.maxTextureUnits = 3;
    // Has to be in place before the textures are set, since that is when units are given out.
    ScopedCapabilities capabilities(few);
    EXPECT_EQ(GLProgramState::getTextureUnitLimit(), 3);

    GLProgram* program = samplerProgram();
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    state->setUniformTexture("u_first", textures[0]);
    state->setUniformTexture("u_second", textures[0]);
    testing::internal::CaptureStdout();
    state->setUniformTexture("u_third", textures[0]);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("no texture unit left for sampler u_third"), std::string::npos) << output;
    EXPECT_EQ(state->getTextureUnit("u_third"), -1);
    // The refused sampler keeps its record but not the texture, so the id stays 0.
    EXPECT_EQ(state->getUniformValue("u_third")->getTextureId(), 0u);
}

TEST_F(GLProgramStateTest, CountsUserUniformsAndIgnoresUnknownNames)
{
    GLProgramState* withoutUniforms =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    ASSERT_NE(withoutUniforms, nullptr);
    // The program's own CC_ uniforms do not count; the number covers what a user may set.
    EXPECT_EQ(withoutUniforms->getUniformCount(), 0u);
    withoutUniforms->setUniformFloat("u_undeclared", 1.0f);
    withoutUniforms->setUniformTexture("u_undeclared", textures[0]);
    // An undeclared name is dropped without creating a record, so a misspelt uniform does not grow
    // the state.
    EXPECT_EQ(withoutUniforms->getUniformCount(), 0u);
    EXPECT_EQ(withoutUniforms->getTextureUnit("u_undeclared"), -1);

    GLProgramState* uColor = GLProgramState::create(builtin(GLProgram::SHADER_NAME_POSITION_U_COLOR));
    EXPECT_EQ(uColor->getUniformCount(), 2u); // u_color and u_pointSize, set or not
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("NoSuchProgram"), nullptr);
}

TEST_F(GLProgramStateTest, NodesOfOneProgramShareOneState)
{
    GLProgram* program = builtin(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    GLProgramState* first = GLProgramState::getOrCreateWithGLProgram(program);
    GLProgramState* second = GLProgramState::getOrCreateWithGLProgram(program);
    EXPECT_EQ(first, second);
    // Two lookups added no reference for the caller: whoever keeps the state has to retain it.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    // Set through one pointer and applied through the other. Because the state is shared, a value
    // set for one node reaches the others that use this program; a node needing its own values
    // takes GLProgramState::create() instead.
    first->setUniformFloat("u_pointSize", 3.0f);
    GLCallRecorder calls;
    second->apply(Mat4::IDENTITY);
    GLfloat pointSize = 0.0f;
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_pointSize"), &pointSize);
    EXPECT_EQ(pointSize, 3.0f);
}

TEST_F(GLProgramStateTest, AttributesStayUntouchedWhileNoneIsEnabled)
{
    GLProgramState* state = GLProgramState::create(builtin(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    // Counts the attributes the program declares, whether or not data was given for them.
    EXPECT_EQ(state->getVertexAttribCount(), 3u);
    GLCallRecorder calls;
    state->applyAttributes(true);
    // With no attribute set the state leaves GL's arrays as they are, even when asked to apply the
    // flags. Geometry set up elsewhere can then be drawn with this state.
    EXPECT_EQ(calls.totalCount(), 0);

    state->setVertexAttribPointer("a_undeclared", 2, GL_FLOAT, GL_FALSE, 0, kFullViewportTriangle);
    // Flags mark the attributes that have data. An undeclared name has no index to mark, so the
    // call changes nothing.
    EXPECT_EQ(state->getVertexAttribsFlags(), 0u);
    state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0,
                                  kFullViewportTriangle);
    EXPECT_EQ(state->getVertexAttribsFlags(), static_cast<uint32_t>(tesmo::GL::VERTEX_ATTRIB_FLAG_TEX_COORD));
}

TEST_F(GLProgramStateTest, OffsetsAreFedOnlyWhileAnArrayBufferIsBound)
{
    GLProgramState* state = GLProgramState::create(builtin(GLProgram::SHADER_NAME_POSITION_U_COLOR));
    state->setVertexAttribOffset(GLProgram::ATTRIBUTE_NAME_POSITION, 2, GL_FLOAT, GL_FALSE, 0, 16);
    // Applies the state, then returns what GL itself holds for the position: whether its array is
    // enabled, and its pointer.
    auto appliedPosition = [&]
    {
        state->applyAttributes(true);
        GLint enabled = 0;
        glGetVertexAttribiv(GLProgram::VERTEX_ATTRIB_POSITION, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(GLProgram::VERTEX_ATTRIB_POSITION, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        return std::make_pair(enabled != 0, pointer);
    };
    // Without a buffer GL would read the offset as an address: the array stays off.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_FALSE(appliedPosition().first);

    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // With a buffer bound, GL keeps the pointer argument as a byte offset, so 16 comes back
    // unchanged. The buffer needs no storage because nothing is drawn.
    EXPECT_EQ(appliedPosition(), std::make_pair(true, reinterpret_cast<void*>(16)));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    // The position array was left enabled for the buffer just deleted, and a later draw must not
    // read through it.
    tesmo::GL::enableVertexAttribs(0);
}

TEST_F(GLProgramStateTest, CallbacksSendInsteadOfStoredValues)
{
    GLProgram* program = builtin(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    GLProgramState* state = GLProgramState::create(program);
    int calls = 0;
    // The callback captures locals by reference, which holds because the state is applied within
    // this test and no later.
    state->setUniformCallback("u_pointSize",
                              [&](GLProgram* p, tesmo::Uniform* uniform)
                              {
                                  ++calls;
                                  EXPECT_EQ(p, program);
                                  EXPECT_EQ(uniform->name, "u_pointSize");
                              });
    // Uniform calls go to the program in use, so it is made current before applyUniforms() is
    // called on its own.
    program->use();
    state->applyUniforms();
    EXPECT_EQ(calls, 1);
    // A stored value ends the callback's use.
    state->setUniformFloat("u_pointSize", 2.0f);
    state->applyUniforms();
    // Still 1: the float replaced the callback in the same record, so the second apply sent 2.0
    // and did not call back.
    EXPECT_EQ(calls, 1);
}

TEST_F(GLProgramStateTest, DrawsThroughTheStateAlsoAfterTheProgramsAreRebuilt)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgramState* state =
        GLProgramState::create(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR));
    // The test's own reference, paired with the release() at the end, keeps the state through the
    // reload whatever happens to the pool.
    state->retain();
    // Sets the uniform and the attribute afresh each time, so the second call looks both names up
    // in the rebuilt program.
    auto drawInColour = [&](const Vec4& colour)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        state->setUniformVec4("u_color", colour);
        state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 2, GL_FLOAT, GL_FALSE, 0,
                                      kFullViewportTriangle);
        state->apply(Mat4::IDENTITY);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        return readPixel(kWidth / 2, kHeight / 2);
    };
    EXPECT_EQ(drawInColour(Vec4(0.0f, 1.0f, 0.0f, 1.0f)), (Pixel{0, 255, 0, 255}));

    // After a lost context the programs are rebuilt in place; the state's records are
    // read again instead of pointing at the old ones.
    std::array<GLuint, GLProgramCache::kBuiltinProgramCount> oldNames{};
    for (int kind = 0; kind < GLProgramCache::kBuiltinProgramCount; ++kind)
        oldNames[static_cast<size_t>(kind)] =
            cache->getGLProgram(GLProgramCache::keyForKind(kind))->getProgram();
    // Stops here on failure, as the draw below would say nothing about the state if its program
    // were not rebuilt.
    ASSERT_TRUE(cache->reloadDefaultGLPrograms());
    for (GLuint name : oldNames)
        tesmo::GL::deleteProgram(name);

    // Magenta shares no channel with the earlier green, so a value left over from before the
    // reload would show.
    EXPECT_EQ(drawInColour(Vec4(1.0f, 0.0f, 1.0f, 1.0f)), (Pixel{255, 0, 255, 255}));
    // The records were replaced and not appended to: a second set would make this 4.
    EXPECT_EQ(state->getUniformCount(), 2u);
    state->release();
}

TEST_F(GLProgramStateTest, OwnedAttributeValuesOutliveTheCallersCopy)
{
    GLProgramState* state = GLProgramState::create(builtin(GLProgram::SHADER_NAME_POSITION_U_COLOR));
    state->setUniformVec4("u_color", Vec4(0.0f, 0.0f, 1.0f, 1.0f));
    // Clears to black first, so a blue centre means the triangle was drawn this time and is not
    // left from the draw before.
    auto drawnCentre = [&]
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        state->apply(Mat4::IDENTITY);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        return readPixel(kWidth / 2, kHeight / 2);
    };
    {
        // Lives in its own block so that the vector is gone before the draw; the state has to hold
        // its own values by then.
        std::vector<GLfloat> values(std::begin(kFullViewportTriangle), std::end(kFullViewportTriangle));
        state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 2, GL_FLOAT, GL_FALSE, 0, values);
    }
    EXPECT_EQ(drawnCentre(), (Pixel{0, 0, 255, 255}));

    // Replaced by values that miss the centre: the first ones are freed, the new ones drawn.
    state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 2, GL_FLOAT, GL_FALSE, 0,
                                  std::vector<GLfloat>{-1.0f, -1.0f, -0.5f, -1.0f, -1.0f, -0.5f});
    // The new triangle's long edge lies on x + y = -1.5, while the centre has x + y = 0 and falls
    // outside it, so the clear colour shows.
    EXPECT_EQ(drawnCentre(), (Pixel{0, 0, 0, 255}));
    // A caller's pointer takes over from owned values.
    state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 2, GL_FLOAT, GL_FALSE, 0,
                                  kFullViewportTriangle);
    EXPECT_EQ(drawnCentre(), (Pixel{0, 0, 255, 255}));
}

// Units belong to a program's samplers, so a change of program forgets them. u_second held unit 2
// behind u_first; set first on the new program it gets unit 1, and u_first has none until it is
// set again.
TEST_F(GLProgramStateTest, AnotherProgramStartsTheUnitsAfresh)
{
    GLProgramState* state = GLProgramState::create(samplerProgram());
    state->setUniformTexture("u_first", textures[0]);
    state->setUniformTexture("u_second", textures[0]);
    state->setGLProgram(samplerProgram());
    state->setUniformTexture("u_second", textures[0]);
    EXPECT_EQ(state->getTextureUnit("u_second"), 1);
    EXPECT_EQ(state->getTextureUnit("u_first"), -1);
}

} // namespace
