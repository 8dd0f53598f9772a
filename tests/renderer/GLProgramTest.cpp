#include "renderer/GLProgram.h"

#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "platform/FileUtils.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{

using tesmo::GLCallTable;
using tesmo::GLProgram;
using tesmo::Mat4;
using tesmo::test::GLCallRecorder;

constexpr const char* kVertex =
    "attribute vec4 a_position; attribute vec4 a_color; attribute vec2 a_custom; "
    "varying vec4 v_color; "
    "void main() { gl_Position = CC_MVPMatrix * a_position + vec4(a_custom, 0.0, 0.0); "
    "v_color = a_color; }";
constexpr const char* kFragment =
    "varying vec4 v_color; uniform vec4 u_colors[4]; uniform float u_scale; "
    "uniform float CC_alpha_value; "
    "void main() { gl_FragColor = v_color * u_scale + u_colors[0] + u_colors[3] "
    "+ vec4(CC_alpha_value); }";

class GLProgramTest : public tesmo::test::HeadlessGL
{
protected:
    void SetUp() override
    {
        HeadlessGL::SetUp();
        tesmo::GL::invalidateStateCache();
    }
    void TearDown() override
    {
        // Deletes the programs the test made while the context is current.
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        HeadlessGL::TearDown();
    }
};

TEST_F(GLProgramTest, AShaderThatDoesNotCompileIsLoggedAndRefused)
{
    // A text is named once a process: a comment makes this one new however often the test runs.
    static int runs = 0;
    const std::string broken = "void main() { gl_FragColor = missing; } // " + std::to_string(++runs);
    testing::internal::CaptureStdout();
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, broken.c_str());
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(program, nullptr);
    EXPECT_NE(output.find("the fragment shader does not compile:\n"), std::string::npos) << output;
    EXPECT_NE(output.find("missing"), std::string::npos) << "the info log names the fault: " << output;

    // Built by hand, the failed shader's log stays readable.
    GLProgram manual;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(manual.initWithByteArrays("void main() { gl_Position = nothing; }", kFragment));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(manual.getVertexShaderLog().find("nothing"), std::string::npos);
}

TEST_F(GLProgramTest, AProgramThatDoesNotLinkIsLoggedAndRefused)
{
    testing::internal::CaptureStdout();
    GLProgram* program = GLProgram::createWithByteArrays(
        "attribute vec4 a_position; void main() { gl_Position = a_position; }",
        "varying vec4 v_notWritten; void main() { gl_FragColor = v_notWritten; }");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(program, nullptr);
    EXPECT_NE(output.find("does not link:\n"), std::string::npos) << output;
    EXPECT_NE(output.find("v_notWritten"), std::string::npos) << output;
}

TEST_F(GLProgramTest, RecordsAttributesAndUserUniforms)
{
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(program, nullptr);

    ASSERT_NE(program->getVertexAttrib("a_position"), nullptr);
    EXPECT_EQ(program->getVertexAttrib("a_position")->index, 0u);
    ASSERT_NE(program->getVertexAttrib("a_color"), nullptr);
    EXPECT_EQ(program->getVertexAttrib("a_color")->index, 1u);
    ASSERT_NE(program->getVertexAttrib("a_custom"), nullptr);
    EXPECT_EQ(program->getVertexAttrib("a_custom")->type, static_cast<GLenum>(GL_FLOAT_VEC2));
    EXPECT_EQ(program->getVertexAttribs().size(), 3u);

    const tesmo::Uniform* colors = program->getUniform("u_colors");
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->size, 4);
    EXPECT_EQ(colors->location, program->getUniformLocation("u_colors[0]"));
    EXPECT_EQ(program->getUniform("u_colors[0]"), nullptr);
    ASSERT_NE(program->getUniform("u_scale"), nullptr);
    // Built-in names are never user uniforms, declared in the header or not.
    EXPECT_EQ(program->getUniform("CC_alpha_value"), nullptr);
    EXPECT_EQ(program->getUniform("CC_MVPMatrix"), nullptr);
    EXPECT_EQ(program->getUserUniforms().size(), 2u);

    EXPECT_NE(program->getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);
    EXPECT_EQ(program->getBuiltinUniformLocation(GLProgram::UNIFORM_TIME), -1);
    EXPECT_EQ(program->getBuiltinUniformLocation(GLProgram::UNIFORM_MAX), -1);
}

// Its own suite, so that a run of it alone (as CTest runs each suite) builds the built-in programs
// before any other: the first takes GL name 1, the name just past "no program".
using GLProgramBuiltinAttributesTest = GLProgramTest;

// Every built-in program answers each of its attributes' locations as GL does, the predefined ones
// at their fixed indices; a program without a GL name answers -1 and asks GL nothing.
TEST_F(GLProgramBuiltinAttributesTest, EveryBuiltinProgramAnswersItsAttributesLocations)
{
    // The indices the engine binds the predefined attributes to, written out here.
    const std::map<std::string, GLint> predefined = {
        {"a_position", 0}, {"a_color", 1}, {"a_texCoord", 2}, {"a_normal", 3}};
    tesmo::GLProgramCache* cache = tesmo::GLProgramCache::getInstance();
    for (int kind = 0; kind < tesmo::GLProgramCache::kBuiltinProgramCount; ++kind)
    {
        const char* key = tesmo::GLProgramCache::keyForKind(kind);
        ASSERT_NE(key, nullptr) << kind;
        SCOPED_TRACE(key);
        GLProgram* program = cache->getGLProgram(key);
        ASSERT_NE(program, nullptr);
        const GLuint name = program->getProgram();
        ASSERT_NE(name, 0u);
        GLint count = 0;
        glGetProgramiv(name, GL_ACTIVE_ATTRIBUTES, &count);
        EXPECT_GT(count, 0);
        bool hasPosition = false;
        for (GLint index = 0; index < count; ++index)
        {
            std::array<GLchar, 64> attribute{};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveAttrib(name, static_cast<GLuint>(index), static_cast<GLsizei>(attribute.size()),
                              nullptr, &size, &type, attribute.data());
            const std::string attributeName = attribute.data();
            SCOPED_TRACE(attributeName);
            const GLint location = program->getAttribLocation(attributeName);
            EXPECT_EQ(location, glGetAttribLocation(name, attributeName.c_str()));
            EXPECT_GE(location, 0);
            const auto fixed = predefined.find(attributeName);
            if (fixed != predefined.end())
            {
                EXPECT_EQ(location, fixed->second);
            }
            hasPosition = hasPosition || attributeName == "a_position";
        }
        EXPECT_TRUE(hasPosition);
        EXPECT_EQ(program->getAttribLocation("a_notDeclared"), -1);
    }
    // Both ends of the registry: the kinds past it name no program.
    EXPECT_EQ(tesmo::GLProgramCache::keyForKind(-1), nullptr);
    EXPECT_EQ(tesmo::GLProgramCache::keyForKind(tesmo::GLProgramCache::kBuiltinProgramCount), nullptr);

    GLProgram unbuilt;
    EXPECT_EQ(unbuilt.getProgram(), 0u);
    EXPECT_EQ(unbuilt.getAttribLocation("a_position"), -1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a program without a GL name asked GL";
}

// Linked, a program needs its shader objects no more: both are flagged for deletion, to go with it.
TEST_F(GLProgramTest, ALinkedProgramLetsItsShadersGo)
{
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(program, nullptr);
    GLuint shaders[2] = {};
    GLsizei attached = 0;
    glGetAttachedShaders(program->getProgram(), 2, &attached, shaders);
    ASSERT_EQ(attached, 2);
    for (const GLuint shader : shaders)
    {
        GLint deleted = GL_FALSE;
        glGetShaderiv(shader, GL_DELETE_STATUS, &deleted);
        EXPECT_EQ(deleted, GL_TRUE) << shader;
    }
}

TEST_F(GLProgramTest, UniformCacheSendsEachValueOnceAndNeverLocationMinusOne)
{
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(program, nullptr);
    program->use();
    const GLint scale = program->getUniform("u_scale")->location;
    const GLint colors = program->getUniform("u_colors")->location;

    GLCallRecorder calls;
    program->setUniformLocationWith1f(scale, 0.5f);
    program->setUniformLocationWith1f(scale, 0.5f);
    EXPECT_EQ(calls.count(&GLCallTable::uniform1f), 1);
    program->setUniformLocationWith1f(scale, 0.25f);
    EXPECT_EQ(calls.count(&GLCallTable::uniform1f), 2);
    GLfloat sent = 0.0f;
    glGetUniformfv(program->getProgram(), scale, &sent);
    EXPECT_EQ(sent, 0.25f);

    // The same first element but another length is another value.
    const GLfloat four[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    program->setUniformLocationWith4fv(colors, four, 2);
    program->setUniformLocationWith4fv(colors, four, 4);
    program->setUniformLocationWith4fv(colors, four, 4);
    EXPECT_EQ(calls.count(&GLCallTable::uniform4fv), 2);

    calls.resetCounts();
    program->setUniformLocationWith4f(-1, 1, 2, 3, 4);
    program->setUniformLocationWith1i(-1, 3);
    program->setUniformLocationWithMatrix4fv(-1, Mat4::IDENTITY.m, 1);
    EXPECT_EQ(calls.totalCount(), 0);
}

TEST_F(GLProgramTest, BuiltinsGoOnlyWhereUsedAndOnlyWhenChanged)
{
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(program, nullptr);
    program->use();

    GLCallRecorder calls;
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    // MVP only: the program has no P, MV, time or random uniform.
    EXPECT_EQ(calls.count(&GLCallTable::uniformMatrix4fv), 1);
    EXPECT_EQ(calls.count(&GLCallTable::uniform4f), 0);

    Mat4 moved;
    Mat4::createTranslation(1.0f, 2.0f, 3.0f, &moved);
    program->setUniformsForBuiltins(moved);
    EXPECT_EQ(calls.count(&GLCallTable::uniformMatrix4fv), 2);
    GLfloat mvp[16] = {};
    glGetUniformfv(program->getProgram(), program->getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX),
                   mvp);
    // The Director's projection is the identity, so MVP is the model-view.
    EXPECT_EQ(mvp[12], 1.0f);
    EXPECT_EQ(mvp[13], 2.0f);
    EXPECT_EQ(mvp[14], 3.0f);
}

TEST_F(GLProgramTest, TimeUniformsFollowTheDirectorsClock)
{
    GLProgram* program =
        GLProgram::createWithByteArrays("attribute vec4 a_position; void main() { gl_Position = a_position + "
                                        "CC_Time + CC_SinTime + CC_CosTime; }",
                                        "void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_NE(program, nullptr);
    program->use();
    GLCallRecorder calls;
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    EXPECT_EQ(calls.count(&GLCallTable::uniform4f), 3);
    EXPECT_EQ(calls.count(&GLCallTable::uniformMatrix4fv), 0);

    const auto* director = tesmo::Director::getInstance();
    const auto t = static_cast<float>(director->getTotalFrames() * director->getAnimationInterval());
    GLfloat cosTime[4] = {};
    glGetUniformfv(program->getProgram(), program->getBuiltinUniformLocation(GLProgram::UNIFORM_COS_TIME),
                   cosTime);
    EXPECT_FLOAT_EQ(cosTime[3], std::cos(t));
}

TEST_F(GLProgramTest, ARebuiltProgramGetsEveryValueAgain)
{
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(program, nullptr);
    program->use();
    program->setUniformLocationWith1f(program->getUniform("u_scale")->location, 0.5f);
    const GLuint oldName = program->getProgram();

    program->reset();
    EXPECT_EQ(program->getProgram(), 0u);
    ASSERT_TRUE(program->initWithByteArrays(kVertex, kFragment));
    ASSERT_TRUE(program->link());
    program->updateUniforms();
    program->use();

    GLCallRecorder calls;
    program->setUniformLocationWith1f(program->getUniform("u_scale")->location, 0.5f);
    EXPECT_EQ(calls.count(&GLCallTable::uniform1f), 1);
    // reset() leaves the old GL object alone: it belongs to a context that is gone.
    glDeleteProgram(oldName);
}

// A texel of 128 is 0.50196 at full precision and 0.50195 in a half float: a shader asking for low
// precision that still tells the two apart got its texel, and computed with it, at full precision.
TEST_F(GLProgramTest, TexelsReachShadersAtFullPrecision)
{
    constexpr const char* vertex = "attribute vec4 a_position; void main() { gl_Position = a_position; }";
    constexpr const char* fragment =
        "\n#ifdef GL_ES\n precision lowp float; \n#endif\n void main() { "
        "gl_FragColor = vec4(vec3((texture2D(CC_Texture0, vec2(0.5)).r - 0.501953125) * 65536.0), 1.0); }";
    GLProgram* program = GLProgram::createWithByteArrays(vertex, fragment);
    ASSERT_NE(program, nullptr);
    program->use();

    const std::uint8_t texel[] = {128, 128, 128, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    tesmo::GL::bindTexture2D(texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    tesmo::GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    tesmo::GL::enableVertexAttribs(tesmo::GL::VERTEX_ATTRIB_FLAG_POSITION);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    const auto pixel = readPixel(kWidth / 2, kHeight / 2);
    tesmo::GL::deleteTexture(texture);
    // 0.504 of full brightness at full precision, nothing in a half float.
    EXPECT_NEAR(pixel[0], 128, 2);
}

TEST_F(GLProgramTest, DescriptionPrintsTheWholeAddress)
{
    GLProgram program;
    char expected[128];
    std::snprintf(expected, sizeof(expected),
                  "<GLProgram = %08zX | Program = 0, VertexShader = 0, FragmentShader = 0>",
                  static_cast<size_t>(reinterpret_cast<std::uintptr_t>(&program)));
    EXPECT_EQ(program.getDescription(), expected);
}

TEST_F(GLProgramTest, BuildsFromFiles)
{
    const auto folder = std::filesystem::temp_directory_path() / "tesmo-glprogram-test";
    std::filesystem::create_directories(folder);
    const auto vertexPath = (folder / "shader.vsh").string();
    const auto fragmentPath = (folder / "shader.fsh").string();
    std::ofstream(vertexPath) << kVertex;
    std::ofstream(fragmentPath) << kFragment;

    GLProgram* program = GLProgram::createWithFilenames(vertexPath, fragmentPath);
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->getUniform("u_scale"), nullptr);

    // Short names resolve along the search paths.
    tesmo::FileUtils* files = tesmo::FileUtils::getInstance();
    ASSERT_NE(files, nullptr);
    const std::vector<std::string> savedSearchPaths = files->getSearchPaths();
    files->addSearchPath(folder.string());
    EXPECT_NE(GLProgram::createWithFilenames("shader.vsh", "shader.fsh"), nullptr);
    files->setSearchPaths(savedSearchPaths);

    testing::internal::CaptureStdout();
    EXPECT_EQ(GLProgram::createWithFilenames(vertexPath, (folder / "missing.fsh").string()), nullptr);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("missing.fsh"), std::string::npos) << output;
    std::filesystem::remove_all(folder);
}

} // namespace

namespace
{

// Raw GL set a program's uniform behind its cache: once told, the program sets each value again,
// and a program gone, or a name no program has, is left alone.
TEST_F(GLProgramTest, AProgramToldOfRawUniformWritesSetsItsValuesAgain)
{
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(program, nullptr);
    program->retain();
    const GLint scale = program->getUniformLocation("u_scale");
    program->use();
    program->setUniformLocationWith1f(scale, 0.5f);
    GLCallRecorder calls;
    program->setUniformLocationWith1f(scale, 0.5f);
    EXPECT_EQ(calls.count(&GLCallTable::uniform1f), 0);
    GLProgram::forgetUniformValuesOf(program->getProgram() + 1000);
    program->setUniformLocationWith1f(scale, 0.5f);
    EXPECT_EQ(calls.count(&GLCallTable::uniform1f), 0);
    GLProgram::forgetUniformValuesOf(program->getProgram());
    program->setUniformLocationWith1f(scale, 0.5f);
    program->setUniformLocationWith1f(scale, 0.5f);
    EXPECT_EQ(calls.count(&GLCallTable::uniform1f), 1);

    const GLuint name = program->getProgram();
    program->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    // Under the address sanitizer, a program remembered past its end would be read here.
    GLProgram::forgetUniformValuesOf(name);
}

} // namespace
