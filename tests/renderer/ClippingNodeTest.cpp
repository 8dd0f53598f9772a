/*
 * Renders clipping nodes on a headless GL view and checks pixels read back, recorded stencil calls
 * and the GL state left behind. The fixture's show() puts a node in a fresh scene and runs two
 * passes. The pixel tests draw a red 100 by 100 square at the origin over black, so a pixel's
 * colour tells whether the stencil let the square through. The noting nodes append to a list owned
 * by the test, which makes draw order comparable. The creation test runs no frame and looks at the
 * node's properties alone.
 */
#include "renderer/ClippingNode.h"

#include "core/LayerColor.h"
#include "core/Scene.h"
#include "renderer/DrawNode.h"
#include "renderer/Renderer.h"
#include "support/GLCallRecorder.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"
#include "support/StencilShapes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using Pixel = std::array<std::uint8_t, 4>;
const Pixel kRed{255, 0, 0, 255};
const Pixel kBlack{0, 0, 0, 255};

LayerColor* redSquare()
{
    return LayerColor::create(Color4B(255, 0, 0, 255), 100, 100);
}

using DrawOrder = std::vector<std::string>;

// Node kinds that note their own draws, to see where a clipping node draws itself.
class NotedNode : public Node
{
public:
    // The list is borrowed through a plain pointer, so it has to outlive every pass that draws the
    // node.
    static NotedNode* create(DrawOrder* order, std::string name)
    {
        auto* node = new NotedNode();
        node->_order = order;
        node->_name = std::move(name);
        node->init();
        node->autorelease();
        return node;
    }
    void draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) override { _order->push_back(_name); }

private:
    DrawOrder* _order = nullptr;
    std::string _name;
};

class NotedClippingNode : public ClippingNode
{
public:
    static NotedClippingNode* create(DrawOrder* order)
    {
        auto* node = new NotedClippingNode();
        node->_order = order;
        node->init();
        node->autorelease();
        return node;
    }
    // Replaces the clipping node's own draw with a note, so the list shows which turn the node
    // itself gets among its children.
    void draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) override
    {
        _order->push_back("clipper");
    }

private:
    DrawOrder* _order = nullptr;
};

// A game's own clipping node, made through the initialisers a subclass calls.
class MadeByInit : public ClippingNode
{
public:
    // Returns the node without calling either init(), so the test can run the initialisers on an
    // object straight from its constructor.
    static MadeByInit* make()
    {
        auto* node = new MadeByInit();
        node->autorelease();
        return node;
    }
};

class ClippingNodeTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        HeadlessView::SetUp();
        // The pixel checks use node coordinates as pixel coordinates, which this projection makes
        // line up.
        director->setProjection(Director::Projection::_2D);
    }

    void show(Node* node)
    {
        Scene* scene = Scene::create();
        scene->addChild(node);
        // A test that shows several nodes in turn gets here with a scene already running, which
        // has to be replaced rather than started.
        if (director->getRunningScene() == nullptr)
            director->runWithScene(scene);
        else
            director->replaceScene(scene);
        // Two passes, because the first one after a new scene may skip its frame; the second
        // leaves pixels to read.
        pass();
        pass();
    }
};

TEST_F(ClippingNodeTest, ChildrenShowInsideTheStencilOrOutsideWhenInverted)
{
    for (bool inverted : {false, true})
    {
        SCOPED_TRACE(inverted);
        ClippingNode* clipper = ClippingNode::create(stencilRectangle(0, 0, 50, 50));
        clipper->setInverted(inverted);
        clipper->addChild(redSquare());
        show(clipper);
        // (25, 25) lies inside stencil and square, (75, 75) in the square alone and (150, 150)
        // outside both. The last stays black even when inverted: inverting uncovers the rest of
        // the children, it does not paint beyond them.
        EXPECT_EQ(HeadlessGL::readPixel(25, 25), inverted ? kBlack : kRed);
        EXPECT_EQ(HeadlessGL::readPixel(75, 75), inverted ? kRed : kBlack);
        EXPECT_EQ(HeadlessGL::readPixel(150, 150), kBlack);
        EXPECT_EQ(ClippingNode::getStencilLayer(), -1);
    }
}

TEST_F(ClippingNodeTest, NestedNodesTakeTheNextBitAndClipToBoth)
{
    ClippingNode* outer = ClippingNode::create(stencilRectangle(0, 0, 50, 100));
    ClippingNode* inner = ClippingNode::create(stencilRectangle(25, 0, 100, 100));
    inner->addChild(redSquare());
    outer->addChild(inner);
    show(outer);
    // The outer stencil ends at x = 50 and the inner one starts at x = 25, so the square shows
    // between them. x = 10 passes the outer stencil alone, x = 75 the inner alone and x = 40 both.
    EXPECT_EQ(HeadlessGL::readPixel(10, 50), kBlack);
    EXPECT_EQ(HeadlessGL::readPixel(40, 50), kRed);
    EXPECT_EQ(HeadlessGL::readPixel(75, 50), kBlack);

    // Recording starts after show(), so the counts and indices below belong to this single pass.
    GLCallRecorder calls;
    pass();
    // Write masks: each layer's own bit, then the saved masks back.
    const std::vector<std::vector<long long>> masks = calls.arguments(&GLCallTable::stencilMask);
    ASSERT_EQ(masks.size(), 4u);
    EXPECT_EQ(masks[0], std::vector<long long>{0x1});
    EXPECT_EQ(masks[1], std::vector<long long>{0x2});
    const std::vector<std::vector<long long>> functions = calls.arguments(&GLCallTable::stencilFunc);
    ASSERT_GE(functions.size(), 6u);
    // GL_NEVER fails every fragment, so a shape drawn under it leaves no colour and reaches the
    // stencil buffer through the fail operation.
    EXPECT_EQ(functions[0], (std::vector<long long>{GL_NEVER, 0x1, 0x1}));
    EXPECT_EQ(functions[2], (std::vector<long long>{GL_EQUAL, 0x1, 0x1}));
    // The inner children are tested against both bits at once, 0x1 | 0x2 = 0x3, which is what
    // confines them to the overlap of the two stencils.
    EXPECT_EQ(functions[5], (std::vector<long long>{GL_EQUAL, 0x3, 0x3}));
}

TEST_F(ClippingNodeTest, StateIsRestoredAfterThePass)
{
    ClippingNode* clipper = ClippingNode::create(stencilRectangle(0, 0, 50, 50));
    clipper->addChild(redSquare());
    show(clipper);
    // The values expected from here on are GL's defaults. A stencil test or depth mask left
    // changed would alter whatever is drawn next.
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    GLint value = 0;
    glGetIntegerv(GL_STENCIL_FUNC, &value);
    EXPECT_EQ(value, GL_ALWAYS);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
    // The default mask has every bit set; comparing the low eight keeps the check independent of
    // how a driver reports the higher ones.
    EXPECT_EQ(value & 0xFF, 0xFF);
    glGetIntegerv(GL_STENCIL_FAIL, &value);
    EXPECT_EQ(value, GL_KEEP);
    // Starts at the opposite of the expected value, so a query that writes nothing cannot pass.
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_TRUE);
}

TEST_F(ClippingNodeTest, NestingPastTheStencilBitsDrawsTheInnermostUnclipped)
{
    Node* parent = nullptr;
    ClippingNode* outermost = nullptr;
    // Nested nodes take bits 0x1, 0x2 and so on, so the eighth takes 0x80 and an eight-bit stencil
    // buffer has none left for the ninth.
    for (int level = 0; level < 9; ++level)
    {
        // The eight outer stencils cover the square; the ninth would cut it in half.
        ClippingNode* clipper = ClippingNode::create(level < 8 ? stencilRectangle(0, 0, 100, 100) : stencilRectangle(0, 0, 50, 50));
        if (parent != nullptr)
            parent->addChild(clipper);
        else
            outermost = clipper;
        // The next node goes inside this one, which makes a single chain; after the loop this is
        // the innermost node, the one that gets the square.
        parent = clipper;
    }
    parent->addChild(redSquare());
    show(outermost);
    EXPECT_EQ(HeadlessGL::readPixel(25, 25), kRed);
    // Outside the ninth stencil but inside the other eight: red here shows that the ninth was
    // ignored, while its children were still drawn.
    EXPECT_EQ(HeadlessGL::readPixel(75, 75), kRed);
    EXPECT_EQ(HeadlessGL::readPixel(150, 150), kBlack);
    EXPECT_EQ(ClippingNode::getStencilLayer(), -1);
}

TEST_F(ClippingNodeTest, ClippingNodeIsNeverPlacedInsideItsOwnStencil)
{
    // Either way the two would hold each other and never be freed.
    DrawNode* stencil = stencilRectangle(0, 0, 50, 50);
    // First order of events: the clipping node already holds the stencil, so adding it as the
    // stencil's child is refused and it stays without a parent.
    ClippingNode* clipper = ClippingNode::create(stencil);
    stencil->addChild(clipper);
    EXPECT_EQ(clipper->getParent(), nullptr);
    // The reverse order: the node is already a child when the stencil is offered, and here
    // setStencil() refuses and leaves the stencil null.
    ClippingNode* below = ClippingNode::create();
    stencil->addChild(below);
    below->setStencil(stencil);
    EXPECT_EQ(below->getStencil(), nullptr);
    // Draws the tree that did come about, with a clipping node that has no stencil; such a node
    // must leave the layer count balanced too.
    show(stencil);
    EXPECT_EQ(ClippingNode::getStencilLayer(), -1);
}
// What a clipping node holds once made or initialised again: threshold 1 (the stencil's every
// fragment counts), not inverted, and the stencil it was given.
void expectInitialised(const ClippingNode* node, const Node* stencil)
{
    // A failed assertion leaves this helper but not the test calling it, so the remaining cases
    // still run; the caller's trace names the one that failed.
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getAlphaThreshold(), 1.0f);
    EXPECT_FALSE(node->isInverted());
    EXPECT_EQ(node->getStencil(), stencil);
}

// Every way of making a clipping node starts it alike, and a node used before keeps none of its
// earlier threshold, flag or stencil through either initialiser.
TEST_F(ClippingNodeTest, EveryCreationPathStartsAtThresholdOneUninvertedWithItsStencil)
{
    DrawNode* stencil = stencilRectangle(0, 0, 50, 50);
    struct Made
    {
        const char* name;
        ClippingNode* node;
        const Node* stencil;
    };
    const Made made[] = {
        {"create()", ClippingNode::create(), nullptr},
        {"create(null)", ClippingNode::create(nullptr), nullptr},
        {"create(stencil)", ClippingNode::create(stencil), stencil},
    };
    for (const Made& m : made)
    {
        SCOPED_TRACE(m.name);
        expectInitialised(m.node, m.stencil);
    }

    struct Start
    {
        const char* name;
        std::function<ClippingNode*()> make;
    };
    // The used node has threshold, flag and stencil all set away from the starting values, so an
    // initialiser that skips one of them is caught.
    const Start starts[] = {
        {"a game's subclass just made", [] { return MadeByInit::make(); }},
        {"a node a game has used",
         []
         {
             ClippingNode* node = ClippingNode::create(stencilRectangle(0, 0, 10, 10));
             node->setAlphaThreshold(0.25f);
             node->setInverted(true);
             return node;
         }},
    };
    // Two starts with two initialisers give four cases. Each calls make() again, so no case sees a
    // node that another has initialised.
    for (const Start& start : starts)
        for (const bool withStencil : {false, true})
        {
            SCOPED_TRACE(std::string(start.name) + (withStencil ? ", init(stencil)" : ", init()"));
            ClippingNode* node = start.make();
            EXPECT_TRUE(withStencil ? node->init(stencil) : node->init());
            expectInitialised(node, withStencil ? stencil : nullptr);
        }
}

// Like any node, a clipping node draws itself after its children below zero and before the rest,
// and with no children at all.
TEST_F(ClippingNodeTest, ItDrawsItselfBetweenItsChildrenBelowZeroAndTheRest)
{
    for (const bool children : {false, true})
    {
        SCOPED_TRACE(children);
        DrawOrder order;
        NotedClippingNode* clipper = NotedClippingNode::create(&order);
        if (children)
        {
            // Added in the opposite order to the one expected, so the z values and not the order
            // of adding must decide.
            clipper->addChild(NotedNode::create(&order, "above"), 1);
            clipper->addChild(NotedNode::create(&order, "below"), -1);
        }
        show(clipper);
        const DrawOrder frame = children ? DrawOrder{"below", "clipper", "above"} : DrawOrder{"clipper"};
        // Without this a node that was not drawn would pass, since 0 divides evenly and the loop
        // below has nothing to compare.
        ASSERT_FALSE(order.empty());
        // One or two frames may have been drawn, so the list must be whole repeats of one frame.
        // With children two frames give six notes, and note 4 is compared with frame[4 % 3],
        // "clipper".
        ASSERT_EQ(order.size() % frame.size(), 0u);
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i], frame[i % frame.size()]) << i;
    }
}

} // namespace
} // namespace tesmo::test
