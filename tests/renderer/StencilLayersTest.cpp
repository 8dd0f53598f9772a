/*
 * Checks the shared count of nested stencil levels and the stencil bit each level is given. The
 * first fixture puts a fake integer query into the GL call table, so the number of stencil bits is
 * chosen per case and levels can be entered directly. The second draws a real scene in which a
 * ClippingNode sits between two other nodes that hold levels, and reads the nesting back from the
 * recorded stencil masks and the level numbers the nodes saw.
 */
#include "renderer/StencilLayers.h"

#include "core/LayerColor.h"
#include "core/Scene.h"
#include "renderer/ClippingNode.h"
#include "renderer/CustomCommand.h"
#include "renderer/DrawNode.h"
#include "renderer/GLCallTable.h"
#include "renderer/Renderer.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessView.h"

#include <gtest/gtest.h>

#include <vector>

namespace tesmo::test
{
namespace
{

// A plain global because the fake below must be a bare function pointer and so cannot capture a
// fixture member.
GLint s_stencilLayersTestBits = 8;

void stencilLayersTestGetIntegerv(GLenum pname, GLint* data)
{
    *data = pname == GL_STENCIL_BITS ? s_stencilLayersTestBits : 0;
}

class StencilLayersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _saved = glCalls.getIntegerv;
        glCalls.getIntegerv = stencilLayersTestGetIntegerv;
    }

    void TearDown() override
    {
        glCalls.getIntegerv = _saved;
        // The level count is static and outlives a test, so levels still open are closed here;
        // otherwise the next test would start deeper than level 0.
        while (StencilLayers::current() >= 0)
            StencilLayers::leave();
    }

private:
    void (*_saved)(GLenum, GLint*) = nullptr;
};

TEST_F(StencilLayersTest, EachLevelTakesTheNextBitWhileTheTargetHasOne)
{
    struct Case
    {
        GLint stencilBits;
        int clippedLevels;
    };
    // A target without stencil clips nothing; 40 bits still stop at the mask's 31.
    for (const Case c : {Case{8, 8}, Case{1, 1}, Case{0, 0}, Case{40, 31}})
    {
        SCOPED_TRACE(c.stencilBits);
        s_stencilLayersTestBits = c.stencilBits;
        GLuint outer = 0;
        // 33 levels go past even the 31 that can clip, so every case also enters levels without a
        // bit. Those still count: index and current() rise on, and each needs its own leave().
        for (int level = 0; level < 33; ++level)
        {
            const StencilLayers::Layer layer = StencilLayers::enter();
            EXPECT_EQ(layer.index, level);
            EXPECT_EQ(StencilLayers::current(), level);
            EXPECT_EQ(layer.stencilBits, c.stencilBits);
            EXPECT_EQ(layer.clipped, level < c.clippedLevels);
            if (layer.clipped)
            {
                EXPECT_EQ(layer.bit, 1u << level);
                // The mask gathers the bits of the enclosing levels: level 0 gives 0x1, level 1
                // gives 0x1 | 0x2 = 0x3, level 2 gives 0x7.
                EXPECT_EQ(layer.bitsUpToHere, outer | layer.bit);
                outer = layer.bitsUpToHere;
            }
            else
            {
                EXPECT_EQ(layer.bit, 0u);
            }
        }
        for (int level = 32; level >= 0; --level)
        {
            EXPECT_EQ(StencilLayers::current(), level);
            StencilLayers::leave();
        }
        EXPECT_EQ(StencilLayers::current(), -1);
        // One leave too many keeps the count at the top.
        StencilLayers::leave();
        EXPECT_EQ(StencilLayers::current(), -1);
        EXPECT_EQ(StencilLayers::enter().index, 0);
        StencilLayers::leave();
    }
}

// Another kind of stencil clipping: it holds a level around its children's drawing.
class StencilLayersTestClipper : public Node
{
public:
    static StencilLayersTestClipper* create()
    {
        auto* node = new StencilLayersTestClipper();
        node->init();
        node->autorelease();
        return node;
    }

    // Visiting only queues commands. The level opens and closes later, when the renderer runs the
    // callbacks, so both are queued around the children's commands with the same global Z order.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override
    {
        _enter.init(_globalZOrder);
        _enter.func = [this] { layers.push_back(StencilLayers::enter().index); };
        renderer->addCommand(&_enter);
        Node::visit(renderer, parentTransform, parentFlags);
        _leave.init(_globalZOrder);
        _leave.func = [] { StencilLayers::leave(); };
        renderer->addCommand(&_leave);
    }
    using Node::visit;

    std::vector<int> layers;

private:
    CustomCommand _enter;
    CustomCommand _leave;
};

class StencilLayersNestingTest : public HeadlessView
{
};

TEST_F(StencilLayersNestingTest, AClippingNodeAndAnotherStencilClippingNestEitherWay)
{
    director->setProjection(Director::Projection::_2D);
    DrawNode* stencil = DrawNode::create();
    const Vec2 corners[4] = {Vec2(0, 0), Vec2(50, 0), Vec2(50, 50), Vec2(0, 50)};
    stencil->drawPolygon(corners, 4, Color4F(0, 1, 0, 1), 0, Color4F(0, 0, 0, 0));

    // The clipping node inside the other takes the second bit.
    StencilLayersTestClipper* outer = StencilLayersTestClipper::create();
    ClippingNode* clipping = ClippingNode::create(stencil);
    StencilLayersTestClipper* inner = StencilLayersTestClipper::create();
    clipping->addChild(inner);
    outer->addChild(clipping);
    Scene* scene = Scene::create();
    scene->addChild(outer);
    director->runWithScene(scene);
    pass();
    GLCallRecorder calls;
    pass();
    const std::vector<std::vector<long long>> masks = calls.arguments(&GLCallTable::stencilMask);
    ASSERT_FALSE(masks.empty());
    // outer holds level 0, so the clipping node gets level 1 and its first mask is 1 << 1 = 0x2.
    EXPECT_EQ(masks[0], std::vector<long long>{0x2});
    // And the one inside the clipping node is a level below it, in every frame drawn.
    ASSERT_FALSE(outer->layers.empty());
    // Each drawn frame adds one entry to both lists. Taking the length from outer avoids fixing
    // the number of frames, yet still demands that inner was drawn equally often.
    EXPECT_EQ(outer->layers, std::vector<int>(outer->layers.size(), 0));
    EXPECT_EQ(inner->layers, std::vector<int>(outer->layers.size(), 2));
    EXPECT_EQ(StencilLayers::current(), -1);
    EXPECT_EQ(ClippingNode::getStencilLayer(), -1);
}

} // namespace
} // namespace tesmo::test
