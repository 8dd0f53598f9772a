/*
 * Checks the corner positions, corner colours and transformed vertices a colour layer computes,
 * without drawing anything. The tests change size, colour or opacity and read the corners straight
 * afterwards, so each setter has to keep them up to date by itself. Drawing is called with a null
 * renderer, because only the vertices the layer stores on the way are of interest. Corners are
 * listed as bottom left, bottom right, top left, top right.
 */
#include "core/LayerColor.h"

#include "SceneGraphProbes.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

constexpr float kColorTolerance = 1e-5f;

// Channels are bytes divided by 255, which floats mostly cannot hold exactly, hence the tolerance.
void expectColor(const Color4F& expected, const Color4F& actual)
{
    EXPECT_NEAR(expected.r, actual.r, kColorTolerance);
    EXPECT_NEAR(expected.g, actual.g, kColorTolerance);
    EXPECT_NEAR(expected.b, actual.b, kColorTolerance);
    EXPECT_NEAR(expected.a, actual.a, kColorTolerance);
}

// Checks the content size along with the corners, since the two must not drift apart.
void expectCorners(const LayerColor* layer, float width, float height)
{
    const LayerColor::SquareVertices expected{Vec2(0, 0), Vec2(width, 0), Vec2(0, height),
                                              Vec2(width, height)};
    EXPECT_EQ(expected, layer->getSquareVertices());
    EXPECT_EQ(Size(width, height), layer->getContentSize());
}

class LayerColorTest : public SceneGraphTest
{
protected:
    void SetUp() override
    {
        SceneGraphTest::SetUp();
        // Layers created without a size take this one, which is why 480 by 320 turns up in the
        // tests.
        director->setWinSize(Size(480, 320));
    }
};

TEST_F(LayerColorTest, CreationSetsCornersColourAndBlending)
{
    LayerColor* layer = LayerColor::create(Color4B(51, 102, 153, 204), 100, 50);
    expectCorners(layer, 100, 50);
    // Bytes become shares of 255: 51 gives 0.2, 102 gives 0.4, 153 gives 0.6 and 204 gives 0.8.
    for (const Color4F& corner : layer->getSquareColors())
        expectColor(Color4F(0.2f, 0.4f, 0.6f, 0.8f), corner);
    EXPECT_EQ(Color3B(51, 102, 153), layer->getColor());
    EXPECT_EQ(204, layer->getOpacity());
    EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED, layer->getBlendFunc());
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    layer->setTag(3);
    EXPECT_EQ("<LayerColor | Tag = 3>", layer->getDescription());

    expectCorners(LayerColor::create(Color4B::RED), 480, 320);
    LayerColor* plain = LayerColor::create();
    expectCorners(plain, 480, 320);
    // A layer created without a colour is transparent black, so its alpha is 0 as well.
    for (const Color4F& corner : plain->getSquareColors())
        expectColor(Color4F(0, 0, 0, 0), corner);

    // Sets the blending through the interface and reads it through the layer, so both must reach
    // the same value.
    BlendProtocol* blending = layer;
    blending->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_EQ(BlendFunc::ADDITIVE, layer->getBlendFunc());
}

TEST_F(LayerColorTest, CornersFollowTheSize)
{
    LayerColor* layer = LayerColor::create(Color4B::WHITE, 100, 50);
    // Changing one side must leave the other as it was: the height stays at 50 here, and the width
    // at 200 in the next step.
    layer->changeWidth(200);
    expectCorners(layer, 200, 50);
    layer->changeHeight(10);
    expectCorners(layer, 200, 10);
    layer->changeWidthAndHeight(30, 40);
    expectCorners(layer, 30, 40);
    layer->setContentSize(Size(0, 0));
    expectCorners(layer, 0, 0);
}

TEST_F(LayerColorTest, CornerColoursFollowTheDisplayedColourAndOpacity)
{
    LayerColor* layer = LayerColor::create(Color4B(255, 255, 255, 255), 10, 10);
    // Opacity 51 becomes alpha 0.2 and the colour's blue of 102 becomes 0.4. Setting the colour
    // afterwards must not reset the alpha.
    layer->setOpacity(51);
    layer->setColor(Color3B(0, 255, 102));
    for (const Color4F& corner : layer->getSquareColors())
        expectColor(Color4F(0.0f, 1.0f, 0.4f, 0.2f), corner);

    // A cascading parent halves what is displayed; the real values stay.
    Node* parent = Node::create();
    // Cascading has to be switched on for colour and opacity separately before the parent affects
    // its children.
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->setOpacity(128);
    parent->setColor(Color3B(128, 128, 128));
    // Back to opaque, so that the alpha below comes from the parent alone.
    layer->setOpacity(255);
    parent->addChild(layer);
    // Displayed values are whole bytes before they become shares: blue is 102 * 128 / 255 = 51.2,
    // kept as 51, and green is 255 * 128 / 255 = 128.
    for (const Color4F& corner : layer->getSquareColors())
        expectColor(Color4F(0.0f, 128.0f / 255.0f, 51.0f / 255.0f, 128.0f / 255.0f), corner);
    EXPECT_EQ(255, layer->getOpacity());
}

TEST_F(LayerColorTest, DrawCarriesTheCornersThroughTheModelView)
{
    LayerColor* layer = LayerColor::create(Color4B::WHITE, 100, 50);
    layer->setPosition(Vec2(10, 20));
    Mat4 parent;
    Mat4::createTranslation(Vec3(5, 6, 0), &parent);
    // The parent's shift and the layer's position add up: x is 5 + 10 = 15 and y is 6 + 20 = 26.
    // The far corner adds the size, giving 115 and 76.
    layer->visit(nullptr, parent, Node::FLAGS_TRANSFORM_DIRTY);
    const LayerColor::TransformedVertices moved{Vec3(15, 26, 0), Vec3(115, 26, 0), Vec3(15, 76, 0),
                                                Vec3(115, 76, 0)};
    EXPECT_EQ(moved, layer->getTransformedVertices());

    // The corners are divided by w, and the node's z joins them before the transform.
    layer->setPositionZ(4);
    Mat4 projective;
    projective.m[15] = 2.0f;
    // Drawing directly uses the given matrix as it stands, so the position (10, 20) plays no part.
    // With w = 2 the far corner (100, 50, 4) becomes (50, 25, 2).
    layer->draw(nullptr, projective, 0);
    const LayerColor::TransformedVertices divided{Vec3(0, 0, 2), Vec3(50, 0, 2), Vec3(0, 25, 2),
                                                  Vec3(50, 25, 2)};
    EXPECT_EQ(divided, layer->getTransformedVertices());
}

} // namespace
} // namespace tesmo::test
