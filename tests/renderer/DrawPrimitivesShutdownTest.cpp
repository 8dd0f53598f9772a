// The Director's shutdown lets go of the program the drawing primitives hold, so a Director
// made afterwards draws primitives with a program of its own context.

#include "core/Director.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace tesmo::test
{
namespace
{

using DrawPrimitivesShutdownTest = HeadlessView;

TEST_F(DrawPrimitivesShutdownTest, ShutdownReleasesTheProgramOfThePrimitives)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    ASSERT_NE(program, nullptr);
    program->retain();
    const unsigned int beforeDrawing = program->getReferenceCount();
    DrawPrimitives::drawPoint(Vec2(1, 1));
    EXPECT_EQ(program->getReferenceCount(), beforeDrawing + 1);

    director->end();
    pass();
    // Only this test's own reference is left: neither the cache nor the primitives hold it.
    EXPECT_EQ(program->getReferenceCount(), 1u);
    program->release();

    director = Director::getInstance();
    attachView(kWidth, kHeight);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawPrimitives::drawSolidRect(Vec2(-1, -1), Vec2(1, 1), Color4F(0, 0, 1, 1));
    EXPECT_EQ(HeadlessGL::readPixel(10, 10), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

} // namespace
} // namespace tesmo::test
