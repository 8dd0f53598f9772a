/*
 * Checks what a draw node stores, what it shows and what it sends to GL. Shape calls append
 * triangle vertices to a buffer that grows on demand, so the first tests count vertices and
 * capacity without running a frame. The later ones put the node in a scene through show() and read
 * pixels back, or record GL calls to see when the vertices are uploaded again.
 */
#include "renderer/DrawNode.h"

#include "core/Configuration.h"
#include "core/Scene.h"
#include "renderer/GLCallTable.h"
#include "renderer/Renderer.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"
#include "support/ScopedCapabilities.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

namespace tesmo::test
{
namespace
{

using Pixel = std::array<std::uint8_t, 4>;

// The using declaration makes ensureCapacity() callable from the tests, so growth and refusal can
// be tried with requests that no shape would make.
class ProbeDrawNode : public DrawNode
{
public:
    static ProbeDrawNode* create()
    {
        auto* node = new ProbeDrawNode();
        node->init();
        node->autorelease();
        return node;
    }
    using DrawNode::ensureCapacity;
};

class DrawNodeTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        HeadlessView::SetUp();
        director->setProjection(Director::Projection::_2D);
    }

    void show(Node* node)
    {
        Scene* scene = Scene::create();
        scene->addChild(node);
        director->runWithScene(scene);
        // The first pass with a new scene may skip its frame, so a second one makes sure that the
        // node has been drawn.
        pass();
        pass();
    }
};

TEST_F(DrawNodeTest, VerticesAddedByEachShape)
{
    struct Case
    {
        const char* name;
        std::function<void(DrawNode*)> draw;
        // Three vertices per triangle. A curve takes (segments + 1) * 3: 10 segments give 33 and 0
        // give 3. With UINT_MAX segments the sum would wrap to 0 in 32 bits, so that count has to
        // be caught before it is narrowed.
        int vertices;
    };
    const Color4F red(1, 0, 0, 1);
    // Holds four points. The oversized polygon case passes a far larger count with it, so the
    // refusal has to come before any point is read.
    const Vec2 square[4] = {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)};
    // The polygon counts fit n - 2 fill triangles plus two for each edge: four points give 2 + 8 =
    // 10 triangles or 30 vertices, two points give 0 + 4 or 12. At INT_MAX / 4 points the same sum
    // is about 4.8 billion, past what an int holds.
    const std::vector<Case> cases = {
        {"dot", [&](DrawNode* n) { n->drawDot(Vec2(5, 5), 3, red); }, 6},
        {"segment", [&](DrawNode* n) { n->drawSegment(Vec2(0, 0), Vec2(9, 9), 2, red); }, 18},
        {"triangle", [&](DrawNode* n) { n->drawTriangle(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), red); }, 3},
        {"square", [&](DrawNode* n) { n->drawPolygon(square, 4, red, 1, red); }, 30},
        {"two-point polygon", [&](DrawNode* n) { n->drawPolygon(square, 2, red, 0, red); }, 12},
        {"one-point polygon draws nothing", [&](DrawNode* n) { n->drawPolygon(square, 1, red, 0, red); }, 0},
        {"null polygon draws nothing", [&](DrawNode* n) { n->drawPolygon(nullptr, 4, red, 0, red); }, 0},
        {"quadratic curve of 10 segments",
         [&](DrawNode* n) { n->drawQuadraticBezier(Vec2(0, 0), Vec2(5, 5), Vec2(10, 0), 10, red); }, 33},
        {"cubic curve of 0 segments",
         [&](DrawNode* n) { n->drawCubicBezier(Vec2(0, 0), Vec2(5, 5), Vec2(6, 5), Vec2(10, 0), 0, red); }, 3},
        {"curve past the int count is refused",
         [&](DrawNode* n) { n->drawQuadraticBezier(Vec2(0, 0), Vec2(5, 5), Vec2(10, 0), UINT_MAX, red); }, 0},
        {"polygon past the int count is refused",
         [&](DrawNode* n) { n->drawPolygon(square, INT_MAX / 4, red, 0, red); }, 0},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        DrawNode* node = DrawNode::create();
        testCase.draw(node);
        EXPECT_EQ(node->getVertexCount(), testCase.vertices);
        EXPECT_LE(node->getVertexCount(), node->getCapacity());
    }
}

TEST_F(DrawNodeTest, CapacityGrowsByTheLargerOfItselfAndTheRequest)
{
    ProbeDrawNode* node = ProbeDrawNode::create();
    EXPECT_EQ(node->getCapacity(), 512);
    EXPECT_EQ(node->getVertexCount(), 0);
    EXPECT_TRUE(node->ensureCapacity(600));
    // The request exceeds the present capacity, so the request is what gets added: 512 + 600 =
    // 1112.
    EXPECT_EQ(node->getCapacity(), 1112);

    ProbeDrawNode* doubling = ProbeDrawNode::create();
    // A dot takes 6 vertices, so 85 dots fill 510 of 512 and the 86th does not fit. Its request of
    // 6 is smaller than the capacity, which therefore doubles to 1024.
    for (int i = 0; i < 86; ++i)
        doubling->drawDot(Vec2(0, 0), 1, Color4F(1, 1, 1, 1));
    EXPECT_EQ(doubling->getCapacity(), 1024);
    // Clearing drops the vertices but keeps the room, so a node redrawn every frame need not grow
    // again.
    doubling->clear();
    EXPECT_EQ(doubling->getVertexCount(), 0);
    EXPECT_EQ(doubling->getCapacity(), 1024);
    doubling->drawTriangle(Vec2(1, 2), Vec2(3, 4), Vec2(5, 6), Color4F(1, 1, 1, 1));
    // The new triangle is written from index 0, over what was there before clear().
    EXPECT_EQ(doubling->getVertices()[0].vertices, Vec2(1, 2));

    // Three vertices are held: the int count would overflow.
    EXPECT_FALSE(doubling->ensureCapacity(int64_t{INT_MAX}));
    EXPECT_FALSE(doubling->ensureCapacity(-1));
    // A refused request leaves both the capacity and the vertices held as they were.
    EXPECT_EQ(doubling->getCapacity(), 1024);
    EXPECT_EQ(doubling->getVertexCount(), 3);
}

TEST_F(DrawNodeTest, DotIsRoundAndFilledSquareCoversItsArea)
{
    DrawNode* node = DrawNode::create();
    node->drawDot(Vec2(50, 50), 20, Color4F(1, 0, 0, 1));
    const Vec2 square[4] = {Vec2(100, 10), Vec2(140, 10), Vec2(140, 50), Vec2(100, 50)};
    node->drawPolygon(square, 4, Color4F(0, 1, 0, 1), 0, Color4F(0, 0, 0, 0));
    show(node);

    EXPECT_EQ(HeadlessGL::readPixel(50, 50), (Pixel{255, 0, 0, 255}));
    // This pixel's centre is 18.5 from the dot's centre on both axes, about 26 in all. That is
    // beyond the radius of 20 yet inside the square around the dot, so it shows the corners being
    // cut away.
    EXPECT_EQ(HeadlessGL::readPixel(31, 31), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(HeadlessGL::readPixel(120, 30), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(HeadlessGL::readPixel(100, 10), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(HeadlessGL::readPixel(145, 30), (Pixel{0, 0, 0, 255}));
    // Both shapes sit in the same node's buffer and go out in one batch.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
}

// Where the GPU shares vertex array objects a node draws through one of its own; elsewhere it makes
// none (such a GPU has no call to make one) and points its attributes at each draw. Both draw alike.
TEST_F(DrawNodeTest, ANodeMakesAVertexArrayOnlyWhereTheGpuSharesThem)
{
    // Read before the loop, because the loop overrides this very capability.
    const bool driverHasThem = Configuration::getInstance()->supportsShareableVAO();
    for (const bool vertexArrays : {false, true})
    {
        SCOPED_TRACE(vertexArrays ? "vertex array objects" : "attribute pointers");
        if (vertexArrays && !driverHasThem)
            continue;
        Configuration::Capabilities capabilities = Configuration::getInstance()->getCapabilities();
        capabilities.supportsShareableVAO = vertexArrays;
        // Has to be in place before the node is made: create() is where the vertex array is
        // generated, as the count right after it shows.
        ScopedCapabilities layout(capabilities);
        GLCallRecorder calls;
        DrawNode* node = DrawNode::create();
        EXPECT_EQ(calls.count(&GLCallTable::genVertexArrays), vertexArrays ? 1 : 0);
        node->drawDot(Vec2(50, 50), 20, Color4F(1, 0, 0, 1));
        show(node);
        EXPECT_EQ(HeadlessGL::readPixel(50, 50), (Pixel{255, 0, 0, 255}));
        // Ten from the centre and inside the radius: the disc has to be filled, not just its
        // middle, which needs the attributes to be read properly in either layout.
        EXPECT_EQ(HeadlessGL::readPixel(60, 50), (Pixel{255, 0, 0, 255}));
        EXPECT_EQ(HeadlessGL::readPixel(31, 31), (Pixel{0, 0, 0, 255}));
    }
}

TEST_F(DrawNodeTest, ASegmentIsTwiceItsRadiusWide)
{
    // Along y = 100 with radius 3 it covers rows 97 to 102 (pixel centres 2.5 from the line) and
    // not rows 96 or 103 (3.5 from it), on either side.
    DrawNode* node = DrawNode::create();
    node->drawSegment(Vec2(40, 100), Vec2(160, 100), 3, Color4F(1, 0, 0, 1));
    show(node);
    for (const int row : {97, 98, 101, 102})
        EXPECT_EQ(HeadlessGL::readPixel(100, row), (Pixel{255, 0, 0, 255})) << row;
    for (const int row : {96, 103})
        EXPECT_EQ(HeadlessGL::readPixel(100, row), (Pixel{0, 0, 0, 255})) << row;
}

TEST_F(DrawNodeTest, UnchangedNodeUploadsNothingAndAnEmptyOneStillDraws)
{
    DrawNode* node = DrawNode::create();
    show(node);
    // Made after show(), so uploads from the node's first frames are not counted.
    GLCallRecorder calls;
    pass();
    EXPECT_EQ(calls.count(&GLCallTable::bufferData), 0);
    // The draw call is issued even with no vertices, which is why the vertex count is checked
    // apart from it.
    EXPECT_EQ(calls.count(&GLCallTable::drawArrays), 1);
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 0);

    node->drawDot(Vec2(10, 10), 2, Color4F(1, 1, 1, 1));
    calls.resetCounts();
    pass();
    // Adding a shape costs one upload in the next pass; the pass after that reuses the buffer.
    EXPECT_EQ(calls.count(&GLCallTable::bufferData), 1);
    calls.resetCounts();
    pass();
    EXPECT_EQ(calls.count(&GLCallTable::bufferData), 0);
}

} // namespace
} // namespace tesmo::test
