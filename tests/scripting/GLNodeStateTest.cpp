// What a GL node's draw handler starts from and leaves behind: the same state after whatever the
// engine drew before it, an error that names the way out when the script itself leaves an array
// without a buffer, nothing for the next frame to clear when it calls nothing, and one log line
// for the draws it asks of the renderer while the frame is drawn.

#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/ModelFixtures.h"
#include "3d/Sprite3D.h"
#include "core/Scene.h"
#include "editor-support/studio/ArmatureRuntimeFixtures.h"
#include "effects/ParticleFixtures.h"
#include "effects/TMXTiledMap.h"
#include "effects/TileMapFixtures.h"
#include "platform/ImageFixtures.h"
#include "renderer/ClippingNode.h"
#include "renderer/CustomCommand.h"
#include "renderer/DrawNode.h"
#include "renderer/FrameClear.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLStateCache.h"
#include "renderer/MotionStreak.h"
#include "renderer/ProgressTimer.h"
#include "renderer/RenderTexture.h"
#include "renderer/Renderer.h"
#include "scripting/GLProgramScript.h"
#include "scripting/ScriptedViewTest.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteBatchNode.h"
#include "sprites-text-menus/SpriteFixtures.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace gl_node_state
{
namespace
{

using Pixel = std::array<std::uint8_t, 4>;
// The fragment shader writes vec4(0.0, 1.0, 0.0, 1.0), which reads back as these four bytes in
// red, green, blue, alpha order.
constexpr Pixel kGreen = {0, 255, 0, 255};

// A handler that draws the window's lower left half green the way an effect does: its own program
// and buffer, array 0 enabled and pointed into the buffer, nothing else touched.
constexpr const char* kTrianglePrelude = R"(
scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene)
function drawTriangle()
    program = program or makeProgram(
        'attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }',
        'precision mediump float; void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }', {'a_position'})
    buffer = buffer or gl._createBuffer()
    gl._bindBuffer(0x8892, buffer)
    gl.bufferData(0x8892, 6, {-1, -1, 1, -1, -1, 1}, 0x88E4)
    gl._useProgram(program)
    gl.enableVertexAttribArray(0)
    gl.vertexAttribPointer(0, 2, 0x1406, false, 0, 0)
    gl.drawArrays(4, 0, 3)
    gl.disableVertexAttribArray(0)
    gl._bindBuffer(0x8892, 0)
    triangles = triangles + 1
end
triangles = 0
)";

// The fixture the draw paths below work through. They are plain lambdas and not members, so pass,
// root and run are made public here for them to call on the reference they are given.
class GLNodeStateTest : public ScriptedViewTest
{
protected:
    // drawTriangle looks makeProgram up when it first runs, builds its program and buffer once and
    // keeps them in Lua globals. Its counter goes up on the last line, so a call that raises an
    // error on the way is not counted.
    GLNodeStateTest() : ScriptedViewTest("tesmo-gl-node-state", std::string(kGLProgramScript) + kTrianglePrelude) {}

public:
    using HeadlessView::pass;
    using ScriptedViewTest::root;
    using ScriptedViewTest::run;

protected:
    void TearDown() override
    {
        // Has to come before the base TearDown, while the Lua state can still run the script. The
        // program and buffer live in a GL context that other tests share. Each getError call takes
        // one error, hence the loop until none is left.
        run("if buffer then gl._deleteBuffer(buffer) end if program then gl._deleteProgram(program) end "
            "while gl.getError() ~= 0 do end");
        // The armature data and the sprite frames sit in process-wide singletons, so what the
        // armature path registered would still be there for later tests.
        studio::ArmatureDataManager::destroyInstance();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        ScriptedViewTest::TearDown();
    }

public:
    // Placed in the window's upper right quarter, away from the triangle, drawn before the GL node.
    Node* place(Node* node, float scale = 1.0f)
    {
        // The triangle's corners are (-1, -1), (1, -1) and (-1, 1) in clip space, so its long edge
        // runs through the middle of the window. A node in the upper right quarter cannot cover
        // the pixel the tests read at (20, 20).
        node->setPosition(Vec2(480, 720));
        node->setScale(scale);
        scene()->addChild(node, 0);
        return node;
    }

    // Other tests may have left the shared context so that every frame clear takes the depth buffer.
    void frameClearSkipsUntouchedDepth()
    {
        // glClear obeys the depth mask and the scissor box, so both go back to GL's defaults,
        // along with the default framebuffer. Call this before the first pass a test measures
        // from.
        director->setDepthTest(false);
        glDepthMask(GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before its path is returned. Binary mode keeps newline bytes inside images and models as
    // they are.
    std::string write(const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories(root);
        const std::filesystem::path path = root / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // Every byte is 0xFF, which makes each pixel opaque white; a 16 x 16 image takes 16 * 16 * 4 =
    // 1024 bytes.
    std::string writePng(const std::string& name, int width, int height)
    {
        const Bytes rgba(static_cast<size_t>(width * height * 4), 0xFF);
        const Bytes png = rgbaPng(rgba, width, height);
        return write(name, std::string(png.begin(), png.end()));
    }
};

// The name ends up in the test's name, where gtest takes only letters, digits and underscores.
// Keep it to letters, digits and spaces, and different from the others.
struct DrawPath
{
    const char* name;
    std::function<void(GLNodeStateTest&)> add;
};

Sprite* whiteSprite(int size = 16)
{
    return Sprite::createWithTexture(plainTexture(size, size));
}

// At 60 percent the shape is neither empty nor full, so both types have cut geometry to draw.
ProgressTimer* progressTimer(ProgressTimer::Type type)
{
    ProgressTimer* timer = ProgressTimer::create(whiteSprite(32));
    timer->setType(type);
    timer->setPercentage(60);
    return timer;
}

// Every kind of engine draw, each added to the scene before the GL node.
const std::vector<DrawPath>& drawPaths()
{
    // The list is asked for while tests are being registered, before any fixture exists. That
    // works because the lambdas capture nothing and create their nodes only when a test calls
    // them.
    static const std::vector<DrawPath> paths = {
        {"sprite", [](GLNodeStateTest& t) { t.place(whiteSprite()); }},
        {"sprite batch",
         [](GLNodeStateTest& t) {
             // A batch draws all its children with its one texture, so the child sprite is made
             // from the same texture object.
             Texture2D* texture = plainTexture(16, 16);
             SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
             batch->addChild(Sprite::createWithTexture(texture));
             t.place(batch);
         }},
        {"label",
         [](GLNodeStateTest& t) {
             t.place(Label::createWithTTF("Ag", std::string(TESMO_SAMPLE_RESOURCES) + "/fonts/DejaVuSans.ttf", 24));
         }},
        {"bar progress timer", [](GLNodeStateTest& t) { t.place(progressTimer(ProgressTimer::Type::BAR)); }},
        {"radial progress timer", [](GLNodeStateTest& t) { t.place(progressTimer(ProgressTimer::Type::RADIAL)); }},
        {"draw node",
         [](GLNodeStateTest& t) {
             DrawNode* node = DrawNode::create();
             node->drawDot(Vec2(0, 0), 10, Color4F(1, 0, 0, 1));
             t.place(node);
         }},
        {"primitives",
         [](GLNodeStateTest& t) {
             // This path draws from a GL node's own handler at order 0, so two handlers run in one
             // frame, this one ahead of the triangle's.
             t.run("primitives = cc.GLNode:create() scene:addChild(primitives, 0) "
                   "primitives:registerScriptDrawHandler(function() "
                   "cc.DrawPrimitives.drawSolidRect({x = 400, y = 700}, {x = 500, y = 800}, {r = 1, g = 0, b = 0, a = 1}) "
                   "cc.DrawPrimitives.drawPoint({x = 450, y = 750}) end)");
         }},
        {"motion streak",
         [](GLNodeStateTest& t) {
             // A streak needs more than one point to have a shape. The pass records it at (480,
             // 720), and the move to (560, 800) gives the test's own frames a segment to draw.
             MotionStreak* streak = MotionStreak::create(1.0f, 1.0f, 8.0f, Color3B(255, 0, 0), plainTexture(8, 8));
             t.place(streak);
             t.pass();
             streak->setPosition(Vec2(560, 800));
         }},
        {"particles",
         [](GLNodeStateTest& t) {
             ValueMap list = stillList(20, 5.0f);
             list["textureFileName"] = Value("particle.png");
             list["textureImageData"] = Value(embeddedPng(8, 8, Rgba{255, 255, 255, 255}, true));
             t.place(ParticleSystemQuad::create(list));
             t.pass();
         }},
        {"tile map",
         [](GLNodeStateTest& t) {
             // The image is written first because the map is created with the root directory to
             // find it in. The 16 entries fill the 4 x 4 layer, and each is 1 since TMX reads 0 as
             // an empty cell.
             t.writePng("tiles.png", 16, 16);
             const std::string xml =
                 mapXml(tilesetXml(1, "tiles.png") + layerXml("ground", 4, 4, std::vector<uint32_t>(16, 1),
                                                                LayerEncoding::Xml));
             t.place(TMXTiledMap::createWithXML(xml, t.root.string()));
         }},
        {"clipping node",
         [](GLNodeStateTest& t) {
             // The dot has a radius of 10 and the sprite is 32 wide, so the stencil really cuts
             // something away.
             DrawNode* stencil = DrawNode::create();
             stencil->drawDot(Vec2(0, 0), 10, Color4F(1, 1, 1, 1));
             ClippingNode* clipping = ClippingNode::create(stencil);
             clipping->addChild(whiteSprite(32));
             t.place(clipping);
         }},
        {"render texture",
         [](GLNodeStateTest& t) {
             // The small sprite is never added to the scene. Visiting it by hand between begin and
             // end sends it into the texture.
             RenderTexture* target = RenderTexture::create(32, 32);
             t.place(target);
             target->beginWithClear(1, 0, 0, 1);
             whiteSprite()->visit();
             target->end();
         }},
        {"3D model",
         [](GLNodeStateTest& t) {
             // One face with four corners, 2 units wide, which the scale of 20 makes 40.
             const std::string obj = t.write("quad.obj", "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3 4\n");
             t.place(Sprite3D::create(obj), 20);
         }},
        {"armature",
         [](GLNodeStateTest& t) {
             // The frames and the armature's data are registered before create looks up "three";
             // TearDown removes both.
             addFrames({"root.png", "arm.png", "hand.png"});
             registerArmature("three", threeBones(), {});
             t.place(studio::Armature::create("three"));
         }},
        {"skeleton animation",
         [](GLNodeStateTest& t) {
             // The pass runs before the GL node is added, so the animation is already under way
             // when the triangle is first drawn.
             t.writePng("skin.png", 4, 4);
             const std::string path = t.write("skinned.c3b", c3b(skinnedQuad()));
             Sprite3D* skinned = Sprite3D::create(path);
             skinned->runAction(Animate3D::create(Animation3D::getOrCreate(path)));
             t.place(skinned, 20);
             t.pass();
         }},
    };
    return paths;
}

// The parameter is an index into drawPaths(), shared by the test body and the name generator, so
// the list's order must stay the same between the two.
class GLNodeAfterEngineDrawTest : public GLNodeStateTest, public ::testing::WithParamInterface<size_t>
{
};

TEST_P(GLNodeAfterEngineDrawTest, TheGLNodeDrawsItsTriangleWithNoError)
{
    drawPaths()[GetParam()].add(*this);
    run("node = cc.GLNode:create() scene:addChild(node, 1) node:registerScriptDrawHandler(drawTriangle)");
    ::testing::internal::CaptureStdout();
    // The first pass builds the program and buffer. The second reuses them and starts from what a
    // whole frame, handler included, left behind.
    pass();
    pass();
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ("2", eval("return tostring(triangles)"));
    EXPECT_EQ(HeadlessGL::readPixel(20, 20), kGreen);
    // Capturing began after the engine draw was set up, so only output from the two passes is
    // searched.
    EXPECT_EQ(logged.find("error"), std::string::npos) << logged;
}

// Turns each list name into a test name by dropping spaces and raising the letter after each: "bar
// progress timer" becomes BarProgressTimer and "3D model" becomes 3DModel.
INSTANTIATE_TEST_SUITE_P(EveryKindOfEngineDraw, GLNodeAfterEngineDrawTest, ::testing::Range<size_t>(0, drawPaths().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name;
                             bool upper = true;
                             for (const char* c = drawPaths()[info.param].name; *c != '\0'; ++c)
                             {
                                 if (*c == ' ')
                                 {
                                     upper = true;
                                     continue;
                                 }
                                 // toupper is undefined for negative values, which a plain char
                                 // may hold, hence the cast to unsigned char.
                                 name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
                                 upper = false;
                             }
                             return name;
                         });

// A Director made anew may find the context as an earlier one left it: the cache knows nothing of
// its arrays until it has set them.
TEST_F(GLNodeStateTest, AGLNodeDrawsAfterTheCacheWasResetOverArraysLeftEnabled)
{
    // GL keeps the address and not a copy, so the memory is static and outlives the test. With no
    // buffer bound, the pointer below means client memory; array 5 is one drawTriangle never
    // touches.
    static const std::array<GLfloat, 8> clientMemory{};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, 0, clientMemory.data());
    glEnableVertexAttribArray(5);
    // The array was enabled by direct GL calls, and now the cache has also forgotten what it knew.
    // The handler's draw succeeds only if array 5 is switched off without relying on the cache's
    // record.
    GL::invalidateStateCache();
    run("node = cc.GLNode:create() scene:addChild(node, 1) node:registerScriptDrawHandler(drawTriangle)");
    pass();
    EXPECT_EQ("1", eval("return tostring(triangles)"));
    EXPECT_EQ(HeadlessGL::readPixel(20, 20), kGreen);
}

TEST_F(GLNodeStateTest, TheRefusalOfAnArrayTheScriptLeftWithoutABufferNamesItAndTheWayOut)
{
    // drawTriangle runs first so that a program is in use and only array 3 can be at fault. pcall
    // turns the refusal into values, so the handler goes on to switch the array off, and ok and
    // message are globals for eval to read after the frame.
    run(R"(
        node = cc.GLNode:create() scene:addChild(node, 1)
        node:registerScriptDrawHandler(function()
            drawTriangle()
            gl.enableVertexAttribArray(3)
            ok, message = pcall(gl.drawArrays, 4, 0, 3)
            gl.disableVertexAttribArray(3)
        end)
    )");
    pass();
    EXPECT_EQ("false", eval("return tostring(ok)"));
    const std::string message = eval("return message");
    EXPECT_NE(message.find("error in function 'glDrawArrays'."), std::string::npos) << message;
    EXPECT_NE(message.find("array 3 is enabled without one"), std::string::npos) << message;
    EXPECT_NE(message.find("gl.glEnableVertexAttribs"), std::string::npos) << message;
}

// The frame clear takes the depth buffer only when something may have written it, and an engine
// draw after the node sets no more than it would without the node.
TEST_F(GLNodeStateTest, AnEmptyHandlerLeavesNothingForTheNextFrameToClearOrSetAgain)
{
    frameClearSkipsUntouchedDepth();
    place(whiteSprite());
    // Two passes let first-frame work settle, so the baseline below is that of an ordinary frame.
    pass();
    pass();
    // The recorder lives only as long as the lambda runs, so the counts cover exactly one pass.
    const auto frameCalls = [this] {
        GLCallRecorder calls;
        pass();
        return std::array<int, 3>{calls.count(&GLCallTable::enableVertexAttribArray),
                                  calls.count(&GLCallTable::useProgram), calls.count(&GLCallTable::bindTexture)};
    };
    const std::array<int, 3> without = frameCalls();
    const unsigned long clearsBefore = FrameClear::getDepthClearCount();
    // Order -1 puts the handler ahead of the sprite at 0, so the sprite's draw is the one that
    // would pay for any state the handler's start disturbed.
    run("node = cc.GLNode:create() scene:addChild(node, -1) calls = 0 "
        "node:registerScriptDrawHandler(function() calls = calls + 1 end)");
    // The node's first frame is not recorded. It only has to leave depth untouched, because the
    // frame after it is the one that would clear. With the recorded pass, that makes the 2 calls
    // expected below.
    pass();
    EXPECT_FALSE(FrameClear::isDepthTouched());
    const std::array<int, 3> with = frameCalls();
    EXPECT_EQ(FrameClear::getDepthClearCount(), clearsBefore);
    EXPECT_EQ("2", eval("return tostring(calls)"));
    // The sprite enables its arrays again after the handler's start has switched them off; nothing else.
    EXPECT_EQ(with[1], without[1]);
    EXPECT_EQ(with[2], without[2]);
    EXPECT_LE(with[0], without[0] + 3);
}

// A script that clears depth, or switches the depth test on, gets the depth buffer cleared again.
TEST_F(GLNodeStateTest, AHandlerThatMayWriteDepthHasItClearedNextFrame)
{
    // The handler looks up the global step on each call, so the loop can swap what it does without
    // registering it again.
    frameClearSkipsUntouchedDepth();
    run("node = cc.GLNode:create() scene:addChild(node) node:registerScriptDrawHandler(function() step() end)");
    for (const char* step : {"gl.clear(0x100)", "gl.enable(0x0B71) gl.disable(0x0B71)"})
    {
        SCOPED_TRACE(step);
        // An empty step and two passes use up any depth clear still owed from earlier, such as the
        // previous turn of the loop, before the count is taken.
        run("function step() end");
        pass();
        pass();
        const unsigned long clearsBefore = FrameClear::getDepthClearCount();
        run(std::string("function step() ") + step + " end");
        pass();
        // The step is emptied before the second pass so that only one frame touches depth. The two
        // passes together must then add exactly one clear. Switching the test on and straight off
        // again is enough to count as touching.
        run("function step() end");
        pass();
        EXPECT_EQ(FrameClear::getDepthClearCount(), clearsBefore + 1);
    }
}

TEST_F(GLNodeStateTest, DrawsAHandlerAsksOfTheRendererAreToldInOneLinePerNode)
{
    // The layers never join the scene, so retain keeps them alive across frames; the handler's
    // visit is the only thing that asks for them to be drawn.
    run(R"(
        sprites = {}
        for i = 1, 50 do sprites[i] = cc.LayerColor:create({r = 255, g = 0, b = 0, a = 255}, 10, 10) sprites[i]:retain() end
        asker = cc.GLNode:create() asker:setName('asker') scene:addChild(asker)
        asker:registerScriptDrawHandler(function(matrix, flags)
            for i = 1, 50 do sprites[i]:visit() end
        end)
    )");
    ::testing::internal::CaptureStdout();
    // Six frames of 50 visits make 300 refusals, yet one line is expected, and it gives the 50 of
    // a single frame.
    for (int frame = 0; frame < 6; ++frame)
        pass();
    const std::string logged = ::testing::internal::GetCapturedStdout();
    // Unregistering matters as much as releasing: the pass further down would otherwise run the
    // handler on layers already released.
    run("for i = 1, 50 do sprites[i]:release() end asker:unregisterScriptDrawHandler()");
    size_t lines = 0;
    for (size_t at = logged.find("while the frame is being drawn is ignored"); at != std::string::npos;
         at = logged.find("while the frame is being drawn is ignored", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << logged;
    EXPECT_NE(logged.find("Renderer: addCommand while the frame is being drawn is ignored: 50 times in the draw "
                          "handler of"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("GL node named 'asker'"), std::string::npos) << logged;

    // Outside a handler each refusal is logged as it happens.
    Renderer* renderer = director->getRenderer();
    // The renderer is handed pointers to these commands, so both must stay in scope until the pass
    // has run. The function of asking runs while the queue is being drawn, which is when its own
    // addCommand is refused.
    CustomCommand refused;
    refused.init(0);
    CustomCommand asking;
    asking.init(0);
    asking.func = [renderer, &refused] { renderer->addCommand(&refused); };
    renderer->addCommand(&asking);
    ::testing::internal::CaptureStdout();
    pass();
    // The newline right after "ignored" tells this message from the summed one, which goes on with
    // a count.
    EXPECT_NE(::testing::internal::GetCapturedStdout().find(
                  "Renderer: addCommand while the frame is being drawn is ignored\n"),
              std::string::npos);
}

} // namespace
} // namespace gl_node_state
} // namespace tesmo::test
