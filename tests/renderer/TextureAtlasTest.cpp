#include "renderer/TextureAtlas.h"

#include "core/Configuration.h"
#include "core/Director.h"
#include "platform/ImageFixtures.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/QuadRun.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "renderer/TextureTestSupport.h"
#include "support/GLCallRecorder.h"
#include "support/KeptWhenSetAgain.h"
#include "support/ScopedCapabilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace
{

using tesmo::Color4B;
using tesmo::Configuration;
using tesmo::GLCallTable;
using tesmo::GLProgram;
using tesmo::Texture2D;
using tesmo::TextureAtlas;
using tesmo::V3F_C4B_T2F_Quad;
using tesmo::Vec3;
using tesmo::test::Bytes;
using tesmo::test::expectKeptWhenSetAgain;
using tesmo::test::GLCallRecorder;
using tesmo::test::Pixel;
using tesmo::test::RefPtr;
using tesmo::test::ScopedCapabilities;

// A quad known by one letter, kept in its top-left x.
V3F_C4B_T2F_Quad marked(char letter)
{
    V3F_C4B_T2F_Quad quad;
    quad.tl.vertices.x = static_cast<float>(letter);
    return quad;
}

std::string lettersOf(TextureAtlas* atlas, ssize_t count)
{
    std::string letters;
    const V3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (ssize_t i = 0; i < count; ++i)
        letters += quads[i].tl.vertices.x == 0.0f ? '0' : static_cast<char>(quads[i].tl.vertices.x);
    return letters;
}

RefPtr<TextureAtlas> atlasOf(const std::string& letters, ssize_t capacity)
{
    RefPtr<TextureAtlas> atlas(new TextureAtlas());
    EXPECT_TRUE(atlas->initWithTexture(nullptr, capacity));
    for (char letter : letters)
    {
        const V3F_C4B_T2F_Quad quad = marked(letter);
        atlas->updateQuad(&quad, atlas->getTotalQuads());
    }
    return atlas;
}

// A quad over the clip-space rectangle [left, right] × [bottom, top] in one colour.
V3F_C4B_T2F_Quad coloured(float left, float right, float bottom, float top, Color4B colour)
{
    V3F_C4B_T2F_Quad quad;
    quad.tl.vertices = Vec3(left, top, 0);
    quad.bl.vertices = Vec3(left, bottom, 0);
    quad.tr.vertices = Vec3(right, top, 0);
    quad.br.vertices = Vec3(right, bottom, 0);
    quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = colour;
    return quad;
}

// An atlas of two draws' reach and 8 quads more marks four quads, one per quarter of the screen:
// red bottom left for the last quad of the first draw's reach, green bottom right for the first past
// it, blue top left for one inside the second and white top right for the last.
constexpr ssize_t kOneDraw = 16384;
constexpr ssize_t kMarkedCapacity = 2 * kOneDraw + 8;

void markQuarters(TextureAtlas* atlas)
{
    const std::pair<ssize_t, V3F_C4B_T2F_Quad> marks[] = {
        {kOneDraw - 1, coloured(-1, 0, -1, 0, Color4B(255, 0, 0, 255))},
        {kOneDraw, coloured(0, 1, -1, 0, Color4B(0, 255, 0, 255))},
        {kOneDraw + 3000, coloured(-1, 0, 0, 1, Color4B(0, 0, 255, 255))},
        {kMarkedCapacity - 1, coloured(0, 1, 0, 1, Color4B(255, 255, 255, 255))},
    };
    for (const auto& [index, quad] : marks)
        atlas->updateQuad(&quad, index);
}

class TextureAtlasTest : public tesmo::test::TextureGLTest
{
protected:
    void SetUp() override
    {
        TextureGLTest::SetUp();
        if (HasFatalFailure())
            return;
        _white = makeTexture(Bytes(4, 255), Texture2D::PixelFormat::RGBA8888, 1, 1);
        _program =
            tesmo::GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
        ASSERT_NE(_program, nullptr);
    }

    void usePrograms()
    {
        _program->use();
        _program->setUniformsForBuiltins();
    }

    // Both layouts the GPU may offer; skips the vertex-array one where the driver lacks it.
    static Configuration::Capabilities capabilitiesFor(bool vertexArrays)
    {
        Configuration::Capabilities capabilities = Configuration::getInstance()->getCapabilities();
        capabilities.supportsShareableVAO = vertexArrays;
        return capabilities;
    }
    static bool driverHasVertexArrays()
    {
        return Configuration::getInstance()->checkForGLExtension("GL_OES_vertex_array_object") &&
               Configuration::getInstance()->checkForGLExtension("GL_OES_mapbuffer");
    }

    // Runs the body once in each layout the driver offers, that layout on, over a cleared frame and a
    // new atlas of the white texture with room for `capacity` quads.
    template<typename Body>
    void inEachLayout(ssize_t capacity, const Body& body)
    {
        for (const bool vertexArrays : {false, true})
        {
            SCOPED_TRACE(vertexArrays ? "vertex array object" : "attribute pointers");
            if (vertexArrays && !driverHasVertexArrays())
                continue;
            ScopedCapabilities capabilities(capabilitiesFor(vertexArrays));
            glClear(GL_COLOR_BUFFER_BIT);
            RefPtr<TextureAtlas> atlas(new TextureAtlas());
            ASSERT_TRUE(atlas->initWithTexture(_white.get(), capacity));
            body(atlas.get());
        }
    }

    RefPtr<Texture2D> _white;
    GLProgram* _program = nullptr;
};

TEST_F(TextureAtlasTest, MoveABlockShiftsTheQuadsBetween)
{
    struct Case
    {
        ssize_t from;
        ssize_t amount;
        ssize_t to;
        const char* expected;
    };
    for (const Case& c : {Case{3, 1, 1, "ADBCE"}, Case{1, 1, 3, "ACDBE"}, Case{0, 2, 3, "CDEAB"},
                          Case{3, 2, 0, "DEABC"}, Case{2, 1, 2, "ABCDE"}})
    {
        SCOPED_TRACE(testing::Message() << c.from << ", " << c.amount << ", " << c.to);
        RefPtr<TextureAtlas> atlas = atlasOf("ABCDE", 5);
        atlas->setDirty(false);
        atlas->moveQuadsFromIndex(c.from, c.amount, c.to);
        EXPECT_EQ(atlas->isDirty(), c.from != c.to);
        EXPECT_EQ(lettersOf(atlas.get(), 5), c.expected);
        EXPECT_EQ(atlas->getTotalQuads(), 5);
    }
}

TEST_F(TextureAtlasTest, EditsKeepTheQuadsContiguous)
{
    RefPtr<TextureAtlas> atlas = atlasOf("AB", 6);
    const V3F_C4B_T2F_Quad n = marked('N');
    atlas->insertQuad(&n, 0);
    EXPECT_EQ(lettersOf(atlas.get(), 3), "NAB");

    const V3F_C4B_T2F_Quad x = marked('X');
    atlas->updateQuad(&x, 1);
    EXPECT_EQ(atlas->getTotalQuads(), 3) << "an update below the total keeps it";
    atlas->updateQuad(&x, 3);
    EXPECT_EQ(atlas->getTotalQuads(), 4) << "an update at the total appends";
    EXPECT_EQ(lettersOf(atlas.get(), 4), "NXBX");

    atlas->removeQuadAtIndex(0);
    EXPECT_EQ(lettersOf(atlas.get(), 3), "XBX");
    atlas->removeQuadsAtIndex(0, 2);
    EXPECT_EQ(atlas->getTotalQuads(), 1);
    EXPECT_EQ(lettersOf(atlas.get(), 1), "X");

    atlas->moveQuadsFromIndex(0, 2);
    EXPECT_EQ(lettersOf(atlas.get(), 3)[2], 'X');
    atlas->fillWithEmptyQuadsFromIndex(2, 1);
    EXPECT_EQ(lettersOf(atlas.get(), 3)[2], '0');

    atlas->removeAllQuads();
    EXPECT_EQ(atlas->getTotalQuads(), 0);
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 0>");
}

TEST_F(TextureAtlasTest, EditsOutsideTheQuadsInUseAreRefused)
{
    const V3F_C4B_T2F_Quad z = marked('Z');
    struct Case
    {
        const char* what;
        std::function<bool(TextureAtlas*)> edit;
    };
    const Case cases[] = {
        {"update past the capacity", [&](TextureAtlas* a) { return a->updateQuad(&z, 4); }},
        {"update before the start", [&](TextureAtlas* a) { return a->updateQuad(&z, -1); }},
        {"insert past the total", [&](TextureAtlas* a) { return a->insertQuad(&z, 3); }},
        {"insert before the start", [&](TextureAtlas* a) { return a->insertQuad(&z, -1); }},
        {"remove past the total", [](TextureAtlas* a) { return a->removeQuadAtIndex(2); }},
        {"remove a range past the total", [](TextureAtlas* a) { return a->removeQuadsAtIndex(1, 2); }},
        {"remove before the start", [](TextureAtlas* a) { return a->removeQuadAtIndex(-1); }},
        {"swap past the total", [](TextureAtlas* a) { return a->swapQuads(0, 2); }},
    };
    for (const Case& item : cases)
    {
        RefPtr<TextureAtlas> atlas = atlasOf("AB", 4);
        EXPECT_FALSE(item.edit(atlas.get())) << item.what;
        EXPECT_EQ(atlas->getTotalQuads(), 2) << item.what;
        EXPECT_EQ(lettersOf(atlas.get(), 4), "AB00") << item.what;
    }

    RefPtr<TextureAtlas> full = atlasOf("ABCD", 4);
    EXPECT_FALSE(full->insertQuad(&z, 0)) << "a full atlas takes no insertion";
    EXPECT_EQ(lettersOf(full.get(), 4), "ABCD");
    EXPECT_TRUE(full->swapQuads(0, 3));
    EXPECT_EQ(lettersOf(full.get(), 4), "DBCA");
}

TEST(TextureAtlasQuads, DefaultQuadIsAllZero)
{
    alignas(V3F_C4B_T2F_Quad) unsigned char bytes[sizeof(V3F_C4B_T2F_Quad)];
    std::memset(bytes, 0xAB, sizeof bytes);
    new (bytes) V3F_C4B_T2F_Quad();
    EXPECT_EQ(std::count(bytes, bytes + sizeof bytes, 0), 96);
}

TEST_F(TextureAtlasTest, ResizeKeepsWhatFitsAndZeroesTheRest)
{
    RefPtr<TextureAtlas> atlas = atlasOf("ABCD", 4);
    ASSERT_TRUE(atlas->resizeCapacity(2));
    EXPECT_EQ(atlas->getCapacity(), 2);
    EXPECT_EQ(atlas->getTotalQuads(), 2);
    ASSERT_TRUE(atlas->resizeCapacity(4));
    EXPECT_EQ(atlas->getTotalQuads(), 2);
    EXPECT_EQ(lettersOf(atlas.get(), 4), "AB00");
}

TEST_F(TextureAtlasTest, CapacityStopsAtTheBoundOfMemory)
{
    EXPECT_EQ(TextureAtlas::kMaxCapacity, 1048576);
    EXPECT_EQ(TextureAtlas::createWithTexture(_white.get(), TextureAtlas::kMaxCapacity + 1), nullptr);
    RefPtr<TextureAtlas> atlas(new TextureAtlas());
    EXPECT_FALSE(atlas->initWithTexture(_white.get(), TextureAtlas::kMaxCapacity + 1));
    EXPECT_FALSE(atlas->initWithTexture(_white.get(), -1));
    ASSERT_TRUE(atlas->initWithTexture(_white.get(), TextureAtlas::kMaxCapacity));
    EXPECT_EQ(atlas->getTexture(), _white.get());

    RefPtr<TextureAtlas> growing = atlasOf("AB", 2);
    EXPECT_FALSE(growing->resizeCapacity(TextureAtlas::kMaxCapacity + 1));
    EXPECT_EQ(growing->getCapacity(), 2) << "a refused resize changes nothing";
    EXPECT_EQ(lettersOf(growing.get(), 2), "AB");
}

// 16-bit indices reach 16384 quads in one draw: an atlas holding more draws them in several, each
// range from its own first quad, whatever range is asked for.
TEST_F(TextureAtlasTest, QuadsPastWhatOneDrawReachesAreDrawnInEveryRangeInBothLayouts)
{
    constexpr ssize_t kCapacity = kMarkedCapacity;
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    const Pixel black{0, 0, 0, 0};
    struct Range
    {
        ssize_t count;
        ssize_t start;
        int draws;
        Pixel bottomLeft, bottomRight, topLeft, topRight;
    };
    const Range ranges[] = {
        {kCapacity, 0, 3, red, green, blue, white},
        {2, kOneDraw - 1, 1, red, green, black, black},
        {kOneDraw + 7, kOneDraw + 1, 2, black, black, blue, white},
        {1, kCapacity - 1, 1, black, black, black, white},
        {kOneDraw, kOneDraw - 1, 1, red, green, blue, black},
    };
    inEachLayout(kCapacity,
                 [&](TextureAtlas* atlas)
                 {
                     ASSERT_EQ(atlas->getCapacity(), kCapacity);
                     atlas->increaseTotalQuadsWith(kCapacity);
                     markQuarters(atlas);
                     usePrograms();
                     GLCallRecorder calls;
                     for (const Range& range : ranges)
                     {
                         SCOPED_TRACE(testing::Message() << range.count << " from " << range.start);
                         glClear(GL_COLOR_BUFFER_BIT);
                         calls.resetCounts();
                         atlas->drawNumberOfQuads(range.count, range.start);
                         EXPECT_EQ(calls.count(&GLCallTable::drawElements), range.draws);
                         EXPECT_EQ(pixelAtQuarter(0, 0), range.bottomLeft);
                         EXPECT_EQ(pixelAtQuarter(1, 0), range.bottomRight);
                         EXPECT_EQ(pixelAtQuarter(0, 1), range.topLeft);
                         EXPECT_EQ(pixelAtQuarter(1, 1), range.topRight);
                     }
                     // An edit past the first draw's reach shows in the next whole draw.
                     const V3F_C4B_T2F_Quad moved = coloured(-1, 0, 0, 1, Color4B(0, 255, 0, 255));
                     atlas->updateQuadInUse(moved, kOneDraw + 3000);
                     glClear(GL_COLOR_BUFFER_BIT);
                     atlas->drawQuads();
                     EXPECT_EQ(pixelAtQuarter(0, 1), green);
                     EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
                 });
}

// Drawing part of a dirty atlas must not leave the rest of the edits behind, nor shrink the
// buffer below what a later draw reads.
TEST_F(TextureAtlasTest, EveryRangeDrawsWhatWasWrittenInBothLayouts)
{
    inEachLayout(4,
                 [&](TextureAtlas* atlas)
                 {
                     const V3F_C4B_T2F_Quad left = coloured(-1, 0, -1, 1, Color4B(255, 0, 0, 255));
                     const V3F_C4B_T2F_Quad right = coloured(0, 1, -1, 1, Color4B(0, 0, 255, 255));
                     atlas->updateQuad(&left, 0);
                     atlas->updateQuad(&right, 1);

                     usePrograms();
                     atlas->drawNumberOfQuads(1, 0);
                     atlas->drawNumberOfQuads(1, 1);
                     EXPECT_EQ(pixelAtQuarter(0, 0), (Pixel{255, 0, 0, 255}));
                     EXPECT_EQ(pixelAtQuarter(1, 0), (Pixel{0, 0, 255, 255}));

                     // An edit beyond the range drawn reaches the buffer too.
                     const V3F_C4B_T2F_Quad green = coloured(0, 1, -1, 1, Color4B(0, 255, 0, 255));
                     atlas->updateQuad(&green, 1);
                     atlas->drawNumberOfQuads(1, 0);
                     atlas->drawNumberOfQuads(1, 1);
                     EXPECT_EQ(pixelAtQuarter(1, 1), (Pixel{0, 255, 0, 255}));

                     // Grown, the atlas draws from the same buffers with the new room.
                     ASSERT_TRUE(atlas->resizeCapacity(8));
                     const V3F_C4B_T2F_Quad white = coloured(-1, 0, -1, 1, Color4B(255, 255, 255, 255));
                     atlas->updateQuad(&white, 6);
                     atlas->drawNumberOfQuads(1, 6);
                     EXPECT_EQ(pixelAtQuarter(0, 1), (Pixel{255, 255, 255, 255}));
                     EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
                 });
}

TEST_F(TextureAtlasTest, CleanAtlasUploadsNothingInBothLayouts)
{
    inEachLayout(8,
                 [&](TextureAtlas* atlas)
                 {
                     const V3F_C4B_T2F_Quad quad = coloured(-1, 1, -1, 1, Color4B(9, 9, 9, 255));
                     atlas->updateQuad(&quad, 0);
                     usePrograms();

                     GLCallRecorder calls;
                     const auto uploads = [&calls]
                     {
                         return calls.count(&GLCallTable::bufferData) +
                                calls.count(&GLCallTable::bufferSubData) +
                                calls.count(&GLCallTable::mapBuffer);
                     };
                     atlas->drawQuads();
                     EXPECT_GE(uploads(), 1);
                     EXPECT_FALSE(atlas->isDirty());
                     calls.resetCounts();
                     atlas->drawQuads();
                     EXPECT_EQ(uploads(), 0);
                     EXPECT_EQ(calls.count(&GLCallTable::drawElements), 1);

                     atlas->removeAllQuads();
                     calls.resetCounts();
                     atlas->drawQuads();
                     EXPECT_EQ(calls.totalCount(), 0) << "nothing to draw";
                 });
}

TEST_F(TextureAtlasTest, QuadsRewrittenInUseReachTheBufferInBothLayouts)
{
    inEachLayout(4,
                 [&](TextureAtlas* atlas)
                 {
                     // Four quads of no area, uploaded and drawn once.
                     const V3F_C4B_T2F_Quad empty;
                     for (ssize_t i = 0; i < 4; ++i)
                         atlas->updateQuad(&empty, i);
                     usePrograms();
                     atlas->drawQuads();
                     const Pixel cleared = pixelAtQuarter(1, 0);

                     // Rewritten far apart and out of order, then the whole atlas: each draw shows them all.
                     struct Rewrite
                     {
                         ssize_t index;
                         V3F_C4B_T2F_Quad quad;
                     };
                     const Rewrite bottomLeftAndTopRight[] = {
                         {3, coloured(0, 1, 0, 1, Color4B(0, 0, 255, 255))},
                         {0, coloured(-1, 0, -1, 0, Color4B(255, 0, 0, 255))},
                     };
                     const Rewrite everyQuarter[] = {
                         {0, coloured(-1, 0, -1, 0, Color4B(0, 255, 0, 255))},
                         {1, coloured(0, 1, -1, 0, Color4B(0, 255, 0, 255))},
                         {2, coloured(-1, 0, 0, 1, Color4B(0, 255, 0, 255))},
                         {3, coloured(0, 1, 0, 1, Color4B(0, 255, 0, 255))},
                     };
                     const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
                     GLCallRecorder calls;
                     for (const Rewrite& rewrite : bottomLeftAndTopRight)
                         atlas->updateQuadInUse(rewrite.quad, rewrite.index);
                     EXPECT_TRUE(atlas->isDirty());
                     atlas->drawQuads();
                     EXPECT_EQ(pixelAtQuarter(0, 0), red);
                     EXPECT_EQ(pixelAtQuarter(1, 1), blue);
                     EXPECT_EQ(pixelAtQuarter(1, 0), cleared);
                     for (const Rewrite& rewrite : everyQuarter)
                         atlas->updateQuadInUse(rewrite.quad, rewrite.index);
                     atlas->drawQuads();
                     for (const auto& [x, y] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}})
                         EXPECT_EQ(pixelAtQuarter(x, y), green) << x << ", " << y;
                     EXPECT_EQ(4, atlas->getTotalQuads());

                     // Nothing rewritten since: nothing uploaded.
                     calls.resetCounts();
                     atlas->drawQuads();
                     EXPECT_EQ(
                         calls.count(&GLCallTable::bufferSubData) + calls.count(&GLCallTable::bufferData), 0);
                     EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
                 });
}

// Quads written far apart, one by one, as blocks and emptied, reach the buffer whatever lies between
// them, and only they and the quads between the spans that had to join go up: 24 quads, each over its
// own cell of a 6 × 4 grid of the screen, lie about 331 apart in the atlas and are drawn as runs of
// one in any order. A few writes upload exactly their quads; more than the spans kept join the
// closest, far from the whole stretch from the lowest to the highest.
TEST_F(TextureAtlasTest, QuadsWrittenFarApartReachTheBufferAndOnlyTheirSpansGoUpInBothLayouts)
{
    constexpr int kColumns = 6;
    constexpr int kRows = 4;
    constexpr int kCells = kColumns * kRows;
    constexpr ssize_t kCapacity = 8192;
    const auto quadOfCell = [](int cell) { return static_cast<ssize_t>(cell) * 331 + cell % 3; };
    const auto cellQuad = [](int cell, Color4B colour)
    {
        const float left = -1.0f + 2.0f * static_cast<float>(cell % kColumns) / kColumns;
        const float bottom = -1.0f + 2.0f * static_cast<float>(cell / kColumns) / kRows;
        return coloured(left, left + 2.0f / kColumns, bottom, bottom + 2.0f / kRows, colour);
    };
    const auto shade = [](int cell, int phase)
    { return Color4B(static_cast<GLubyte>(10 * cell), static_cast<GLubyte>(60 * phase), 200, 255); };
    const size_t subDataSlot = GLCallRecorder::slotOf(&GLCallTable::bufferSubData);
    struct Phase
    {
        const char* what;
        // The cells rewritten one by one, as a block each, and emptied.
        std::vector<int> oneByOne;
        std::vector<int> asBlocks;
        std::vector<int> emptied;
        // The quads that go up: exactly those written, or (0) fewer than half of all from the lowest
        // written to the highest.
        long long exactQuads;
    };
    // Quads marked one by one widen one range (as a batch rewriting its sprites in order marks them):
    // one at a time between the blocks here.
    const Phase phases[] = {
        {"a few far apart", {3}, {9, 17}, {21}, 4},
        {"one by one, then blocks", {4}, {5, 6}, {}, 3},
        {"more than the spans kept", {23}, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 1, 5, 9, 13, 17}, {7, 11, 15}, 0},
        {"every cell", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23},
         {}, 0},
    };
    inEachLayout(kCapacity,
                 [&](TextureAtlas* atlas)
                 {
                     atlas->increaseTotalQuadsWith(kCapacity);
                     std::vector<Pixel> expected(kCells);
                     std::vector<tesmo::QuadRun> runs;
                     for (int cell = kCells - 1; cell >= 0; --cell)
                     {
                         const V3F_C4B_T2F_Quad quad = cellQuad(cell, shade(cell, 0));
                         atlas->updateQuad(&quad, quadOfCell(cell));
                         expected[static_cast<size_t>(cell)] = {shade(cell, 0).r, shade(cell, 0).g, 200, 255};
                         runs.push_back({quadOfCell(cell), 1});
                     }
                     usePrograms();
                     const auto expectCells = [&]
                     {
                         for (int cell = 0; cell < kCells; ++cell)
                             EXPECT_EQ(readPixel((cell % kColumns * 2 + 1) * kWidth / (2 * kColumns),
                                                 (cell / kColumns * 2 + 1) * kHeight / (2 * kRows)),
                                       expected[static_cast<size_t>(cell)])
                                 << "cell " << cell;
                     };
                     const Pixel cleared = readPixel(0, 0);
                     atlas->drawQuadRunsInOrder(runs.data(), runs.size());
                     expectCells();
                     int phaseNumber = 0;
                     for (const Phase& phase : phases)
                     {
                         SCOPED_TRACE(phase.what);
                         ++phaseNumber;
                         ssize_t lowest = kCapacity;
                         ssize_t highest = -1;
                         const auto written = [&](int cell)
                         {
                             lowest = std::min(lowest, quadOfCell(cell));
                             highest = std::max(highest, quadOfCell(cell));
                             const Color4B colour = shade(cell, phaseNumber);
                             expected[static_cast<size_t>(cell)] = {colour.r, colour.g, colour.b, colour.a};
                             return cellQuad(cell, colour);
                         };
                         for (int cell : phase.oneByOne)
                             atlas->updateQuadInUse(written(cell), quadOfCell(cell));
                         for (int cell : phase.asBlocks)
                             *atlas->quadsToRewrite(quadOfCell(cell), 1) = written(cell);
                         for (int cell : phase.emptied)
                         {
                             written(cell);
                             atlas->fillWithEmptyQuadsFromIndex(quadOfCell(cell), 1);
                             expected[static_cast<size_t>(cell)] = cleared;
                         }
                         GLCallRecorder calls;
                         glClear(GL_COLOR_BUFFER_BIT);
                         atlas->drawQuadRunsInOrder(runs.data(), runs.size());
                         expectCells();
                         long long uploaded = 0;
                         long long uploads = 0;
                         for (const GLCallRecorder::RecordedCall& call : calls.recordedCalls())
                         {
                             if (call.slot == subDataSlot && call.arguments[0] == GL_ARRAY_BUFFER)
                             {
                                 uploaded += call.arguments[2] / static_cast<long long>(sizeof(V3F_C4B_T2F_Quad));
                                 ++uploads;
                             }
                         }
                         EXPECT_LE(uploads, static_cast<long long>(tesmo::QuadSpans::kMaxSpans));
                         if (phase.exactQuads > 0)
                             EXPECT_EQ(uploaded, phase.exactQuads);
                         else
                             EXPECT_LT(uploaded, (highest - lowest + 1) / 2);
                         EXPECT_GE(uploaded, static_cast<long long>(phase.oneByOne.size() + phase.asBlocks.size() +
                                                                    phase.emptied.size()));
                     }
                     EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
                 });
}

// Rewritten whole each frame, the atlas takes its vertex buffers in turn; a partial edit after that
// must land in the buffer just written.
TEST_F(TextureAtlasTest, WholeRewritesFrameAfterFrameThenPartialOnesDrawTheLatestQuadsInBothLayouts)
{
    tesmo::Renderer* renderer = tesmo::Director::getInstance()->getRenderer();
    ASSERT_NE(renderer, nullptr);
    inEachLayout(2,
                 [&](TextureAtlas* atlas)
                 {
                     usePrograms();
                     for (int frame = 1; frame <= 7; ++frame)
                     {
                         SCOPED_TRACE(frame);
                         renderer->render();
                         const auto shade = static_cast<GLubyte>(frame * 30);
                         const V3F_C4B_T2F_Quad left = coloured(-1, 0, -1, 1, Color4B(shade, 0, 0, 255));
                         const V3F_C4B_T2F_Quad right = coloured(0, 1, -1, 1, Color4B(0, shade, 0, 255));
                         atlas->updateQuad(&left, 0);
                         atlas->updateQuad(&right, 1);
                         atlas->drawQuads();
                         EXPECT_EQ(pixelAtQuarter(0, 0), (Pixel{shade, 0, 0, 255}));
                         EXPECT_EQ(pixelAtQuarter(1, 0), (Pixel{0, shade, 0, 255}));

                         const V3F_C4B_T2F_Quad blue = coloured(0, 1, -1, 1, Color4B(0, 0, shade, 255));
                         atlas->updateQuad(&blue, 1);
                         atlas->drawQuads();
                         EXPECT_EQ(pixelAtQuarter(0, 1), (Pixel{shade, 0, 0, 255}));
                         EXPECT_EQ(pixelAtQuarter(1, 1), (Pixel{0, 0, shade, 255}));
                     }
                     EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
                 });
}

// Each indexed draw the recorders saw, as {first vertex, index count}: the position attribute's
// offset in the vertex array bound (0 in one whose pointing was not seen, as the shared pattern's
// arrays point at the first quad) plus, for the shared pattern in a buffer, its first index (4 per
// quad, 6 indices of 2 bytes per quad) at the draw's offset. A list of indices, in memory or in a
// buffer given data while recorded (the pattern's is given it when the atlas is made), starts at its
// draw's first quad, the attribute's offset. What arrays hold is followed across the recorders' resets.
class DrawsSeen
{
public:
    using Draws = std::vector<std::pair<long long, long long>>;

    Draws operator()(const GLCallRecorder& calls)
    {
        const size_t drawSlot = GLCallRecorder::slotOf(&GLCallTable::drawElements);
        const size_t pointerSlot = GLCallRecorder::slotOf(&GLCallTable::vertexAttribPointer);
        const size_t arraySlot = GLCallRecorder::slotOf(&GLCallTable::bindVertexArray);
        const size_t bufferSlot = GLCallRecorder::slotOf(&GLCallTable::bindBuffer);
        const size_t dataSlot = GLCallRecorder::slotOf(&GLCallTable::bufferData);
        constexpr long long kVertexBytes = sizeof(tesmo::V3F_C4B_T2F);
        Draws draws;
        for (const GLCallRecorder::RecordedCall& call : calls.recordedCalls())
        {
            if (call.slot == arraySlot)
                _boundArray = call.arguments[0];
            else if (call.slot == bufferSlot && call.arguments[0] == GL_ELEMENT_ARRAY_BUFFER)
                _indicesOf[_boundArray] = call.arguments[1];
            else if (call.slot == dataSlot && call.arguments[0] == GL_ELEMENT_ARRAY_BUFFER)
                _lists.insert(_indicesOf[_boundArray]);
            else if (call.slot == pointerSlot && call.arguments[0] == GLProgram::VERTEX_ATTRIB_POSITION)
                _pointerVertexOf[_boundArray] = call.arguments[5] / kVertexBytes;
            else if (call.slot == drawSlot)
            {
                const long long indices = _indicesOf[_boundArray];
                const bool listed = (_boundArray == 0 && indices == 0) || _lists.count(indices) > 0;
                const long long base = _pointerVertexOf[_boundArray];
                draws.emplace_back(base + (listed ? 0 : call.arguments[3] / 12 * 4), call.arguments[1]);
            }
        }
        return draws;
    }

private:
    long long _boundArray = 0;
    std::map<long long, long long> _indicesOf;
    std::map<long long, long long> _pointerVertexOf;
    std::set<long long> _lists;
};

// A range is cut into draws of at most 16384 quads: each draw starts where the last ended and the
// last one takes exactly what is left, neither a quad more nor less.
TEST_F(TextureAtlasTest, EachDrawOfARangeCoversExactlyItsShareOfTheQuads)
{
    constexpr ssize_t kCapacity = kMarkedCapacity;
    constexpr long long kFull = kOneDraw * 6;
    using Draws = std::vector<std::pair<long long, long long>>;
    struct Range
    {
        ssize_t count;
        ssize_t start;
        Draws draws;
    };
    const Range ranges[] = {
        {kOneDraw - 1, 0, {{0, kFull - 6}}},
        {kOneDraw, 0, {{0, kFull}}},
        {kOneDraw + 1, 0, {{0, kFull}, {4 * kOneDraw, 6}}},
        {2 * kOneDraw - 1, 0, {{0, kFull}, {4 * kOneDraw, kFull - 6}}},
        {2 * kOneDraw, 0, {{0, kFull}, {4 * kOneDraw, kFull}}},
        {2 * kOneDraw + 1, 0, {{0, kFull}, {4 * kOneDraw, kFull}, {8 * kOneDraw, 6}}},
        {kOneDraw + 1, 7, {{28, kFull}, {4 * (kOneDraw + 7), 6}}},
        {3, kOneDraw - 2, {{4 * (kOneDraw - 2), 18}}},
        {3, 5, {{20, 18}}},
    };
    inEachLayout(kCapacity,
                 [&](TextureAtlas* atlas)
                 {
                     atlas->increaseTotalQuadsWith(kCapacity);
                     usePrograms();
                     GLCallRecorder calls;
                     DrawsSeen drawsSeen;
                     for (const Range& range : ranges)
                     {
                         calls.resetCounts();
                         atlas->drawNumberOfQuads(range.count, range.start);
                         EXPECT_EQ(drawsSeen(calls), range.draws) << range.count << " from " << range.start;
                     }
                     EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
                 });
}

// Runs of quads draw together where one draw reaches them all, through a list of their indices, and
// in a draw of their own where it does not; a lone contiguous run draws through the shared indices.
TEST_F(TextureAtlasTest, RunsOfQuadsDrawOnlyTheirQuadsInAsFewDrawsAsReachThem)
{
    constexpr ssize_t kCapacity = kMarkedCapacity;
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    const Pixel black{0, 0, 0, 0};
    using Draws = std::vector<std::pair<long long, long long>>;
    struct Case
    {
        std::vector<tesmo::QuadRun> runs;
        // {first vertex, index count} of each draw.
        Draws draws;
        Pixel bottomLeft, bottomRight, topLeft, topRight;
    };
    const Case cases[] = {
        // One draw reaches both: a list of 2 quads from the first.
        {{{kOneDraw - 1, 1}, {kOneDraw + 3000, 1}}, {{4 * (kOneDraw - 1), 12}}, red, black, blue, black},
        // The last quad lies past the reach of a draw from the first.
        {{{kOneDraw - 1, 1}, {kCapacity - 1, 1}}, {{4 * (kOneDraw - 1), 6}, {4 * (kCapacity - 1), 6}},
         red, black, black, white},
        // A run longer than one draw reaches is cut where the reach ends.
        {{{kOneDraw - 1, kOneDraw + 1}, {kCapacity - 1, 1}},
         {{4 * (kOneDraw - 1), 6 * kOneDraw}, {4 * (2 * kOneDraw - 1), 6 + 6}},
         red, green, blue, white},
        {{{kOneDraw, 1}, {kOneDraw + 3000, 1}, {kCapacity - 1, 1}}, {{4 * kOneDraw, 12}, {4 * (kCapacity - 1), 6}},
         black, green, blue, white},
        {{}, {}, black, black, black, black},
        {{{kOneDraw, 0}, {kOneDraw + 3000, 1}}, {{4 * (kOneDraw + 3000), 6}}, black, black, blue, black},
    };
    inEachLayout(kCapacity,
                 [&](TextureAtlas* atlas)
                 {
                     atlas->increaseTotalQuadsWith(kCapacity);
                     markQuarters(atlas);
                     usePrograms();
                     GLCallRecorder calls;
                     DrawsSeen drawsSeen;
                     for (const Case& item : cases)
                     {
                         SCOPED_TRACE(testing::Message() << item.runs.size() << " runs from "
                                                         << (item.runs.empty() ? -1 : item.runs[0].first));
                         glClear(GL_COLOR_BUFFER_BIT);
                         calls.resetCounts();
                         atlas->drawQuadRuns(item.runs.data(), item.runs.size());
                         EXPECT_EQ(drawsSeen(calls), item.draws);
                         EXPECT_EQ(pixelAtQuarter(0, 0), item.bottomLeft);
                         EXPECT_EQ(pixelAtQuarter(1, 0), item.bottomRight);
                         EXPECT_EQ(pixelAtQuarter(0, 1), item.topLeft);
                         EXPECT_EQ(pixelAtQuarter(1, 1), item.topRight);
                     }
                     // Runs out of order, overlapping or past the capacity draw nothing.
                     calls.resetCounts();
                     const tesmo::QuadRun refused[][2] = {{{5, 2}, {3, 1}}, {{5, 2}, {6, 1}}, {{0, 1}, {kCapacity, 1}},
                                                          {{-1, 1}, {0, 0}}};
                     for (const auto& runs : refused)
                         atlas->drawQuadRuns(runs, 2);
                     EXPECT_EQ(calls.count(&GLCallTable::drawElements), 0);
                     EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
                 });
}

// Runs in any order draw in the order given, later quads over earlier ones: together where one draw
// reaches from the lowest of their quads to the highest (a list of their indices from the lowest),
// in draws of their own, in turn, where it does not; runs beyond the capacity draw nothing.
TEST_F(TextureAtlasTest, RunsInAnyOrderDrawInTheOrderGiven)
{
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    using Draws = std::vector<std::pair<long long, long long>>;
    struct Case
    {
        std::vector<tesmo::QuadRun> runs;
        Draws draws;
        Pixel everywhere;
    };
    // Quads 2 and 5 are red and green over the whole screen, quad 3 blue over it, the last one
    // (two draws' reach away) white over it.
    constexpr ssize_t kLast = kMarkedCapacity - 1;
    const Case cases[] = {
        {{{5, 1}, {2, 1}}, {{4 * 2, 12}}, red},
        {{{2, 1}, {5, 1}}, {{4 * 2, 12}}, green},
        {{{5, 1}, {2, 2}}, {{4 * 2, 18}}, blue},
        // Quad 2 again after quad 3 covers it.
        {{{2, 2}, {2, 1}}, {{4 * 2, 18}}, red},
        {{{kLast, 1}, {2, 1}}, {{4 * kLast, 6}, {4 * 2, 6}}, red},
        {{{3, 1}, {kLast, 1}}, {{4 * 3, 6}, {4 * kLast, 6}}, white},
    };
    inEachLayout(kMarkedCapacity,
                 [&](TextureAtlas* atlas)
                 {
                     atlas->increaseTotalQuadsWith(kMarkedCapacity);
                     const V3F_C4B_T2F_Quad whole[] = {coloured(-1, 1, -1, 1, Color4B(255, 0, 0, 255)),
                                                       coloured(-1, 1, -1, 1, Color4B(0, 0, 255, 255)),
                                                       coloured(-1, 1, -1, 1, Color4B(0, 255, 0, 255)),
                                                       coloured(-1, 1, -1, 1, Color4B(255, 255, 255, 255))};
                     atlas->updateQuad(&whole[0], 2);
                     atlas->updateQuad(&whole[1], 3);
                     atlas->updateQuad(&whole[2], 5);
                     atlas->updateQuad(&whole[3], kLast);
                     usePrograms();
                     GLCallRecorder calls;
                     DrawsSeen drawsSeen;
                     for (const Case& item : cases)
                     {
                         SCOPED_TRACE(testing::Message() << item.runs.size() << " runs from " << item.runs[0].first);
                         glClear(GL_COLOR_BUFFER_BIT);
                         calls.resetCounts();
                         atlas->drawQuadRunsInOrder(item.runs.data(), item.runs.size());
                         EXPECT_EQ(drawsSeen(calls), item.draws);
                         for (int quarter = 0; quarter < 4; ++quarter)
                             EXPECT_EQ(pixelAtQuarter(quarter % 2, quarter / 2), item.everywhere);
                     }
                     // The same runs in either order of asking are checked as that order asks.
                     const tesmo::QuadRun backwards[] = {{5, 1}, {2, 1}};
                     calls.resetCounts();
                     atlas->drawQuadRunsInOrder(backwards, 2);
                     atlas->drawQuadRuns(backwards, 2);
                     EXPECT_EQ(calls.count(&GLCallTable::drawElements), 1);
                     calls.resetCounts();
                     const tesmo::QuadRun refused[][2] = {{{0, 1}, {kMarkedCapacity, 1}}, {{-1, 1}, {0, 0}},
                                                          {{4, -1}, {0, 1}}};
                     for (const auto& runs : refused)
                         atlas->drawQuadRunsInOrder(runs, 2);
                     EXPECT_EQ(calls.count(&GLCallTable::drawElements), 0);
                     EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
                 });
}

// A still view draws its listed runs again with no upload of their indices and no pointing of
// attributes inside a vertex array; new runs upload their list once, and new vertex buffers (a whole
// rewrite in a later frame, a resize) are drawn from, not the ones the list was pointed at before.
TEST_F(TextureAtlasTest, ListedRunsUploadTheirIndicesOnceAndFollowTheVertexBuffers)
{
    tesmo::Renderer* renderer = tesmo::Director::getInstance()->getRenderer();
    ASSERT_NE(renderer, nullptr);
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, yellow{255, 255, 0, 255};
    const Pixel black{0, 0, 0, 0};
    const std::vector<tesmo::QuadRun> apart = {{kOneDraw - 1, 1}, {kOneDraw + 3000, 1}};
    const std::vector<tesmo::QuadRun> joined = {{kOneDraw - 1, 2}, {kOneDraw + 3000, 1}};
    const size_t dataSlot = GLCallRecorder::slotOf(&GLCallTable::bufferData);
    inEachLayout(kMarkedCapacity,
                 [&](TextureAtlas* atlas)
                 {
                     const bool vertexArrays = Configuration::getInstance()->supportsShareableVAO();
                     atlas->increaseTotalQuadsWith(kMarkedCapacity);
                     markQuarters(atlas);
                     usePrograms();
                     GLCallRecorder calls;
                     const auto listUploads = [&calls, dataSlot]
                     {
                         return std::count_if(calls.recordedCalls().begin(), calls.recordedCalls().end(),
                                              [dataSlot](const GLCallRecorder::RecordedCall& call) {
                                                  return call.slot == dataSlot &&
                                                         call.arguments[0] == GL_ELEMENT_ARRAY_BUFFER;
                                              });
                     };
                     struct Step
                     {
                         const char* what;
                         std::function<void()> before;
                         const std::vector<tesmo::QuadRun>* runs;
                         long long uploads;
                         Pixel bottomLeft, bottomRight, topLeft;
                     };
                     const auto nothing = [] {};
                     const Step steps[] = {
                         {"first frame", nothing, &apart, 1, red, black, blue},
                         {"still view", nothing, &apart, 0, red, black, blue},
                         {"new runs", nothing, &joined, 1, red, green, blue},
                         {"back to the first runs", nothing, &apart, 1, red, black, blue},
                         {"whole rewrite in a later frame",
                          [&]
                          {
                              renderer->render();
                              usePrograms();
                              atlas->getQuads()[kOneDraw - 1] = coloured(-1, 0, -1, 0, Color4B(255, 255, 0, 255));
                          },
                          &apart, 0, yellow, black, blue},
                         {"resized", [&] { ASSERT_TRUE(atlas->resizeCapacity(kMarkedCapacity + 1)); }, &apart, 1,
                          yellow, black, blue},
                         {"still view after the resize", nothing, &apart, 0, yellow, black, blue},
                     };
                     for (const Step& step : steps)
                     {
                         SCOPED_TRACE(step.what);
                         step.before();
                         glClear(GL_COLOR_BUFFER_BIT);
                         calls.resetCounts();
                         atlas->drawQuadRuns(step.runs->data(), step.runs->size());
                         EXPECT_EQ(listUploads(), step.uploads);
                         EXPECT_EQ(calls.count(&GLCallTable::drawElements), 1);
                         EXPECT_EQ(pixelAtQuarter(0, 0), step.bottomLeft);
                         EXPECT_EQ(pixelAtQuarter(1, 0), step.bottomRight);
                         EXPECT_EQ(pixelAtQuarter(0, 1), step.topLeft);
                     }
                     // A still view inside a vertex array is one bind, the draw and the unbind.
                     calls.resetCounts();
                     atlas->drawQuadRuns(apart.data(), apart.size());
                     std::vector<size_t> slots;
                     for (const GLCallRecorder::RecordedCall& call : calls.recordedCalls())
                         slots.push_back(call.slot);
                     const size_t arraySlot = GLCallRecorder::slotOf(&GLCallTable::bindVertexArray);
                     const size_t drawSlot = GLCallRecorder::slotOf(&GLCallTable::drawElements);
                     if (vertexArrays)
                         EXPECT_EQ(slots, (std::vector<size_t>{arraySlot, drawSlot, arraySlot}));
                     else
                         EXPECT_EQ(calls.count(&GLCallTable::vertexAttribPointer), 3);
                     // The list's index buffer is left bound to no other draw.
                     GLint boundIndices = -1;
                     glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &boundIndices);
                     EXPECT_EQ(boundIndices, 0);
                     EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
                 });
}

// Runs are checked once while they stay the same, so a capacity shrunk under them has them checked
// again: quad 6 of an atlas cut to 4 is refused, not read past the new buffer.
TEST_F(TextureAtlasTest, RunsDrawnBeforeTheCapacityShrankAreCheckedAgain)
{
    inEachLayout(8,
                 [&](TextureAtlas* atlas)
                 {
                     atlas->increaseTotalQuadsWith(8);
                     usePrograms();
                     const tesmo::QuadRun runs[] = {{0, 1}, {6, 1}};
                     GLCallRecorder calls;
                     atlas->drawQuadRuns(runs, 2);
                     EXPECT_EQ(calls.count(&GLCallTable::drawElements), 1);
                     ASSERT_TRUE(atlas->resizeCapacity(4));
                     calls.resetCounts();
                     atlas->drawQuadRuns(runs, 2);
                     EXPECT_EQ(calls.count(&GLCallTable::drawElements), 0);
                     const tesmo::QuadRun inside[] = {{0, 1}, {3, 1}};
                     atlas->drawQuadRuns(inside, 2);
                     EXPECT_EQ(calls.count(&GLCallTable::drawElements), 1);
                     EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
                 });
}

TEST_F(TextureAtlasTest, RangesBeyondTheCapacityAreRefused)
{
    RefPtr<TextureAtlas> atlas(new TextureAtlas());
    ASSERT_TRUE(atlas->initWithTexture(_white.get(), 2));
    usePrograms();
    GLCallRecorder calls;
    atlas->drawNumberOfQuads(2, 1);
    atlas->drawNumberOfQuads(-1, 0);
    EXPECT_EQ(calls.count(&GLCallTable::drawElements), 0);
}

// A holder given the object it already holds keeps it, even when its hold is the only one.
TEST_F(TextureAtlasTest, AnObjectSetAgainInItsOwnSlotStaysHeld)
{
    RefPtr<TextureAtlas> atlas(new TextureAtlas());
    expectKeptWhenSetAgain(new Texture2D(), [&](Texture2D* texture) { atlas->setTexture(texture); });
    expectKeptWhenSetAgain(new GLProgram(), [&](GLProgram* program) { atlas->getTexture()->setGLProgram(program); });
}

TEST_F(TextureAtlasTest, CreateFromAFileSharesTheDirectorsCachedTexture)
{
    const std::string path = tesmo::test::tempPath("texture-atlas-file.png");
    const Bytes png = tesmo::test::rgbaPng(Bytes(2 * 2 * 4, 255), 2, 2);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    tesmo::TextureCache* cache = tesmo::Director::getInstance()->getTextureCache();

    TextureAtlas* atlas = TextureAtlas::create(path, 3);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getCapacity(), 3);
    EXPECT_EQ(atlas->getTotalQuads(), 0);
    ASSERT_NE(atlas->getTexture(), nullptr);
    EXPECT_EQ(atlas->getTexture(), cache->getTextureForKey(path));
    RefPtr<TextureAtlas> second(new TextureAtlas());
    ASSERT_TRUE(second->initWithFile(path, 1));
    EXPECT_EQ(second->getTexture(), atlas->getTexture()) << "the file is decoded once";

    EXPECT_EQ(TextureAtlas::create(path + ".missing", 3), nullptr);
    EXPECT_EQ(TextureAtlas::create(path, TextureAtlas::kMaxCapacity + 1), nullptr);

    // The atlas keeps its texture after the cache lets it go.
    cache->removeTextureForKey(path);
    EXPECT_EQ(atlas->getTexture()->getPixelsWide(), 2);
    std::remove(path.c_str());
}

} // namespace
