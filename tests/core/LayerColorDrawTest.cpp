/*
 * Draws colour and gradient layers through the real renderer without a window and reads single
 * pixels back from the frame. Each test hands its nodes to the fixture, which puts them into a new
 * scene and runs the passes needed to get them on screen. Pixel coordinates start at the bottom
 * left, as the layers' own do. Comparisons allow a small tolerance, because blending and
 * interpolation round to whole colour levels.
 */
#include "core/LayerColor.h"
#include "core/LayerGradient.h"
#include "core/Scene.h"
#include "renderer/Renderer.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace tesmo::test
{
namespace
{

using Pixel = std::array<std::uint8_t, 4>;

// Compares red, green and blue; alpha is left out, so the fourth value in the expected pixels is
// not checked. The casts to int also make the values print as numbers instead of characters.
void expectNear(const Pixel& expected, const Pixel& actual, int tolerance = 2)
{
    for (size_t channel = 0; channel < 3; ++channel)
    {
        EXPECT_LE(std::abs(int(expected[channel]) - int(actual[channel])), tolerance)
            << "channel " << channel << ": expected " << int(expected[channel]) << ", read "
            << int(actual[channel]);
    }
}

class LayerColorDrawTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        HeadlessView::SetUp();
        // The tests rely on this projection to read a layer's coordinates directly as pixel
        // coordinates.
        director->setProjection(Director::Projection::_2D);
    }

    // Shows the nodes and draws one frame (the first pass after running a scene draws nothing).
    void show(std::initializer_list<Node*> nodes)
    {
        Scene* scene = Scene::create();
        for (Node* node : nodes)
            scene->addChild(node);
        // Only the first scene can be started; later calls within a test, as in the gradient loop,
        // replace the running one.
        if (director->getRunningScene() == nullptr)
            director->runWithScene(scene);
        else
            director->replaceScene(scene);
        pass();
        pass();
    }
};

TEST_F(LayerColorDrawTest, RedLayerFillsItsRectangleOnlyWithOneDrawCall)
{
    show({LayerColor::create(Color4B(255, 0, 0, 255), 100, 50)});

    expectNear({255, 0, 0, 255}, HeadlessGL::readPixel(10, 10));
    // The last pixel inside a layer of 100 by 50. The two points after it lie to the right of the
    // layer and above it, where the black background must remain.
    expectNear({255, 0, 0, 255}, HeadlessGL::readPixel(99, 49));
    expectNear({0, 0, 0, 255}, HeadlessGL::readPixel(150, 10));
    expectNear({0, 0, 0, 255}, HeadlessGL::readPixel(10, 60));
    EXPECT_EQ(1, director->getRenderer()->getDrawnBatches());
}

TEST_F(LayerColorDrawTest, TranslucentLayerBlendsOverWhatIsBelow)
{
    LayerColor* below = LayerColor::create(Color4B(0, 0, 255, 255), 100, 100);
    LayerColor* above = LayerColor::create(Color4B(255, 0, 0, 255), 100, 100);
    above->setOpacity(128);
    show({below, above});

    // Opacity 128 is a share of 128/255, about 0.502: red gives 255 * 0.502 = 128, and the blue
    // below keeps the remaining 127.
    expectNear({128, 0, 127, 255}, HeadlessGL::readPixel(50, 50));
}

TEST_F(LayerColorDrawTest, GradientCornersReadBackTheirColours)
{
    struct Case
    {
        const char* name;
        Vec2 vector;
        bool compressed;
        // Corners 0 (bottom left), 1 (bottom right), 2 (top left), 3 (top right).
        std::array<Pixel, 4> corners;
    };
    constexpr Pixel kRed{255, 0, 0, 255};
    constexpr Pixel kBlue{0, 0, 255, 255};
    constexpr Pixel kHalf{128, 0, 128, 255};
    // t = 0.146 and 0.854 of the start colour.
    constexpr Pixel kMostlyBlue{37, 0, 218, 255};
    constexpr Pixel kMostlyRed{218, 0, 37, 255};
    const Case cases[] = {
        {"downwards", Vec2(0, -1), true, {kBlue, kBlue, kRed, kRed}},
        {"diagonal uncompressed", Vec2(0, -1), false, {kMostlyBlue, kMostlyBlue, kMostlyRed, kMostlyRed}},
        {"up and right", Vec2(1, 1), true, {kRed, kHalf, kHalf, kBlue}},
        {"no direction", Vec2(0, 0), true, {kRed, kRed, kRed, kRed}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* gradient = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255), c.vector);
        gradient->setCompressedInterpolation(c.compressed);
        // Square, so that the (1, 1) direction runs from corner to corner and the other two
        // corners lie exactly halfway.
        gradient->setContentSize(Size(200, 200));
        show({gradient});

        // Pixel centres sit half a pixel in, 1/400 of the way along each edge.
        expectNear(c.corners[0], HeadlessGL::readPixel(0, 0));
        // Being 1/400 off the true corner changes a full red to blue run by 255/400, about 0.6 of
        // a level, which stays within the tolerance of 2.
        expectNear(c.corners[1], HeadlessGL::readPixel(199, 0));
        expectNear(c.corners[2], HeadlessGL::readPixel(0, 199));
        expectNear(c.corners[3], HeadlessGL::readPixel(199, 199));
    }
}

} // namespace
} // namespace tesmo::test
