/*
 * Checks the program cache against a live GL context by linking programs, drawing with them and
 * reading pixels back. The fixture puts the GL state cache and blending into a known state before
 * a test and empties the autorelease pool before the context is torn down. Colour checks clear to
 * blue, draw one oversized triangle and compare exact pixels, so a missed draw or a wrong uniform
 * shows at once. Tests of building and reloading compare GLProgram pointers and GL names
 * separately, because a reload replaces the GL object behind a pointer that callers go on holding.
 */
#include "renderer/GLProgramCache.h"

#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{

using tesmo::GLCallTable;
using tesmo::GLProgram;
using tesmo::GLProgramCache;
using tesmo::test::GLCallRecorder;
using Pixel = std::array<std::uint8_t, 4>;

class GLProgramCacheTest : public tesmo::test::HeadlessGL
{
protected:
    void SetUp() override
    {
        HeadlessGL::SetUp();
        tesmo::GL::invalidateStateCache();
        // Source times one plus destination times zero: the shader's output replaces the pixel, so
        // red over the blue clear reads exactly 255, 0, 0, 255.
        tesmo::GL::blendFunc(GL_ONE, GL_ZERO);
    }
    void TearDown() override
    {
        tesmo::GL::enableVertexAttribs(0);
        // Autoreleased objects go while the context is still up, since deleting a program needs
        // GL; hence before the base TearDown().
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        HeadlessGL::TearDown();
    }

    // One triangle covering the whole viewport, in clip coordinates.
    static void drawFullViewportTriangle()
    {
        // Static because GL keeps the address of a client array and reads it at the draw. The long
        // edge runs along x + y = 2 and so touches the viewport's far corner at (1, 1); the rest
        // of the square lies inside.
        static const GLfloat corners[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
        tesmo::GL::enableVertexAttribs(tesmo::GL::VERTEX_ATTRIB_FLAG_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, corners);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    static GLint linkStatus(const GLProgram* program)
    {
        // A query that fails leaves this variable alone, so an invalid program reads as not
        // linked.
        GLint status = GL_FALSE;
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &status);
        return status;
    }

    // Draws with "ShaderPosition_uColor" in the colour and returns the centre pixel.
    static Pixel drawUniformColour(GLProgram* program, float r, float g, float b, float a)
    {
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Uniform calls write to the program in use, so this has to come before the two sends
        // below.
        program->use();
        program->setUniformsForBuiltins(tesmo::Mat4::IDENTITY);
        program->setUniformLocationWith4f(program->getUniformLocation("u_color"), r, g, b, a);
        drawFullViewportTriangle();
        return readPixel(kWidth / 2, kHeight / 2);
    }
};

TEST_F(GLProgramCacheTest, EveryBuiltinProgramCompilesAndLinks)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    for (int kind = 0; kind < GLProgramCache::kBuiltinProgramCount; ++kind)
    {
        const char* key = GLProgramCache::keyForKind(kind);
        ASSERT_NE(key, nullptr);
        SCOPED_TRACE(key);
        GLProgram* program = cache->getGLProgram(key);
        ASSERT_NE(program, nullptr);
        EXPECT_NE(program->getProgram(), 0u);
        EXPECT_EQ(linkStatus(program), GL_TRUE);
    }
    // Valid kinds run from 0 to kBuiltinProgramCount - 1; the values just outside both ends give
    // null, not a read past the table.
    EXPECT_EQ(GLProgramCache::keyForKind(GLProgramCache::kBuiltinProgramCount), nullptr);
    EXPECT_EQ(GLProgramCache::keyForKind(-1), nullptr);
    EXPECT_EQ(cache->getGLProgram("NoSuchProgram"), nullptr);
    EXPECT_FALSE(cache->loadDefaultGLProgram(cache->getGLProgram(GLProgram::SHADER_3D_POSITION), 18));
}

TEST_F(GLProgramCacheTest, LengthTextureProgramTakesItsTexCoordAtIndexTwo)
{
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
    ASSERT_NE(program, nullptr);
    // This shader spells the name with a small c. GLSL names are case sensitive, so a binding made
    // for "a_texCoord" alone would not fix this one's index.
    EXPECT_EQ(program->getAttribLocation("a_texcoord"), GLProgram::VERTEX_ATTRIB_TEX_COORD);
    EXPECT_EQ(program->getAttribLocation("a_position"), GLProgram::VERTEX_ATTRIB_POSITION);
    EXPECT_EQ(program->getAttribLocation("a_color"), GLProgram::VERTEX_ATTRIB_COLOR);
}

TEST_F(GLProgramCacheTest, UniformColourProgramDrawsItsColour)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(drawUniformColour(program, 1.0f, 0.0f, 0.0f, 1.0f), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(0, 0), (Pixel{255, 0, 0, 255}));
    // The corner nearest the triangle's long edge, the first to stay blue if the geometry fell
    // short.
    EXPECT_EQ(readPixel(kWidth - 1, kHeight - 1), (Pixel{255, 0, 0, 255}));
}

TEST_F(GLProgramCacheTest, ReloadKeepsIdentityAndTheNextSendReachesGL)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* program = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    ASSERT_NE(program, nullptr);
    // Also fills the program's uniform cache with red and the matrix, which the sends after the
    // reload repeat on purpose.
    EXPECT_EQ(drawUniformColour(program, 1.0f, 0.0f, 0.0f, 1.0f), (Pixel{255, 0, 0, 255}));

    // The context is still alive here, so the old GL objects are deleted by hand.
    std::array<GLuint, GLProgramCache::kBuiltinProgramCount> oldNames{};
    // Names are collected before the reload because afterwards the programs answer with their new
    // ones. Asking for each key also builds those not yet built.
    for (int kind = 0; kind < GLProgramCache::kBuiltinProgramCount; ++kind)
        oldNames[static_cast<size_t>(kind)] =
            cache->getGLProgram(GLProgramCache::keyForKind(kind))->getProgram();
    EXPECT_TRUE(cache->reloadDefaultGLPrograms());
    for (GLuint name : oldNames)
        tesmo::GL::deleteProgram(name);

    EXPECT_EQ(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR), program);
    EXPECT_EQ(linkStatus(program), GL_TRUE);
    GLCallRecorder calls;
    EXPECT_EQ(drawUniformColour(program, 1.0f, 0.0f, 0.0f, 1.0f), (Pixel{255, 0, 0, 255}));
    // The same red as before the reload. Had the old cached value survived, the send would be
    // skipped and the count would be 0.
    EXPECT_EQ(calls.count(&GLCallTable::uniform4f), 1);
    EXPECT_EQ(calls.count(&GLCallTable::uniformMatrix4fv), 1);
}

TEST_F(GLProgramCacheTest, TheSharedCacheBuildsEachProgramWhenFirstAskedFor)
{
    // An earlier test may have filled the shared cache, which would hide when a program is built.
    GLProgramCache::destroyInstance();
    GLProgramCache* cache = GLProgramCache::getInstance();
    // Nothing was built with the cache: the first program asked for is the next object made.
    GLProgram* colour = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
    ASSERT_NE(colour, nullptr);
    // IDs are handed out in order of construction, so a program built along with the cache would
    // have taken this number.
    EXPECT_EQ(colour->_ID, cache->_ID + 1);
    EXPECT_EQ(linkStatus(colour), GL_TRUE);
    EXPECT_EQ(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR), colour);

    // A key emptied by a caller stays empty until a reload, as when every program was built up front.
    cache->addGLProgram(nullptr, GLProgram::SHADER_NAME_POSITION_TEXTURE);
    // A key holding null differs from a key not yet asked for: the lookup returns the null and
    // does not build.
    EXPECT_EQ(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE), nullptr);
    // Just one old GL name to delete here: this is the one program built so far, and the emptied
    // key has none.
    const GLuint oldName = colour->getProgram();
    EXPECT_TRUE(cache->reloadDefaultGLPrograms());
    tesmo::GL::deleteProgram(oldName);
    EXPECT_EQ(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR), colour);
    EXPECT_NE(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE), nullptr);

    // Another cache starts empty and builds only when told to.
    GLProgramCache own;
    EXPECT_EQ(own.getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR), nullptr);
    EXPECT_TRUE(own.loadDefaultGLPrograms());
    EXPECT_NE(own.getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR), nullptr);
    EXPECT_NE(own.getGLProgram(GLProgram::SHADER_3D_SKINPOSITION_TEXTURE), nullptr);
    // Leaves no shared cache behind, so the next getInstance() makes a new one.
    GLProgramCache::destroyInstance();
}

TEST_F(GLProgramCacheTest, AddingReplacesAndReleasesTheOldProgram)
{
    GLProgramCache cache;
    // Starts with one reference, the test's own; the cache adds a second when the program is
    // added.
    auto* first = new GLProgram();
    auto* second = new GLProgram();
    cache.addGLProgram(first, "key");
    EXPECT_EQ(first->getReferenceCount(), 2u);
    cache.addGLProgram(first, "key");
    // Adding the program already stored under the key must not add a reference, or it would leak
    // when replaced.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    cache.addGLProgram(second, "key");
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    EXPECT_EQ(cache.getGLProgram("key"), second);
    first->release();
    second->release();
    // What is left is the cache's reference, still held because the cache lives to the end of the
    // test.
    EXPECT_EQ(second->getReferenceCount(), 1u);
}

} // namespace
