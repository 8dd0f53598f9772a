// The page-turn transition: its grid follows the window's shape and the turning page is drawn
// with polygon offset.

#include "effects/GridBase.h"
#include "effects/NodeGrid.h"
#include "effects/TransitionFixtures.h"
#include "effects/TransitionPageTurn.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

// A node that notes, when its draw runs in the render pass, whether polygon offset is on.
class OffsetProbe : public Node
{
public:
    // Hands back an autoreleased node, so a caller has to add it to a parent or retain it before
    // the pool is drained.
    static OffsetProbe* create()
    {
        auto* node = new OffsetProbe();
        node->init();
        node->autorelease();
        return node;
    }
    // Only queues a command. The polygon offset state is read inside the callback, when the
    // renderer executes it, because asking here would give the state before the page's own
    // commands have run.
    void draw(Renderer* renderer, const Mat4& /*transform*/, uint32_t /*flags*/) override
    {
        _command.init(_globalZOrder);
        _command.func = [this]() { offsetWasOn = glIsEnabled(GL_POLYGON_OFFSET_FILL) == GL_TRUE; ++draws; };
        renderer->addCommand(&_command);
    }
    bool offsetWasOn = false;
    // Tells a probe drawn with the offset off from one that was never drawn, as offsetWasOn is
    // false in both cases.
    int draws = 0;

private:
    // A member rather than a local, because the renderer is given its address and uses it after
    // draw has returned.
    CustomCommand _command;
};

using TransitionPageTurnTest = TransitionViewTest;

// Swaps the sides of the usual 640 by 960 window, so that the grid has to swap its cell counts
// too.
class TransitionPageTurnWideTest : public TransitionViewTest
{
protected:
    float viewWidth() const override { return 960.0f; }
    float viewHeight() const override { return 640.0f; }
};

TEST_F(TransitionPageTurnTest, ForwardTurnsTheOutSceneWithPolygonOffsetOnTwelveBySixteenCells)
{
    Scene* out = runOutScene();
    auto* outProbe = OffsetProbe::create();
    out->addChild(outProbe);
    Scene* in = colourScene(kBlue);
    auto* inProbe = OffsetProbe::create();
    in->addChild(inProbe);
    auto* turn = TransitionPageTurn::create(1.0f, in, false);
    ASSERT_NE(nullptr, turn);
    // Keeps the turn alive past the hand-over, where its proxies are still read.
    turn->retain();
    begin(turn);
    ASSERT_NE(nullptr, turn->getOutSceneProxy()->getGrid());
    EXPECT_EQ(Size(12, 16), turn->getOutSceneProxy()->getGrid()->getGridSize());
    EXPECT_FALSE(turn->isInSceneOnTop());
    passAfter(0.5f);
    EXPECT_GT(outProbe->draws, 0);
    EXPECT_TRUE(outProbe->offsetWasOn);
    EXPECT_GT(inProbe->draws, 0);
    EXPECT_FALSE(inProbe->offsetWasOn);
    // The page must switch the offset off again, or later drawing would inherit it.
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    passAfter(0.5f);
    runToHandOver();
    EXPECT_EQ(in, director->getRunningScene());
    EXPECT_EQ(nullptr, turn->getInSceneProxy()->getTarget());
    EXPECT_EQ(nullptr, turn->getOutSceneProxy()->getTarget());
    turn->release();
}

TEST_F(TransitionPageTurnTest, BackwardsTheInScenePageStartsHiddenAndTurnsOnTop)
{
    runOutScene();
    Scene* in = colourScene(kBlue);
    auto* inProbe = OffsetProbe::create();
    in->addChild(inProbe);
    auto* turn = TransitionPageTurn::create(1.0f, in, true);
    ASSERT_NE(nullptr, turn);
    EXPECT_TRUE(turn->isInSceneOnTop());
    // Shown by hand, one pass at a time, because the first frame matters: the in page is still
    // hidden there and the red out scene shows. It appears from the second pass on.
    director->replaceScene(turn);
    pass();
    EXPECT_FALSE(turn->getInSceneProxy()->isVisible());
    EXPECT_TRUE(colourNear(kRed, pixel(320, 480)));
    pass();
    EXPECT_TRUE(turn->getInSceneProxy()->isVisible());
    passAfter(0.5f);
    EXPECT_TRUE(inProbe->offsetWasOn);
}

TEST_F(TransitionPageTurnWideTest, AWideWindowTurnsSixteenByTwelveCells)
{
    runOutScene();
    auto* turn = TransitionPageTurn::create(1.0f, colourScene(kBlue), false);
    ASSERT_NE(nullptr, turn);
    begin(turn);
    ASSERT_NE(nullptr, turn->getOutSceneProxy()->getGrid());
    EXPECT_EQ(Size(16, 12), turn->getOutSceneProxy()->getGrid()->getGridSize());
}

TEST_F(TransitionPageTurnTest, AnUninitialisedTurnIsRefusedAsAChildAndTouchesNoScene)
{
    Scene* out = runOutScene();
    // Made without init, so it has no scenes, and the test owns the reference it releases below.
    auto* turn = new TransitionPageTurn();
    EXPECT_FALSE(turn->isInitialised());
    out->addChild(turn);
    EXPECT_EQ(nullptr, turn->getParent());
    pass();
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    // With no scenes set, both calls have to return without effect; the red pixel at the end shows
    // that the running scene was left alone.
    turn->finish();
    turn->hideOutShowIn();
    turn->release();
    pass();
    EXPECT_TRUE(colourNear(kRed, pixel(320, 480)));
}

} // namespace
} // namespace tesmo::test
