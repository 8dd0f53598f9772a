/*
 * Shares one offscreen GL surface among the tests of a program and brings it to the same state
 * before each: size, current context, empty error queue, default frame buffer and full viewport.
 * After each test it checks that no GL error was left.
 */
#include "support/HeadlessGL.h"

#include <GLES2/gl2.h>

#include <memory>

namespace tesmo::test
{

platform::GLSurface* HeadlessGL::surface()
{
    // Initialised once, so a failed opening stays null and is not tried again.
    static const std::unique_ptr<platform::GLSurface> shared = []
    {
        platform::SurfaceSettings settings;
        settings.title = "Tesmo tests";
        settings.width = kWidth;
        settings.height = kHeight;
        return platform::GLSurface::create(settings);
    }();
    return shared.get();
}

std::vector<std::uint8_t> HeadlessGL::readPixels(int x, int y, int width, int height)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::array<std::uint8_t, 4> HeadlessGL::readPixel(int x, int y)
{
    std::vector<std::uint8_t> pixel = readPixels(x, y, 1, 1);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

void HeadlessGL::SetUp()
{
    platform::GLSurface* gl = surface();
    ASSERT_NE(gl, nullptr) << "the offscreen GL surface could not be opened";
    ASSERT_TRUE(gl->resize(kWidth, kHeight));
    ASSERT_TRUE(gl->makeCurrent());
    // GL can hold several errors, and each call clears one.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
}

void HeadlessGL::TearDown()
{
    // Runs even when SetUp failed, so the surface may be missing.
    if (surface() == nullptr || !surface()->makeCurrent())
        return;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the test left a GL error behind";
}

} // namespace tesmo::test
