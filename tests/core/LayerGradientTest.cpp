/*
 * Checks how a gradient layer spreads two colours over its four corners, which are all the layer
 * computes itself. Expected values are given as the start colour's share at each corner, and the
 * tests derive the channels from it by using pure red and pure blue. They read the corners right
 * after a setter, without drawing, so a setter that failed to recompute them would be noticed. The
 * window size set by the fixture is the size the layers get by default.
 */
#include "core/LayerGradient.h"

#include "SceneGraphProbes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace tesmo::test
{
namespace
{

constexpr float kGradientTolerance = 1e-5f;
const Color4B kGradientRed(255, 0, 0, 255);
const Color4B kGradientBlue(0, 0, 255, 255);

// The share of the start colour at each corner: 0 (0, 0), 1 (w, 0), 2 (0, h), 3 (w, h).
using CornerShares = std::array<float, 4>;

// From red (start) to blue (end), both opaque: a corner's red is its share t and its blue 1 - t.
void expectRedToBlue(const LayerGradient* layer, const CornerShares& shares)
{
    for (size_t i = 0; i < shares.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Color4F& corner = layer->getSquareColors()[i];
        EXPECT_NEAR(shares[i], corner.r, kGradientTolerance);
        EXPECT_NEAR(0.0f, corner.g, kGradientTolerance);
        EXPECT_NEAR(1.0f - shares[i], corner.b, kGradientTolerance);
        EXPECT_NEAR(1.0f, corner.a, kGradientTolerance);
    }
}

class LayerGradientTest : public SceneGraphTest
{
protected:
    void SetUp() override
    {
        SceneGraphTest::SetUp();
        director->setWinSize(Size(480, 320));
    }
};

struct GradientCase
{
    const char* name;
    Vec2 vector;
    bool compressed;
    CornerShares shares;
};

TEST_F(LayerGradientTest, CornerColoursFollowTheVectorAndTheInterpolation)
{
    // The shares at the edges for an uncompressed vertical or horizontal gradient: 2.414 / 2.828
    // is about 0.854, and the opposite edge gets the rest.
    const float high = (std::sqrt(2.0f) + 1.0f) / (2.0f * std::sqrt(2.0f)); // about 0.854
    const float low = 1.0f - high;                                          // about 0.146
    // Compression stretches a gradient so that the outermost corners reach the full colours. Along
    // the diagonal they do so either way, which is why both (1, 1) cases expect the same shares. A
    // zero vector gives no direction to spread along, so the start colour fills the layer.
    const GradientCase cases[] = {
        {"down, compressed: start on top, end below", {0, -1}, true, {0, 0, 1, 1}},
        {"down, plain: neither edge reaches a full colour", {0, -1}, false, {low, low, high, high}},
        {"diagonal, compressed", {1, 1}, true, {1, 0.5f, 0.5f, 0}},
        {"diagonal, plain", {1, 1}, false, {1, 0.5f, 0.5f, 0}},
        {"right, compressed: start on the left", {1, 0}, true, {1, 0, 1, 0}},
        {"length does not matter", {0, -40}, true, {0, 0, 1, 1}},
        {"zero vector keeps the plain colour", {0, 0}, true, {1, 1, 1, 1}},
        {"zero vector, plain", {0, 0}, false, {1, 1, 1, 1}},
    };
    for (const GradientCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Created with a direction that no case uses, so the vector set below has to take effect.
        // Left in place, it would give the diagonal shares 1, 0.5, 0.5, 0.
        LayerGradient* layer = LayerGradient::create(kGradientRed, kGradientBlue, Vec2(3, 3));
        layer->setCompressedInterpolation(c.compressed);
        layer->setVector(c.vector);
        EXPECT_EQ(c.vector, layer->getVector());
        EXPECT_EQ(c.compressed, layer->isCompressedInterpolation());
        expectRedToBlue(layer, c.shares);
    }
}

TEST_F(LayerGradientTest, CreationDefaultsToADownwardCompressedGradient)
{
    LayerGradient* layer = LayerGradient::create(kGradientRed, kGradientBlue);
    EXPECT_EQ(Vec2(0, -1), layer->getVector());
    EXPECT_TRUE(layer->isCompressedInterpolation());
    EXPECT_EQ(Color3B::RED, layer->getStartColor());
    EXPECT_EQ(Color3B::BLUE, layer->getEndColor());
    EXPECT_EQ(Size(480, 320), layer->getContentSize());
    // Pointing down, the gradient has its start colour at the two top corners and its end colour
    // at the two bottom ones.
    expectRedToBlue(layer, {0, 0, 1, 1});
    layer->setTag(2);
    EXPECT_EQ("<LayerGradient | Tag = 2>", layer->getDescription());

    LayerGradient* black = LayerGradient::create();
    EXPECT_EQ(Color3B::BLACK, black->getStartColor());
    EXPECT_EQ(Color3B::BLACK, black->getEndColor());
    // Without arguments both ends are black but opaque, so the corners have alpha 1.
    EXPECT_EQ(255, black->getStartOpacity());
    EXPECT_EQ(255, black->getEndOpacity());
    for (const Color4F& corner : black->getSquareColors())
        EXPECT_EQ(Color4F(0, 0, 0, 1), corner);
}

TEST_F(LayerGradientTest, OpacitiesScaleWithTheLayersDisplayedOpacity)
{
    // The start colour's alpha goes to the start opacity; the layer itself is opaque.
    LayerGradient* layer = LayerGradient::create(Color4B(255, 0, 0, 102), Color4B(0, 0, 255, 0));
    EXPECT_EQ(255, layer->getOpacity());
    EXPECT_EQ(102, layer->getStartOpacity());
    EXPECT_EQ(0, layer->getEndOpacity());
    // Corner 2 is at the top, where the start opacity applies: 102 / 255 = 0.4. Corner 0 is at the
    // bottom and takes the end opacity, 0.
    EXPECT_NEAR(0.4f, layer->getSquareColors()[2].a, kGradientTolerance);
    EXPECT_NEAR(0.0f, layer->getSquareColors()[0].a, kGradientTolerance);

    layer->setOpacity(51);
    layer->setStartOpacity(255);
    layer->setEndOpacity(255);
    // The layer's 51 / 255 = 0.2 multiplies both ends. As both are fully opaque, the share no
    // longer matters and all four corners get 0.2.
    for (const Color4F& corner : layer->getSquareColors())
        EXPECT_NEAR(0.2f, corner.a, kGradientTolerance);
}

TEST_F(LayerGradientTest, EverySetterRecomputesTheCorners)
{
    LayerGradient* layer = LayerGradient::create(kGradientRed, kGradientBlue);
    layer->setStartColor(Color3B::GREEN);
    // The start colour is the layer's own colour, so it can be read back through the general
    // getter as well.
    EXPECT_EQ(Color3B::GREEN, layer->getColor());
    // Exact comparison works here because the top corners take the start colour whole, with
    // channels of 0 or 1.
    EXPECT_EQ(Color4F(0, 1, 0, 1), layer->getSquareColors()[2]);

    layer->setEndColor(Color3B::WHITE);
    EXPECT_EQ(Color3B::WHITE, layer->getEndColor());
    EXPECT_EQ(Color4F(1, 1, 1, 1), layer->getSquareColors()[0]);

    layer->setStartOpacity(0);
    // Corner 3 is at the top and follows the start opacity. The end opacity is still 255 at this
    // point, so the bottom corners fade only with the next call.
    EXPECT_EQ(0.0f, layer->getSquareColors()[3].a);

    layer->setEndOpacity(0);
    EXPECT_EQ(0.0f, layer->getSquareColors()[1].a);
}

} // namespace
} // namespace tesmo::test
