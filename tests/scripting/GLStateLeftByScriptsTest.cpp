// GL state a script sets with the module "gl" and leaves behind: the engine's own reads, uploads
// and draws set what they rely on, so they neither read nor write past their memory and still draw
// the right pixels.

#include "core/LayerColor.h"
#include "core/Scene.h"
#include "core/Utils.h"
#include "platform/Image.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderTexture.h"
#include "renderer/Texture2D.h"
#include "scripting/GLProgramScript.h"
#include "scripting/ScriptedViewTest.h"
#include "sprites-text-menus/Sprite.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace gl_state_left_by_scripts
{
namespace
{

using Rgba = std::array<std::uint8_t, 4>;

class GLStateLeftByScriptsTest : public ScriptedViewTest
{
protected:
    GLStateLeftByScriptsTest()
        : ScriptedViewTest("tesmo-gl-state", "scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene)")
    {
    }

    void TearDown() override
    {
        // Back to what a new context has, for the tests after this one.
        for (const char* reset : {"gl.pixelStorei(0x0D02, 0) gl.pixelStorei(0x0D03, 0) gl.pixelStorei(0x0D04, 0)",
                                  "gl.pixelStorei(0x0CF2, 0) gl.pixelStorei(0x0CF3, 0) gl.pixelStorei(0x0CF4, 0)",
                                  "gl.pixelStorei(0x0D05, 4) gl.pixelStorei(0x0CF5, 4)",
                                  "gl._bindFramebuffer(0x8D40, 0) gl.activeTexture(0x84C0)",
                                  "while gl.getError() ~= 0 do end"})
            run(reset);
        ScriptedViewTest::TearDown();
    }


    // A 6 x 4 texture whose every pixel tells its place: red = 40 x column, green = 60 x row.
    static std::vector<unsigned char> placedPixels(int width, int height)
    {
        std::vector<unsigned char> pixels;
        for (int row = 0; row < height; ++row)
        {
            for (int column = 0; column < width; ++column)
            {
                pixels.push_back(static_cast<unsigned char>(40 * column));
                pixels.push_back(static_cast<unsigned char>(60 * row));
                pixels.push_back(200);
                pixels.push_back(255);
            }
        }
        return pixels;
    }

    // A sprite of the texture, its lower left corner at (x, y), each texel drawn as 10 x 10 pixels
    // of its own colour (no filtering between texels).
    Sprite* addTexelSprite(Texture2D* texture, float x, float y)
    {
        texture->setAliasTexParameters();
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(Vec2(x, y));
        sprite->setScale(kTexel);
        scene()->addChild(sprite);
        return sprite;
    }

    // The window's pixel at the centre of the texel (column, row from the top) of a sprite made by
    // addTexelSprite at (x, y) from a texture `rows` high: sprites show an image's first row at the top.
    static Rgba texelPixel(float x, float y, int rows, int column, int row)
    {
        return windowPixel(static_cast<int>(x + kTexel * static_cast<float>(column) + kTexel / 2),
                           static_cast<int>(y + kTexel * static_cast<float>(rows - 1 - row) + kTexel / 2));
    }

    static constexpr float kTexel = 10.0f;

    // The window's pixel, whatever framebuffer and pixel pack state a script left.
    static Rgba windowPixel(int x, int y)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GL::preparePixelPack(1);
        return HeadlessGL::readPixel(x, y);
    }
};

// Each pack setting that moves where glReadPixels writes, at a size that would take the write far
// past a buffer of width x height x 4.
struct PackSetting
{
    const char* name;
    int parameter;
    int value;
};

constexpr PackSetting kPackSettings[] = {
    {"row length", 0x0D02, 4096},
    {"skip rows", 0x0D03, 64},
    {"skip pixels", 0x0D04, 4096},
    {"alignment", 0x0D05, 8},
};

TEST_F(GLStateLeftByScriptsTest, ARenderTextureReadsItsOwnPixelsWhateverPackSettingsAScriptLeft)
{
    for (const PackSetting& setting : kPackSettings)
    {
        SCOPED_TRACE(setting.name);
        // 5 x 3: rows of 20 bytes, which no alignment above 4 divides.
        run("rt = cc.RenderTexture:create(5, 3) scene:addChild(rt) rt:clear(1, 0, 0, 1)");
        pass();
        run("gl.pixelStorei(" + std::to_string(setting.parameter) + ", " + std::to_string(setting.value) + ")");
        lua_getglobal(L, "rt");
        auto* target = static_cast<RenderTexture*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        ASSERT_NE(target, nullptr);
        Image* image = target->newImage();
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->getDataLen(), 5 * 3 * 4);
        for (int i = 0; i < 5 * 3; ++i)
        {
            const unsigned char* pixel = image->getData() + i * 4;
            EXPECT_EQ((Rgba{pixel[0], pixel[1], pixel[2], pixel[3]}), (Rgba{255, 0, 0, 255})) << "pixel " << i;
        }
        image->release();
        run("rt:removeFromParent() rt = nil gl.pixelStorei(" + std::to_string(setting.parameter) + ", " +
            (setting.parameter == 0x0D05 ? "4" : "0") + ")");
        pass();
    }
}

TEST_F(GLStateLeftByScriptsTest, AScreenCaptureAfterSkipRowsSavesTheFrame)
{
    auto* layer = LayerColor::create(Color4B(0, 255, 0, 255));
    scene()->addChild(layer);
    pass();
    run(R"(
        gl.pixelStorei(0x0D03, 300) gl.pixelStorei(0x0D02, 2000)
        captured = 'not yet'
        cc.utils:captureScreen(function(ok, file) captured = tostring(ok) capturedFile = file end, 'skip.png')
    )");
    pass();
    pass();
    ASSERT_EQ("true", eval("return captured"));
    Image image;
    ASSERT_TRUE(image.initWithImageFile(eval("return capturedFile")));
    ASSERT_EQ(image.getWidth(), static_cast<int>(HeadlessView::kWidth));
    ASSERT_EQ(image.getHeight(), static_cast<int>(HeadlessView::kHeight));
    // Saved as RGB: the last pixel of the last row is green.
    const unsigned char* last = image.getData() + image.getDataLen() - 3;
    EXPECT_EQ((std::array<unsigned char, 3>{last[0], last[1], last[2]}), (std::array<unsigned char, 3>{0, 255, 0}));
}

// Pixel buffers a script left bound would take the engine's pointers for offsets into them: its
// read-back would land in the buffer and its upload come from it.
TEST_F(GLStateLeftByScriptsTest, PixelBuffersAScriptLeftBoundAreSetAsideForTheEnginesReadsAndUploads)
{
    run("rt = cc.RenderTexture:create(5, 3) scene:addChild(rt) rt:clear(0, 1, 0, 1)");
    pass();
    run(R"(
        packBuffer = gl._createBuffer() gl._bindBuffer(0x88EB, packBuffer) gl.bufferData(0x88EB, 64, {}, 0x88E0)
        unpackBuffer = gl._createBuffer() gl._bindBuffer(0x88EC, unpackBuffer) gl.bufferData(0x88EC, 64, {}, 0x88E0)
    )");
    lua_getglobal(L, "rt");
    auto* target = static_cast<RenderTexture*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(target, nullptr);
    Image* image = target->newImage();
    ASSERT_NE(image, nullptr);
    const unsigned char* first = image->getData();
    EXPECT_EQ((Rgba{first[0], first[1], first[2], first[3]}), (Rgba{0, 255, 0, 255}));
    image->release();
    run("gl._bindBuffer(0x88EB, packBuffer) gl._bindBuffer(0x88EC, unpackBuffer)");
    const std::vector<unsigned char> pixels = placedPixels(6, 4);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                      Texture2D::PixelFormat::RGBA8888, 6, 4, Size(6, 4)));
    texture->autorelease();
    addTexelSprite(texture, 300, 200);
    pass();
    EXPECT_EQ(texelPixel(300, 200, 4, 3, 2), (Rgba{120, 120, 200, 255}));
    run("gl._bindBuffer(0x88EB, 0) gl._bindBuffer(0x88EC, 0) gl._deleteBuffer(packBuffer) gl._deleteBuffer(unpackBuffer) "
        "rt:removeFromParent()");
}

// Each unpack setting that moves where a texture upload reads, with a 6 x 4 image.
constexpr PackSetting kUnpackSettings[] = {
    {"row length", 0x0CF2, 4096},
    {"skip rows", 0x0CF3, 64},
    {"skip pixels", 0x0CF4, 4096},
    {"alignment", 0x0CF5, 8},
};

TEST_F(GLStateLeftByScriptsTest, TextureUploadsReadOnlyTheirImageWhateverUnpackSettingsAScriptLeft)
{
    for (const PackSetting& setting : kUnpackSettings)
    {
        SCOPED_TRACE(setting.name);
        run("gl.pixelStorei(" + std::to_string(setting.parameter) + ", " + std::to_string(setting.value) + ")");
        // 6 x 4 at 3 bytes a pixel: rows of 18 bytes, which the alignment of 8 does not divide.
        std::vector<unsigned char> rgb;
        for (size_t i = 0; i < 6 * 4; ++i)
            rgb.insert(rgb.end(), {0, 0, 255});
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithData(rgb.data(), static_cast<ssize_t>(rgb.size()), Texture2D::PixelFormat::RGB888,
                                          6, 4, Size(6, 4)));
        texture->autorelease();
        // A sub-image update after another foreign setting: the placed pixels into the top left.
        run("gl.pixelStorei(" + std::to_string(setting.parameter) + ", " + std::to_string(setting.value) + ")");
        auto* placed = new Texture2D();
        const std::vector<unsigned char> pixels = placedPixels(6, 4);
        ASSERT_TRUE(placed->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                         Texture2D::PixelFormat::RGBA8888, 6, 4, Size(6, 4)));
        placed->autorelease();
        run("gl.pixelStorei(" + std::to_string(setting.parameter) + ", " + std::to_string(setting.value) + ")");
        const std::vector<unsigned char> update = placedPixels(2, 1);
        ASSERT_TRUE(placed->updateWithData(update.data(), 4, 3, 2, 1));

        Sprite* blue = addTexelSprite(texture, 100, 100);
        Sprite* shown = addTexelSprite(placed, 200, 100);
        pass();
        EXPECT_EQ(texelPixel(100, 100, 4, 3, 2), (Rgba{0, 0, 255, 255}));
        // Column c, row r: red 40 c, green 60 r.
        EXPECT_EQ(texelPixel(200, 100, 4, 5, 2), (Rgba{200, 120, 200, 255}));
        EXPECT_EQ(texelPixel(200, 100, 4, 1, 0), (Rgba{40, 0, 200, 255}));
        // The update's two pixels, (0, 0) and (1, 0) of its own, at columns 4 and 5 of row 3.
        EXPECT_EQ(texelPixel(200, 100, 4, 4, 3), (Rgba{0, 0, 200, 255}));
        EXPECT_EQ(texelPixel(200, 100, 4, 5, 3), (Rgba{40, 0, 200, 255}));
        blue->removeFromParent();
        shown->removeFromParent();
        run("gl.pixelStorei(" + std::to_string(setting.parameter) + ", " + (setting.parameter == 0x0CF5 ? "4" : "0") +
            ")");
    }
}

// Between two frames, outside any draw handler, a script binds its own program, texture on another
// unit, buffers, framebuffer, blending and attribute arrays: the next frame draws as the first did.
TEST_F(GLStateLeftByScriptsTest, FramesDrawTheSameAfterAScriptsOwnGLCallsBetweenThem)
{
    const std::vector<unsigned char> pixels = placedPixels(6, 4);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                      Texture2D::PixelFormat::RGBA8888, 6, 4, Size(6, 4)));
    texture->autorelease();
    Sprite* sprite = addTexelSprite(texture, 300, 200);
    auto* layer = LayerColor::create(Color4B(0, 0, 90, 255), 50, 30);
    layer->setPosition(Vec2(20, 10));
    scene()->addChild(layer, -1);
    pass();
    // Column 2, row 1 from the top.
    const Rgba sprited{80, 60, 200, 255};
    ASSERT_EQ(texelPixel(300, 200, 4, 2, 1), sprited);
    ASSERT_EQ(windowPixel(30, 20), (Rgba{0, 0, 90, 255}));

    run(kGLProgramScript);
    run(R"(
        ownProgram = makeProgram('attribute vec4 a_position; void main() { gl_Position = a_position; }',
                                 'precision mediump float; void main() { gl_FragColor = vec4(1.0); }', {})
        gl._useProgram(ownProgram)
        ownTexture = gl._createTexture()
        gl.activeTexture(0x84C3)
        gl._bindTexture(0x0DE1, ownTexture)
        gl.activeTexture(0x84C0)
        gl._bindTexture(0x0DE1, ownTexture)
        gl._texImage2D(0x0DE1, 0, 0x1908, 1, 1, 0, 0x1908, 0x1401, 4, {255, 255, 0, 255})
        gl.activeTexture(0x84C3)
        ownBuffer = gl._createBuffer()
        gl._bindBuffer(0x8892, ownBuffer)
        gl.bufferData(0x8892, 4, {0, 0, 0, 0}, 0x88E4)
        gl.vertexAttribPointer(3, 4, 0x1406, false, 0, 0)
        gl.enableVertexAttribArray(3)
        gl.disableVertexAttribArray(1)
        gl.disableVertexAttribArray(2)
        gl._bindBuffer(0x8893, ownBuffer)
        gl.blendFunc(0, 0)
        gl.disable(0x0BE2)
        ownFramebuffer = gl._createFramebuffer(0)
        gl._bindFramebuffer(0x8D40, ownFramebuffer)
        gl.pixelStorei(0x0D02, 999) gl.pixelStorei(0x0CF2, 999)
    )");
    // Moved, so that a frame drawn elsewhere than the window, or not at all, shows.
    sprite->setPosition(Vec2(400, 300));
    layer->setPosition(Vec2(120, 10));
    pass();
    EXPECT_EQ(texelPixel(400, 300, 4, 2, 1), sprited);
    EXPECT_EQ(windowPixel(130, 20), (Rgba{0, 0, 90, 255}));
    EXPECT_EQ(windowPixel(30, 20), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(texelPixel(300, 200, 4, 2, 1), (Rgba{0, 0, 0, 255}));
    run("gl._deleteFramebuffer(ownFramebuffer) gl._bindBuffer(0x8892, 0) gl._bindBuffer(0x8893, 0) "
        "gl._deleteBuffer(ownBuffer) gl._deleteTexture(ownTexture) gl._deleteProgram(ownProgram)");
}

// Frame sizes GL cannot render are refused with the frame kept, so a capture after them reads the
// frame there is; one GL can render is taken.
TEST_F(GLStateLeftByScriptsTest, FrameSizesGLCannotRenderAreRefusedAndCapturesStillSucceed)
{
    const char* const refused[] = {"1e9, 1e9", "0/0, 100", "100, 1/0", "-5, 100", "100000, 10"};
    for (const char* size : refused)
    {
        SCOPED_TRACE(size);
        run(std::string("view = cc.Director:getInstance():getOpenGLView() view:setFrameSize(") + size +
            ") captured = 'not yet' "
            "cc.utils:captureScreen(function(ok) captured = tostring(ok) end, 'sized.png')");
        pass();
        pass();
        EXPECT_EQ("640 960", eval("local size = view:getFrameSize() return size.width .. ' ' .. size.height"));
        EXPECT_EQ("true", eval("return captured"));
    }
    run("view:setFrameSize(320, 200)");
    EXPECT_EQ("320 200", eval("local size = view:getFrameSize() return size.width .. ' ' .. size.height"));
    run("view:setFrameSize(640, 960)");
}

} // namespace
} // namespace gl_state_left_by_scripts
} // namespace tesmo::test
