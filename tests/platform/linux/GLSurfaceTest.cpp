/*
 * Checks the GL surface by clearing it to known colours and reading pixels back. Most tests use
 * the offscreen surface that the HeadlessGL fixture provides, and look at its formats, swaps,
 * resizing and the objects it shares with a second surface. GL calls act on whichever surface is
 * current, so the order of creating, destroying and making current matters throughout. The real
 * window is tested in a child process, which the parent starts by running the same test again.
 */
#include "platform/linux/GLSurface.h"
#include "platform/WindowedChildProcess.h"
#include "platform/linux/VideoSystem.h"
#include "support/HeadlessGL.h"
#include "support/ScopedEnvironment.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

using tesmo::platform::GLSurface;
using tesmo::platform::SurfaceSettings;
using tesmo::platform::VideoSystem;
using tesmo::test::HeadlessGL;
using Pixel = std::array<std::uint8_t, 4>;

using GLSurfaceTest = HeadlessGL;

GLint glInteger(GLenum name)
{
    // glGetIntegerv writes nothing when it rejects a name, so the zero is what a failed query
    // returns.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

TEST_F(GLSurfaceTest, OpensOffscreenAsAsked)
{
    EXPECT_FALSE(surface()->isWindowed());
    EXPECT_STREQ(VideoSystem::getDriverName(), "offscreen");
    EXPECT_EQ(surface()->getDepthBits(), 24);
    EXPECT_EQ(surface()->getStencilBits(), 8);
    EXPECT_EQ(glInteger(GL_DEPTH_BITS), 24);
    EXPECT_EQ(glInteger(GL_STENCIL_BITS), 8);
    EXPECT_EQ(glInteger(GL_RED_BITS), 8);
    EXPECT_EQ(glInteger(GL_ALPHA_BITS), 8);
    EXPECT_EQ(glInteger(GL_SAMPLE_BUFFERS), 0);
    // Mesa hands out its newest ES unless told to keep to 2.0, as the test runs do.
    const char* override = std::getenv("MESA_GLES_VERSION_OVERRIDE");
    std::string expected =
        override != nullptr && std::string(override) == "2.0" ? "OpenGL ES 2.0" : "OpenGL ES ";
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test; whatever the driver appends to the version is ignored.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).rfind(expected, 0), 0u);
    EXPECT_EQ(surface()->getPixelWidth(), kWidth);
    EXPECT_EQ(surface()->getPixelHeight(), kHeight);
}

TEST_F(GLSurfaceTest, ClearedColourReadsBackEverywhere)
{
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Each component is a whole number of 255ths, 0.2 * 255 = 51 for instance, so rounding cannot
    // change the result.
    const Pixel expected{51, 102, 153, 255};
    for (auto [x, y] :
         {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}, {128, 77}})
        EXPECT_EQ(readPixel(x, y), expected) << "at " << x << "," << y;
}

// A driver slower than the frames must not queue them all: each swap waits for the frame before.
TEST_F(GLSurfaceTest, AnOffscreenSwapLeavesOneFrameDrawingAtMost)
{
    EXPECT_EQ(surface()->getFramesInFlight(), 0u);
    for (int frame = 1; frame <= 3; ++frame)
    {
        // Blue grows with the frame, to 85, 170 and then 255, so the read-back after the loop
        // tells which frame it found.
        glClearColor(0.0f, 0.0f, static_cast<float>(frame) / 3.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        surface()->swapBuffers();
        // The count stays at 1 instead of growing to 2 and 3, because each swap first waits for
        // the frame before it.
        EXPECT_EQ(surface()->getFramesInFlight(), 1u) << "after frame " << frame;
    }
    // The last frame handed over is the one a read-back finds.
    EXPECT_EQ(readPixel(3, 3), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLSurfaceTest, ResizeKeepsTheContextAndItsObjects)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A generated name becomes a texture only when it is first bound. Without this, glIsTexture
    // would answer false even in an intact context.
    glBindTexture(GL_TEXTURE_2D, texture);

    ASSERT_TRUE(surface()->resize(100, 50));
    EXPECT_EQ(surface()->getPixelWidth(), 100);
    EXPECT_EQ(surface()->getPixelHeight(), 50);
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_EQ(glInteger(GL_STENCIL_BITS), 8);

    glViewport(0, 0, 100, 50);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // This is the last pixel of the new size, so the clear has reached the far corner of the
    // resized buffer.
    EXPECT_EQ(readPixel(99, 49), (Pixel{0, 255, 0, 255}));
    glDeleteTextures(1, &texture);
}

TEST_F(GLSurfaceTest, RefusesSizesOutsideTheLimits)
{
    // The first two pairs spoil one side each, so width and height are both checked; the third is
    // one above the largest side allowed.
    for (auto [width, height] : {std::pair{0, 10}, {10, -1}, {SurfaceSettings::kMaxSide + 1, 10}})
    {
        EXPECT_FALSE(surface()->resize(width, height));
        SurfaceSettings settings;
        settings.width = width;
        settings.height = height;
        EXPECT_EQ(GLSurface::create(settings), nullptr);
    }
    // A refused resize leaves the surface at the size it had.
    EXPECT_EQ(surface()->getPixelWidth(), kWidth);
    EXPECT_EQ(surface()->getPixelHeight(), kHeight);
}

// Objects outlive the view they were made under (texture caches, nodes' buffers and vertex arrays),
// so every surface draws with the same objects under the same names, each into its own buffer.
TEST_F(GLSurfaceTest, ASecondSurfaceDrawsIntoItsOwnBufferWithTheFirstOnesObjects)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Vertex arrays are an extension in ES 2.0, so their functions have to be looked up at run
    // time.
    const auto genVertexArrays = reinterpret_cast<void (*)(GLsizei, GLuint*)>(
        SDL_GL_GetProcAddress("glGenVertexArraysOES"));
    const auto bindVertexArray = reinterpret_cast<void (*)(GLuint)>(SDL_GL_GetProcAddress("glBindVertexArrayOES"));
    ASSERT_NE(genVertexArrays, nullptr);
    GLuint vertexArray = 0;
    genVertexArrays(1, &vertexArray);

    SurfaceSettings settings;
    settings.width = 32;
    settings.height = 16;
    // Creating a surface also makes it current: the drawing below goes to the new one without a
    // makeCurrent call.
    std::unique_ptr<GLSurface> second = GLSurface::create(settings);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(glIsTexture(texture));
    // Contexts that share textures still do not share vertex arrays. Binding this one without an
    // error therefore shows that both surfaces draw with the same context, not merely with shared
    // objects.
    bindVertexArray(vertexArray);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    bindVertexArray(0);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(readPixel(31, 15), (Pixel{255, 0, 0, 255}));
    second.reset();

    // The surface that was current is gone, so the first has to be made current before any further
    // GL call.
    ASSERT_TRUE(surface()->makeCurrent());
    EXPECT_TRUE(glIsTexture(texture));
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // This corner lies far outside the 32 by 16 surface, so the blue can only have gone into the
    // first surface's own buffer.
    EXPECT_EQ(readPixel(kWidth - 1, kHeight - 1), (Pixel{0, 0, 255, 255}));
    glDeleteTextures(1, &texture);
    const auto deleteVertexArrays = reinterpret_cast<void (*)(GLsizei, const GLuint*)>(
        SDL_GL_GetProcAddress("glDeleteVertexArraysOES"));
    deleteVertexArrays(1, &vertexArray);
}

TEST(SurfaceSettings, ReadsTheRunSettings)
{
    tesmo::test::ScopedEnvironment environment;
    // A height of 0 is a number but no usable size, and the width "wide" further down is no number
    // at all; both fall back to the default.
    environment.set("TESMO_WINDOW", "yes").set("TESMO_WINDOW_WIDTH", "800").set("TESMO_WINDOW_HEIGHT", "0");
    SurfaceSettings settings = SurfaceSettings::fromEnvironment();
    EXPECT_TRUE(settings.window);
    EXPECT_EQ(settings.width, 800);
    EXPECT_EQ(settings.height, SurfaceSettings::kDefaultHeight);

    environment.unset("TESMO_WINDOW").set("TESMO_WINDOW_WIDTH", "wide");
    settings = SurfaceSettings::fromEnvironment();
    EXPECT_FALSE(settings.window);
    EXPECT_EQ(settings.width, SurfaceSettings::kDefaultWidth);
}

// The windowed surface needs a video driver of its own, so it runs in a child process.
constexpr const char* kChildVariable = "TESMO_WINDOWED_SURFACE_CHILD";
// This must match the suite and test name of the TEST below, since it tells the child which test
// to run. Rename both together.
constexpr const char* kChildTest = "GLSurfaceWindow.OpensARealWindowWhenAskedAndDisplayIsSet";

// Runs in the child only. There is no fixture here, so it creates its own surface and borrows
// readPixel from the fixture as a static function.
void checkWindowedSurfaceInChild()
{
    SurfaceSettings settings;
    settings.window = true;
    settings.width = 64;
    settings.height = 48;
    std::unique_ptr<GLSurface> surface = GLSurface::create(settings);
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->isWindowed());
    EXPECT_STREQ(VideoSystem::getDriverName(), "x11");
    EXPECT_EQ(surface->getDepthBits(), 24);
    EXPECT_EQ(surface->getStencilBits(), 8);
    EXPECT_EQ(surface->getPixelWidth(), 64);
    glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(HeadlessGL::readPixel(63, 47), (Pixel{255, 255, 0, 255}));
    surface->swapBuffers();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The X server confirms a new size in its own time.
    ASSERT_TRUE(surface->resize(80, 60));
    // SDL learns the new size from window events, so they must be pumped while waiting. A hundred
    // tries of 10 ms allow about one second.
    for (int attempt = 0; attempt < 100 && surface->getPixelWidth() != 80; ++attempt)
    {
        SDL_PumpEvents();
        SDL_Delay(10);
    }
    // Stop here if the size never arrived, because the pixel read below would lie outside the
    // window.
    ASSERT_EQ(surface->getPixelWidth(), 80);
    ASSERT_EQ(surface->getPixelHeight(), 60);
    ASSERT_TRUE(surface->makeCurrent());
    glViewport(0, 0, 80, 60);
    glClearColor(0.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(HeadlessGL::readPixel(79, 59), (Pixel{0, 255, 255, 255}));
}

TEST(GLSurfaceWindow, OpensARealWindowWhenAskedAndDisplayIsSet)
{
    // The variable tells the two runs apart. The parent finds it unset and starts the child;
    // without this branch the child would start yet another one.
    if (tesmo::test::isWindowedChild(kChildVariable))
        checkWindowedSurfaceInChild();
    else
        tesmo::test::runTestInWindowedChild(kChildVariable, kChildTest);
}

} // namespace
