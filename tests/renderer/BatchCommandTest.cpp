/*
 * Tests the render command that draws the quads of a texture atlas, by rendering to a real GL
 * context and reading pixels back. Each test fills an atlas, initialises a BatchCommand with a
 * program, a blend function and a transform, queues it in a Renderer and renders. The pixels show
 * which quads were drawn and where, and a call recorder counts the draw calls. Narrowing the draw
 * has to come after init, which resets it to the whole atlas.
 */
#include "renderer/BatchCommand.h"

#include "RenderFixtures.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgramCache.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "support/GLCallRecorder.h"

#include <vector>

namespace tesmo::test
{
namespace
{

using BatchCommandTest = RenderTest;

// A 2x2 white texture the caller releases; null when it could not be made.
Texture2D* makeWhiteTexture()
{
    // Two by two pixels of four bytes each, all 255: opaque white, so a quad's vertex colour
    // reaches the screen unchanged.
    const std::vector<std::uint8_t> white(2 * 2 * 4, 255);
    auto* texture = new Texture2D();
    if (texture->initWithData(white.data(), static_cast<ssize_t>(white.size()), Texture2D::PixelFormat::RGBA8888, 2,
                              2, Size(2, 2)))
        return texture;
    // The new object holds one reference, which has to be given back here because the caller only
    // gets null.
    texture->release();
    return nullptr;
}

TEST_F(BatchCommandTest, DrawsTheWholeAtlasWithItsTransformBetweenQuadRuns)
{
    Texture2D* texture = makeWhiteTexture();
    ASSERT_NE(texture, nullptr);
    TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, 4);
    ASSERT_NE(atlas, nullptr);
    const V3F_C4B_T2F_Quad red = makeQuad(50, 50, 4, 4, kRed);
    atlas->updateQuad(&red, 0);

    Renderer renderer;
    renderer.initGLView();
    V3F_C4B_T2F_Quad before = makeQuad(0, 0, 4, 4, kGreen);
    V3F_C4B_T2F_Quad after = makeQuad(8, 0, 4, 4, kGreen);
    QuadCommand first;
    QuadCommand last;
    // Both quad commands share texture, shader state and blending, so next to each other they
    // could be drawn together. The batch queued between them has to keep them apart and in order.
    first.init(0.0f, whiteTexture, spriteState(), BlendFunc::DISABLE, &before, 1, Mat4::IDENTITY);
    last.init(0.0f, whiteTexture, spriteState(), BlendFunc::DISABLE, &after, 1, Mat4::IDENTITY);
    BatchCommand batch;
    Mat4 shifted;
    // The transform moves the quad from x 50..54 to 60..64. Pixel 61 must then be red and pixel
    // 51, where it would lie untransformed, stay clear.
    Mat4::createTranslation(10, 0, 0, &shifted);
    batch.init(0.0f,
               GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR),
               BlendFunc::DISABLE, atlas, shifted);
    EXPECT_EQ(batch.getType(), RenderCommand::Type::BATCH_COMMAND);
    EXPECT_EQ(batch.getTextureID(), texture->getName());

    renderer.addCommand(&first);
    renderer.addCommand(&batch);
    renderer.addCommand(&last);
    // Created just before rendering, so that GL calls made during the setup are not counted.
    GLCallRecorder calls;
    renderer.render();
    // One call for the quads before the batch, one for the batch and one for the quads after it.
    EXPECT_EQ(calls.count(&GLCallTable::drawElements), 3);
    EXPECT_EQ(readPixel(61, 51), kRed);
    EXPECT_EQ(readPixel(51, 51), kClear);
    EXPECT_EQ(readPixel(1, 1), kGreen);
    EXPECT_EQ(readPixel(9, 1), kGreen);
    texture->release();
}

// A range or runs (ascending, or in any order) narrow the draw until the next init; quads taken away
// after they were set are not drawn.
TEST_F(BatchCommandTest, DrawsOnlyItsRangeOrRunsOfTheQuadsInUseUntilTheNextInit)
{
    Texture2D* texture = makeWhiteTexture();
    ASSERT_NE(texture, nullptr);
    TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, 4);
    ASSERT_NE(atlas, nullptr);
    // Quad i covers x from 10 i to 10 i + 4.
    for (int i = 0; i < 4; ++i)
    {
        const V3F_C4B_T2F_Quad quad = makeQuad(static_cast<float>(10 * i), 0, 4, 4, kRed);
        atlas->updateQuad(&quad, i);
    }
    Renderer renderer;
    renderer.initGLView();
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    // All cases share this one command, so a range or run left over from an earlier case would
    // show in the next.
    BatchCommand batch;
    struct Case
    {
        ssize_t start;
        ssize_t count;
        ssize_t quadsInUse;
        bool initAgain;
        std::vector<bool> drawn;
        // Drawn in place of the range when given.
        std::vector<QuadRun> runs = {};
        bool inAnyOrder = false;
    };
    // A run is a start and a count, and all limits apply to the quads still in use when drawing.
    // Five quads from 2 with four in use draw 2 and 3; three from 1 with two in use draw only 1; a
    // start at 3 with two in use draws nothing. Among runs, {2, 2} and {0, 1} with three in use
    // draw quads 2 and 0. Where init is called again, all four appear.
    const Case cases[] = {
        {1, 2, 4, false, {false, true, true, false}},
        {2, 5, 4, false, {false, false, true, true}},
        {1, 3, 2, false, {false, true, false, false}},
        {3, 1, 2, false, {false, false, false, false}},
        {1, 1, 4, true, {true, true, true, true}},
        {0, 0, 4, false, {true, false, true, true}, {{0, 1}, {2, 2}}},
        {0, 0, 3, false, {false, true, false, false}, {{1, 1}, {3, 1}}},
        {0, 0, 2, false, {true, true, false, false}, {{0, 3}}},
        {0, 0, 4, true, {true, true, true, true}, {{1, 1}}},
        {0, 0, 4, false, {true, false, false, true}, {{3, 1}, {0, 1}}, true},
        {0, 0, 2, false, {false, true, false, false}, {{3, 1}, {1, 1}}, true},
        {0, 0, 3, false, {true, false, true, false}, {{2, 2}, {0, 1}}, true},
        {0, 0, 1, false, {true, false, false, false}, {{2, 2}, {0, 1}}, true},
        {0, 0, 4, true, {true, true, true, true}, {{3, 1}, {1, 1}}, true},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(testing::Message() << item.count << " from " << item.start << " of " << item.quadsInUse);
        // The cases draw into the same buffer, so red pixels from the case before have to go
        // first.
        glClear(GL_COLOR_BUFFER_BIT);
        atlas->removeAllQuads();
        // Removing all quads only sets their number to 0; raising it to 4 brings back the vertices
        // written before the loop, so they need not be set again.
        atlas->increaseTotalQuadsWith(4);
        batch.init(0.0f, program, BlendFunc::DISABLE, atlas, Mat4::IDENTITY);
        if (item.inAnyOrder)
            batch.drawOnlyInOrder(item.runs, 4);
        else if (item.runs.empty())
            batch.drawOnly(item.start, item.count);
        else
            batch.drawOnly(item.runs);
        // The second init comes after the range was set and must discard it.
        if (item.initAgain)
            batch.init(0.0f, program, BlendFunc::DISABLE, atlas, Mat4::IDENTITY);
        // Quads go only after the range was set, so the command can't have limited it early. They
        // are taken from the end, which leaves the others at their indices: with two in use, 4 - 2
        // = 2 go from index 2.
        atlas->removeQuadsAtIndex(item.quadsInUse, 4 - item.quadsInUse);
        renderer.addCommand(&batch);
        renderer.render();
        // Pixel 10 i + 1 lies inside quad i, so each of the four reads answers for one quad.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(readPixel(10 * i + 1, 1), item.drawn[static_cast<size_t>(i)] ? kRed : kClear) << i;
    }
    texture->release();
}

// A batch without its program or its atlas has nothing to draw with: it draws nothing.
TEST_F(BatchCommandTest, WithoutAProgramOrAnAtlasNothingIsDrawn)
{
    Texture2D* texture = makeWhiteTexture();
    ASSERT_NE(texture, nullptr);
    TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, 1);
    ASSERT_NE(atlas, nullptr);
    const V3F_C4B_T2F_Quad red = makeQuad(50, 50, 4, 4, kRed);
    atlas->updateQuad(&red, 0);
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    // Each case leaves out just one of the two, so neither check can hide a missing other.
    const struct
    {
        const char* name;
        GLProgram* program;
        TextureAtlas* atlas;
    } cases[] = {{"no program", nullptr, atlas}, {"no atlas", program, nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Renderer renderer;
        renderer.initGLView();
        BatchCommand batch;
        batch.init(0.0f, c.program, BlendFunc::DISABLE, c.atlas, Mat4::IDENTITY);
        renderer.addCommand(&batch);
        GLCallRecorder calls;
        renderer.render();
        // Counting the calls as well as reading the pixel also catches a draw that is issued but
        // leaves no visible mark.
        EXPECT_EQ(calls.count(&GLCallTable::drawElements), 0);
        EXPECT_EQ(readPixel(51, 51), kClear);
    }
    texture->release();
}

} // namespace

} // namespace tesmo::test
