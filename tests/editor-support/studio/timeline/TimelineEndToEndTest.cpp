/*
 * Drives a node-tree file through reading, playing and drawing, and judges the result by rendered
 * pixels. One JSON file is read twice: once for its nodes, once for the action that animates them.
 * The action tag 1 in both halves is what joins them.
 */
#include "editor-support/studio/timeline/TimelineFixtures.h"

#include "sprites-text-menus/SpriteFixtures.h"
#include "support/HeadlessGL.h"
#include "support/ViewDriving.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

// A white 8 x 8 sprite of action tag 1 under a plain root, moved from (100, 100) to (200, 100)
// and tinted from white to red over ten frames.
constexpr const char* kMovingSpriteFile = R"({
    "nodeTree": {"classname": "Node", "options": {"visible": true}, "children": [
        {"classname": "Sprite", "options": {"visible": true, "fileName": "white.png", "x": 100, "y": 100,
                                            "actionTag": 1}}]},
    "action": {"duration": 10, "timelines": [
        {"frameType": "PositionFrame", "actionTag": 1, "frames": [
            {"frameIndex": 0, "x": 100, "y": 100, "tween": true}, {"frameIndex": 10, "x": 200, "y": 100}]},
        {"frameType": "ColorFrame", "actionTag": 1, "frames": [
            {"frameIndex": 0, "alpha": 255, "red": 255, "green": 255, "blue": 255, "tween": true},
            {"frameIndex": 10, "alpha": 255, "red": 255, "green": 0, "blue": 0}]}]}
})";

class TimelineEndToEnd : public SpriteResources
{
protected:
    void SetUp() override
    {
        // The base set-up comes first; the reader and action cache are then dropped so that
        // nothing cached earlier serves this test.
        SpriteResources::SetUp();
        timeline::NodeReader::destroyInstance();
        timeline::ActionTimelineCache::destroyInstance();
        // The checks read pixels at node coordinates, so the two must coincide on screen.
        director->setProjection(Director::Projection::_2D);
    }
    void TearDown() override
    {
        timeline::NodeReader::destroyInstance();
        timeline::ActionTimelineCache::destroyInstance();
        SpriteResources::TearDown();
    }
};

TEST_F(TimelineEndToEnd, TheFilesActionMovesAndTintsTheFilesNodes)
{
    writePng("anim/white.png", 8, 8);
    testing::writeBytes(pathOf("anim/moving.json"), kMovingSpriteFile);
    Node* root = timeline::NodeReader::getInstance()->createNode("anim/moving.json");
    ASSERT_NE(root, nullptr);
    showInNewScene(director, root);
    EXPECT_EQ(HeadlessGL::readPixel(100, 100), (Rgba{255, 255, 255, 255}));

    timeline::ActionTimeline* action = timeline::ActionTimelineCache::getInstance()->createAction("anim/moving.json");
    ASSERT_NE(action, nullptr);
    // Run on the root, since the timelines find their nodes by action tag in the target's tree.
    root->runAction(action);
    action->gotoFrameAndPlay(0, false);
    for (int i = 0; i < 5; ++i)
        pass();
    Node* sprite = root->getChildren().at(0);
    const float x = sprite->getPosition().x;
    EXPECT_GT(x, 100.0f);
    EXPECT_LT(x, 200.0f);
    // Sampled where the sprite is now, since the bounds above don't fix how far five passes bring
    // it; at frame 5 it would be x 150, with green near 127.
    const Rgba halfway = HeadlessGL::readPixel(static_cast<int>(x), 100);
    EXPECT_EQ(halfway[0], 255);
    EXPECT_GT(halfway[1], 0);
    EXPECT_LT(halfway[1], 255);

    // Twenty passes in all for ten frames, so the unlooped action gets past its end frame and
    // stops.
    for (int i = 0; i < 15; ++i)
        pass();
    EXPECT_FALSE(action->isPlaying());
    EXPECT_EQ(HeadlessGL::readPixel(200, 100), (Rgba{255, 0, 0, 255}));
    // The start point is background again: the sprite moved and left no copy behind.
    EXPECT_EQ(HeadlessGL::readPixel(100, 100), (Rgba{0, 0, 0, 255}));
}

} // namespace
} // namespace tesmo::test
