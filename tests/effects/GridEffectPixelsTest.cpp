// Effects read back from the window: what the grids' meshes make of a picture.

#include "core/Configuration.h"
#include "effects/FlipX3D.h"
#include "effects/GridTestSupport.h"
#include "effects/SplitCols.h"
#include "effects/TurnOffTiles.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Sprite.h"
#include "support/ScopedCapabilities.h"

#include <gtest/gtest.h>

#include <vector>

namespace tesmo::test
{
namespace
{

// Draws pictures of plain colour blocks through grid effects and reads single pixels back from the
// window. drawAt shows the node, starts the action directly and sets its time by hand, so a frame
// shows the effect at one chosen moment. Actions made there are kept in a list that TearDown stops
// and releases before the base fixture goes. The last test builds its own scene instead, because
// it needs a sprite drawn ahead of the grid.
class GridEffectPixelsTest : public GridViewTest
{
protected:
    // Shows the node, starts the action on it at the time and draws a frame; the action lives
    // until the test ends.
    template<class Action, class... Arguments>
    Action* drawAt(NodeGrid* node, float time, Arguments... arguments)
    {
        show(node);
        Action* action = Action::create(arguments...);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the null is handed to the caller.
        EXPECT_NE(nullptr, action);
        if (action == nullptr)
            return nullptr;
        action->retain();
        _actions.push_back(action);
        // Started directly and not through runAction, so frames do not advance it and the time
        // given to update is the time drawn.
        action->startWithTarget(node);
        action->update(time);
        pass();
        return action;
    }

    void TearDown() override
    {
        for (GridAction* action : _actions)
        {
            // Stopped before the release so that the action lets go of its node.
            action->stop();
            action->release();
        }
        GridViewTest::TearDown();
    }

private:
    std::vector<GridAction*> _actions;
};

TEST_F(GridEffectPixelsTest, FlippingMirrorsThePicture)
{
    NodeGrid* node = gridOver({block(kRed, 0, 0, 128, 256), block(kBlue, 128, 0, 128, 256)});
    // At the end of the flip the left and right halves have changed places: x = 40 shows what was
    // at 255 - 40 = 215.
    drawAt<FlipX3D>(node, 1.0f, 1.0f);
    EXPECT_TRUE(colourNear(kBlue, pixel(40, 128)));
    EXPECT_TRUE(colourNear(kRed, pixel(215, 128)));
}

TEST_F(GridEffectPixelsTest, AllTilesOffShowTheClearColour)
{
    NodeGrid* node = gridOver({block(kRed, 0, 0, 256, 256)});
    // At time 0 all tiles are still on, so the first reading shows the untouched picture. The same
    // action is then moved to its end.
    TurnOffTiles* turnOff = drawAt<TurnOffTiles>(node, 0.0f, 1.0f, Size(4, 4));
    ASSERT_NE(nullptr, turnOff);
    EXPECT_TRUE(colourNear(kRed, pixel(128, 128)));
    turnOff->update(1.0f);
    pass();
    // Tiles are 256 / 4 = 64 pixels wide, so 10, 128 and 250 fall into columns 0, 2 and 3, and
    // likewise for the rows.
    for (int x : {10, 128, 250})
        for (int y : {10, 128, 250})
            EXPECT_TRUE(colourNear(kClearColour, pixel(x, y))) << x << ", " << y;
}

TEST_F(GridEffectPixelsTest, SplitColumnsSlideAlternatelyDownAndUp)
{
    NodeGrid* node = gridOver({block(kRed, 0, 128, 256, 128), block(kBlue, 0, 0, 256, 128)});
    // Three columns of about 85 pixels, half way through, have moved by half the height, 128. The
    // outer ones slid down, so red from the upper half is now at y = 64 and nothing is left at
    // 192. The middle one slid up and brought blue to 192.
    drawAt<SplitCols>(node, 0.5f, 1.0f, 3u);
    for (int x : {40, 215})
    {
        EXPECT_TRUE(colourNear(kRed, pixel(x, 64))) << "column at " << x;
        EXPECT_TRUE(colourNear(kClearColour, pixel(x, 192))) << "column at " << x;
    }
    EXPECT_TRUE(colourNear(kBlue, pixel(128, 192)));
    EXPECT_TRUE(colourNear(kClearColour, pixel(128, 64)));
}

TEST_F(GridEffectPixelsTest, ABlitAfterQuadsDrawnWithoutVertexArraysReadsBackRight)
{
    Configuration::Capabilities noVAO = Configuration::getInstance()->getCapabilities();
    noVAO.supportsShareableVAO = false;
    // A named object, so that the changed capabilities hold while the frames below are drawn.
    ScopedCapabilities capabilities(noVAO);

    // White texels let each sprite's colour come out unchanged.
    const std::vector<unsigned char> white(static_cast<size_t>(8 * 8 * 4), 0xFF);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(white.data(), static_cast<ssize_t>(white.size()),
                                      Texture2D::PixelFormat::RGBA8888, 8, 8, Size(8, 8)));
    texture->autorelease();
    Sprite* before = Sprite::createWithTexture(texture);
    before->setColor(Color3B(0, 255, 0));
    before->setScale(8.0f);
    before->setPosition(Vec2(200, 200));
    Sprite* inside = Sprite::createWithTexture(texture);
    inside->setColor(Color3B(255, 0, 0));
    inside->setScale(8.0f);
    inside->setPosition(Vec2(60, 60));
    NodeGrid* node = gridOver({inside});

    Scene* scene = Scene::create();
    // Added ahead of the grid node, so this sprite's quads are drawn before the grid's blit in the
    // same frame.
    scene->addChild(before);
    scene->addChild(node);
    director->runWithScene(scene);
    pass();
    pass();
    TurnOffTiles* grid = TurnOffTiles::create(1.0f, Size(2, 2));
    grid->retain();
    grid->startWithTarget(node);
    grid->update(0.0f);
    pass();
    // Each sprite is 8 * 8 = 64 pixels wide: the green one spans 168 to 232 and the red one 28 to
    // 92, so (150, 60) lies in neither.
    EXPECT_TRUE(colourNear(kGreen, pixel(200, 200)));
    EXPECT_TRUE(colourNear(kRed, pixel(60, 60)));
    EXPECT_TRUE(colourNear(kClearColour, pixel(150, 60)));
    grid->stop();
    grid->release();
}

} // namespace
} // namespace tesmo::test
