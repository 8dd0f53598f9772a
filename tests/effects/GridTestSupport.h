#pragma once

// Fixture of the grid tests: a Director drawing into a square window of power-of-two sides, so
// that a screen-sized grid texture covers the window exactly and its mesh lies on window pixels.

#include "core/LayerColor.h"
#include "core/Scene.h"
#include "effects/Grid3D.h"
#include "effects/GridAction.h"
#include "effects/NodeGrid.h"
#include "effects/TiledGrid3D.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"
#include "support/ViewDriving.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace tesmo::test
{

// A grid action of the base kind, which makes no grid.
class BareGridAction : public GridAction
{
public:
    static BareGridAction* create()
    {
        auto* action = new BareGridAction();
        action->initWithDuration(1.0f, Size(2, 2));
        action->autorelease();
        return action;
    }
    BareGridAction* clone() const override { return create(); }
};

using Pixel = std::array<std::uint8_t, 4>;

inline constexpr Pixel kRed{255, 0, 0, 255};
inline constexpr Pixel kBlue{0, 0, 255, 255};
inline constexpr Pixel kGreen{0, 255, 0, 255};
inline constexpr Pixel kClearColour{0, 0, 0, 255};

inline std::string pixelText(const Pixel& pixel)
{
    return "(" + std::to_string(pixel[0]) + ", " + std::to_string(pixel[1]) + ", " +
           std::to_string(pixel[2]) + ")";
}

// Red, green and blue within the tolerance; alpha is not compared, since the grid's picture
// may leave the window's alpha as its own.
inline ::testing::AssertionResult colourNear(const Pixel& expected, const Pixel& actual, int tolerance = 1)
{
    for (size_t channel = 0; channel < 3; ++channel)
    {
        if (std::abs(int(expected[channel]) - int(actual[channel])) > tolerance)
            return ::testing::AssertionFailure()
                   << "expected " << pixelText(expected) << ", read " << pixelText(actual);
    }
    return ::testing::AssertionSuccess();
}

class GridViewTest : public HeadlessView
{
public:
    static constexpr float kSide = 256.0f;

protected:
    void SetUp() override
    {
        // The only view of the test: a view replaced within a test leaves the renderer's GL
        // objects behind in the first view's context.
        director = Director::getInstance();
        useSteppedClock(clockStep);
        attachView(kSide, kSide);
    }

    // A block of colour with its bottom-left corner at (x, y).
    static LayerColor* block(const Pixel& colour, float x, float y, float width, float height)
    {
        LayerColor* layer =
            LayerColor::create(Color4B(colour[0], colour[1], colour[2], colour[3]), width, height);
        layer->setPosition(Vec2(x, y));
        return layer;
    }

    static NodeGrid* gridOver(std::initializer_list<Node*> picture)
    {
        NodeGrid* node = NodeGrid::create();
        for (Node* part : picture)
            node->addChild(part);
        return node;
    }

    // Shows the node and draws until a frame has been drawn.
    void show(Node* node) { showInNewScene(director, node); }

    static Pixel pixel(int x, int y) { return HeadlessGL::readPixel(x, y); }
};

} // namespace tesmo::test
