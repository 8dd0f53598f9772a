// State a script's gl calls change that the engine sets back before it draws again: the samplers
// of an engine program a script wrote, every capability the context accepts, and a render
// texture's pass a failing script call began.

#include "core/LayerColor.h"
#include "core/Scene.h"
#include "renderer/GLProgram.h"
#include "renderer/RenderTexture.h"
#include "renderer/ScriptGLState.h"
#include "renderer/Texture2D.h"
#include "scripting/ScriptedViewTest.h"
#include "sprites-text-menus/Sprite.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace gl_state_after_scripts
{
namespace
{

using Pixel = std::array<std::uint8_t, 4>;
constexpr Pixel kRed = {255, 0, 0, 255};
constexpr Pixel kGreen = {0, 255, 0, 255};

class GLStateAfterScriptsTest : public ScriptedViewTest
{
protected:
    GLStateAfterScriptsTest()
        : ScriptedViewTest("tesmo-gl-after-scripts", "scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene)")
    {
    }

    void TearDown() override
    {
        run("while gl.getError() ~= 0 do end");
        ScriptedViewTest::TearDown();
    }


    // A sprite of one colour at (x, y), drawn 80 x 80.
    Sprite* addSprite(Pixel colour, float x, float y)
    {
        std::vector<unsigned char> pixels;
        for (int i = 0; i < 8 * 8; ++i)
            pixels.insert(pixels.end(), colour.begin(), colour.end());
        auto* texture = new Texture2D();
        EXPECT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                          Texture2D::PixelFormat::RGBA8888, 8, 8, Size(8, 8)));
        texture->autorelease();
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setScale(10);
        sprite->setPosition(Vec2(x, y));
        scene()->addChild(sprite, 1);
        return sprite;
    }
};

// Where a script writes the sampler: a GL node's handler drawn before the sprite (as a node that
// sets its own sampler before using its own program does), or a plain call between frames.
struct SamplerWrite
{
    const char* where;
    const char* script;
};

constexpr SamplerWrite kSamplerWrites[] = {
    {"a GL node's handler",
     "writer = cc.GLNode:create() scene:addChild(writer, -1) "
     "writer:registerScriptDrawHandler(function() pointSampler() writer:unregisterScriptDrawHandler() end)"},
    {"a call between frames", "pointSampler()"},
};

TEST_F(GLStateAfterScriptsTest, ASamplerAScriptWroteInAnEngineProgramIsPointedBack)
{
    Sprite* sprite = addSprite(kRed, 100, 100);
    pass();
    ASSERT_EQ(HeadlessGL::readPixel(100, 100), kRed);
    lua_pushinteger(L, static_cast<lua_Integer>(sprite->getGLProgram()->getProgram()));
    lua_setglobal(L, "engineProgram");
    run("function pointSampler() gl._useProgram(engineProgram) "
        "gl.uniform1i(gl._getUniformLocation(engineProgram, 'CC_Texture0'), 3) end");
    for (const SamplerWrite& write : kSamplerWrites)
    {
        SCOPED_TRACE(write.where);
        run(write.script);
        pass();
        EXPECT_EQ(HeadlessGL::readPixel(100, 100), kRed);
        pass();
        EXPECT_EQ(HeadlessGL::readPixel(100, 100), kRed);
    }
}

// The capabilities the context accepts are found by asking it, which this context's includes
// these three that no list written by hand had.
TEST_F(GLStateAfterScriptsTest, TheCapabilitiesPutBackAreThoseTheContextAccepts)
{
    const std::vector<GLenum>& known = GL::ScriptGLState::knownCapabilities();
    EXPECT_TRUE(std::is_sorted(known.begin(), known.end()));
    for (const GLenum capability : {GLenum{GL_BLEND}, GLenum{GL_DEPTH_TEST}, GLenum{GL_SCISSOR_TEST},
                                    GLenum{0x864F}, GLenum{0x8D65}, GLenum{0x9285}})
        EXPECT_TRUE(std::binary_search(known.begin(), known.end(), capability)) << std::hex << capability;
    for (const GLenum capability : known)
    {
        glIsEnabled(capability);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << std::hex << capability;
    }
}

TEST_F(GLStateAfterScriptsTest, EveryCapabilityAScriptSwitchesIsBackForTheEnginesNextDraw)
{
    addSprite(kRed, 100, 100);
    for (const GLenum capability : GL::ScriptGLState::knownCapabilities())
    {
        SCOPED_TRACE(::testing::Message() << std::hex << capability);
        const GLboolean before = glIsEnabled(capability);
        run(std::string(before != GL_FALSE ? "gl.disable(" : "gl.enable(") + std::to_string(capability) + ")");
        pass();
        EXPECT_EQ(glIsEnabled(capability), before);
        run("while gl.getError() ~= 0 do end");
    }
    EXPECT_EQ(HeadlessGL::readPixel(100, 100), kRed);
}

// Depth clamping shows what lies beyond the far plane: a sprite there stays hidden after a script
// switched it on.
TEST_F(GLStateAfterScriptsTest, ASpriteBeyondTheFarPlaneStaysHiddenAfterAScriptClampedDepth)
{
    constexpr GLenum kDepthClamp = 0x864F;
    Sprite* far = addSprite(kRed, 320, 480);
    far->setScale(60);
    far->setPositionZ(-20000);
    pass();
    const Pixel hidden = HeadlessGL::readPixel(320, 480);
    ASSERT_NE(hidden, kRed);
    // The fault the test guards against shows in this fixture.
    glEnable(kDepthClamp);
    pass();
    glDisable(kDepthClamp);
    ASSERT_EQ(HeadlessGL::readPixel(320, 480), kRed);
    run("gl.enable(" + std::to_string(kDepthClamp) + ")");
    pass();
    EXPECT_EQ(HeadlessGL::readPixel(320, 480), hidden);
    pass();
    EXPECT_EQ(HeadlessGL::readPixel(320, 480), hidden);
}

// A script that fails between a render texture's begin and its end: the frame's scene still goes
// to the window. The failure is the outermost call's, or a nested call's under one that succeeds.
struct FailingPass
{
    const char* where;
    const char* script;
};

constexpr FailingPass kFailingPasses[] = {
    {"the outermost call", "target:begin() error('failed while drawing into the texture')"},
    {"a nested call",
     "local dispatcher = cc.Director:getInstance():getEventDispatcher() "
     "local listener = cc.EventListenerCustom:create('nested', function() "
     "target:begin() error('failed while drawing into the texture') end) "
     "dispatcher:addEventListenerWithFixedPriority(listener, 1) "
     "dispatcher:dispatchEvent(cc.EventCustom:new('nested')) dispatcher:removeEventListener(listener)"},
};

TEST_F(GLStateAfterScriptsTest, ARenderTexturePassAFailedScriptCallBeganEndsWithIt)
{
    scene()->addChild(LayerColor::create(Color4B(0, 255, 0, 255)), 0);
    run("target = cc.RenderTexture:create(16, 16) target:retain()");
    pass();
    ASSERT_EQ(HeadlessGL::readPixel(100, 100), kGreen);
    for (const FailingPass& failing : kFailingPasses)
    {
        SCOPED_TRACE(failing.where);
        // Run by the scheduler before the frame's visit, as a game's update is.
        run(std::string("local scheduler = cc.Director:getInstance():getScheduler() "
                        "local entry entry = scheduler:scheduleScriptFunc(function() "
                        "scheduler:unscheduleScriptEntry(entry) fired = true ") +
            failing.script + " end, 0, false) fired = false");
        ::testing::internal::CaptureStdout();
        for (int frame = 0; frame < 5 && eval("return tostring(fired)") == "false"; ++frame)
            pass();
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ("true", eval("return tostring(fired)"));
        EXPECT_NE(logged.find("failed while drawing into the texture"), std::string::npos) << logged;
        EXPECT_EQ(HeadlessGL::readPixel(100, 100), kGreen);
        EXPECT_EQ(HeadlessGL::readPixel(600, 900), kGreen);
    }
    // A pass begun before the failed call, outside it, stays open for its own end.
    RenderTexture* outside = RenderTexture::create(16, 16);
    outside->begin();
    engine->getLuaStack()->executeString("target:begin() error('failed while drawing into the texture')");
    EXPECT_EQ(RenderTexture::openPassCount(), 1u);
    outside->end();
    EXPECT_EQ(RenderTexture::openPassCount(), 0u);
    pass();
    EXPECT_EQ(HeadlessGL::readPixel(100, 100), kGreen);
    run("target:release()");
}

} // namespace
} // namespace gl_state_after_scripts
} // namespace tesmo::test
