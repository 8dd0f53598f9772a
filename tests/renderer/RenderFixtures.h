#pragma once

#include "core/AutoreleasePool.h"
#include "core/Colors.h"
#include "core/Configuration.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/VertexTypes.h"
#include "support/HeadlessGL.h"
#include "support/ScopedCapabilities.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tesmo::test
{

using Pixel = std::array<std::uint8_t, 4>;

inline constexpr Pixel kRed{255, 0, 0, 255};
inline constexpr Pixel kGreen{0, 255, 0, 255};
inline constexpr Pixel kBlue{0, 0, 255, 255};
inline constexpr Pixel kWhite{255, 255, 255, 255};
// The colour every drawing test clears to.
inline constexpr Pixel kClear{0, 0, 0, 255};

// A flat-coloured square of 10 x 10 at the origin, counter-clockwise, in vertex and index buffers of
// its own, as the mesh tests draw it: a program state taking the colour from the mesh command, and
// the buffers. The state is retained; drop releases it and deletes the buffers in the context they
// were made in.
struct SquareMesh
{
    // False when the program does not build.
    bool make()
    {
        GLProgram* program = GLProgram::createWithByteArrays(
            "attribute vec4 a_position; void main() { gl_Position = CC_MVPMatrix * a_position; }",
            "uniform vec4 u_color; void main() { gl_FragColor = u_color; }");
        if (program == nullptr)
            return false;
        state = GLProgramState::create(program);
        state->retain();
        state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glGenBuffers(2, buffers);
        fillBuffers(buffers);
        return true;
    }

    // Puts the square's vertices and indices into a vertex and an index buffer.
    static void fillBuffers(const GLuint (&into)[2])
    {
        const float vertices[] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
        const GLushort indices[] = {0, 1, 2, 0, 2, 3};
        glBindBuffer(GL_ARRAY_BUFFER, into[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, into[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    void drop()
    {
        glDeleteBuffers(2, buffers);
        buffers[0] = buffers[1] = 0;
        if (state != nullptr)
            state->release();
        state = nullptr;
    }

    GLProgramState* state = nullptr;
    GLuint buffers[2] = {};
};

// An axis-aligned quad from (x, y) of the given size, in the vertex order top-left,
// bottom-left, top-right, bottom-right, textured with the whole texture.
inline V3F_C4B_T2F_Quad makeQuad(float x, float y, float width, float height, const Pixel& colour)
{
    const Color4B c(colour[0], colour[1], colour[2], colour[3]);
    V3F_C4B_T2F_Quad quad;
    quad.tl = {Vec3(x, y + height, 0.0f), c, Tex2F(0.0f, 1.0f)};
    quad.bl = {Vec3(x, y, 0.0f), c, Tex2F(0.0f, 0.0f)};
    quad.tr = {Vec3(x + width, y + height, 0.0f), c, Tex2F(1.0f, 1.0f)};
    quad.br = {Vec3(x + width, y, 0.0f), c, Tex2F(1.0f, 0.0f)};
    return quad;
}

// A drawing test on the headless surface: GL state forgotten, the projection maps
// one unit to one pixel with the origin at the bottom left, the surface cleared to
// kClear, and a white 2×2 texture at hand. A test may choose the vertex-array mode
// before it makes renderers.
class RenderTest : public HeadlessGL
{
protected:
    void SetUp() override
    {
        HeadlessGL::SetUp();
        Configuration::getInstance()->gatherGPUInfo();
        GL::invalidateStateCache();
        Mat4 projection;
        Mat4::createOrthographicOffCenter(0.0f, kWidth, 0.0f, kHeight, -1024.0f, 1024.0f, &projection);
        Director::getInstance()->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, projection);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);

        const std::vector<std::uint8_t> white(2 * 2 * 4, 255);
        glGenTextures(1, &whiteTexture);
        GL::bindTexture2D(whiteTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    }

    void TearDown() override
    {
        GL::bindVAO(0);
        GL::enableVertexAttribs(0);
        GL::deleteTexture(whiteTexture);
        GL::blendFunc(GL_ONE, GL_ZERO);
        PoolManager::getInstance()->getCurrentPool()->clear();
        vertexArrays.reset();
        GL::invalidateStateCache();
        HeadlessGL::TearDown();
        // The caches hold programs and textures of this context; a later test's view has a
        // context of its own and must not inherit their names.
        Director* director = Director::getInstance();
        director->end();
        director->mainLoop();
    }

    // False when the driver has no vertex array objects to test with.
    bool useVertexArrays(bool enabled)
    {
        Configuration::Capabilities capabilities = Configuration::getInstance()->getCapabilities();
        if (enabled && !capabilities.supportsShareableVAO)
            return false;
        capabilities.supportsShareableVAO = enabled;
        vertexArrays.emplace(capabilities);
        return true;
    }

    // The state every sprite draws with.
    static GLProgramState* spriteState()
    {
        return GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    }

    GLuint whiteTexture = 0;
    std::optional<ScopedCapabilities> vertexArrays;
};

} // namespace tesmo::test
