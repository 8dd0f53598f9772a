// Transitions through colour layers, render textures and grids, read back from the window.

#include "effects/GridBase.h"
#include "effects/NodeGrid.h"
#include "effects/TransitionCrossFade.h"
#include "effects/TransitionFade.h"
#include "effects/TransitionFadeBL.h"
#include "effects/TransitionFadeDown.h"
#include "effects/TransitionFadeTR.h"
#include "effects/TransitionFadeUp.h"
#include "effects/TransitionFixtures.h"
#include "effects/TransitionSplitCols.h"
#include "effects/TransitionSplitRows.h"
#include "effects/TransitionTurnOffTiles.h"
#include "support/GLCallRecorder.h"

#include <gtest/gtest.h>

#include <functional>

namespace tesmo::test
{
namespace
{

using TransitionPicturesTest = TransitionViewTest;

// The tile transitions' grids follow the window's shape: twelve rows.
class TransitionPicturesWideTest : public TransitionViewTest
{
protected:
    float viewWidth() const override { return 960.0f; }
    float viewHeight() const override { return 640.0f; }
};

// Keeps the width of 640 and changes only the height, which gives a shape where the column count
// does not come out whole.
class TransitionPicturesTallTest : public TransitionViewTest
{
protected:
    float viewHeight() const override { return 1136.0f; }
};

using TileMaker = std::function<NodeGrid*(Scene* in, TransitionScene** made)>;

// One maker for each tile transition. The proxy is fetched while the concrete type is still known,
// and the transition itself goes back through the second argument as a plain TransitionScene.
const TileMaker kTileMakers[] = {
    [](Scene* in, TransitionScene** made)
    {
        auto* t = TransitionTurnOffTiles::create(1.0f, in);
        *made = t;
        return t->getOutSceneProxy();
    },
    [](Scene* in, TransitionScene** made)
    {
        auto* t = TransitionFadeTR::create(1.0f, in);
        *made = t;
        return t->getOutSceneProxy();
    },
    [](Scene* in, TransitionScene** made)
    {
        auto* t = TransitionFadeBL::create(1.0f, in);
        *made = t;
        return t->getOutSceneProxy();
    },
    [](Scene* in, TransitionScene** made)
    {
        auto* t = TransitionFadeUp::create(1.0f, in);
        *made = t;
        return t->getOutSceneProxy();
    },
    [](Scene* in, TransitionScene** made)
    {
        auto* t = TransitionFadeDown::create(1.0f, in);
        *made = t;
        return t->getOutSceneProxy();
    },
};

// Grid size of each tile transition on the fixture's window, and the proxy cleared at the end.
void expectTileGrids(TransitionViewTest& test, const Size& expected,
                     const std::function<void(TransitionScene*)>& begin,
                     const std::function<void()>& runToHandOver)
{
    // Only the first round starts from the caller's out scene. After each hand-over the in scene
    // of that round is running and serves as the out scene of the next.
    for (const TileMaker& make : kTileMakers)
    {
        TransitionScene* transition = nullptr;
        Scene* in = Scene::create();
        NodeGrid* proxy = make(in, &transition);
        // The proxy is looked at once more after the hand-over, when its transition may be gone,
        // so it needs a reference of its own.
        proxy->retain();
        begin(transition);
        ASSERT_NE(nullptr, proxy->getGrid());
        EXPECT_EQ(expected, proxy->getGrid()->getGridSize());
        EXPECT_NE(nullptr, proxy->getTarget());
        // Ends the run at once instead of waiting out the second, since only the grid at the start
        // and the cleared target at the end matter here.
        transition->finish();
        runToHandOver();
        EXPECT_EQ(nullptr, proxy->getTarget());
        proxy->release();
    }
    static_cast<void>(test);
}

TEST_F(TransitionPicturesTest, TileTransitionsUseTwelveRowsOfTheWindowsShape)
{
    runOutScene();
    // Columns are twelve times width over height: 12 * 640 / 960 = 8.
    expectTileGrids(*this, Size(8, 12), [this](TransitionScene* t) { begin(t); }, [this]() { runToHandOver(); });
}

TEST_F(TransitionPicturesWideTest, TileTransitionsUseTwelveRowsOfTheWindowsShape)
{
    runOutScene();
    // 12 * 960 / 640 = 18 columns, more than the rows because the window is wide.
    expectTileGrids(*this, Size(18, 12), [this](TransitionScene* t) { begin(t); }, [this]() { runToHandOver(); });
}

TEST_F(TransitionPicturesTallTest, TileTransitionsUseTwelveRowsOfTheWindowsShape)
{
    runOutScene();
    // 12 * 640 / 1136 is about 6.76, and the fraction is dropped, giving 6 columns.
    expectTileGrids(*this, Size(6, 12), [this](TransitionScene* t) { begin(t); }, [this]() { runToHandOver(); });
}

TEST_F(TransitionPicturesTest, FadeThroughRedCoversTheScreenHalfWayAndSwapsTheScenes)
{
    // The out scene is green here rather than the usual red, because red is the colour of the fade
    // and the two could not be told apart.
    Scene* out = runOutScene(kGreen);
    Scene* in = colourScene(kBlue);
    auto* fade = TransitionFade::create(1.0f, in, Color3B(255, 0, 0));
    ASSERT_NE(nullptr, fade);
    fade->retain();
    // The layer starts fully transparent, so the first frame still shows the out scene untouched.
    EXPECT_EQ(0, fade->getFadeColor().a);
    begin(fade);
    EXPECT_FALSE(in->isVisible());
    EXPECT_TRUE(colourNear(kGreen, pixel(320, 480)));
    EXPECT_EQ(TransitionFade::kFadeLayerTag, -86050082);
    EXPECT_NE(nullptr, fade->getChildByTag(TransitionFade::kFadeLayerTag));
    // At the half the layer is opaque. The second sample, near a corner, shows that it covers the
    // whole window and not only the middle.
    passAfter(0.5f);
    EXPECT_TRUE(colourNear(kRed, pixel(320, 480), 2));
    EXPECT_TRUE(colourNear(kRed, pixel(5, 5), 2));
    // One step past the half the scenes have changed places behind the layer, where the change
    // can't be seen.
    passAfter(0.001f);
    EXPECT_TRUE(in->isVisible());
    EXPECT_FALSE(out->isVisible());
    passAfter(0.5f);
    runToHandOver();
    EXPECT_EQ(in, director->getRunningScene());
    // The colour layer belongs to the transition only for the run and is taken off when it exits.
    EXPECT_EQ(nullptr, fade->getChildByTag(TransitionFade::kFadeLayerTag));
    EXPECT_TRUE(colourNear(kBlue, pixel(320, 480)));
    fade->release();
}

TEST_F(TransitionPicturesTest, CrossFadeBlendsPicturesTakenOnceAtTheStart)
{
    runOutScene();
    Scene* in = colourScene(kBlue);
    begin(TransitionCrossFade::create(1.0f, in));
    EXPECT_TRUE(colourNear(kRed, pixel(320, 480), 3));
    // Changes to the scenes after the pictures were taken do not show.
    in->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 640.0f, 960.0f));
    passAfter(0.5f);
    const Pixel half = pixel(320, 480);
    // The wide bounds ask only for a real mixture of red and blue, so the test does not depend on
    // the exact blending. Green near 0 shows that the layer added above is not in the picture.
    EXPECT_GT(half[0], 20);
    EXPECT_LT(half[0], 235);
    EXPECT_NEAR(0, half[1], 2);
    EXPECT_GT(half[2], 20);
    EXPECT_LT(half[2], 235);
    passAfter(0.499f);
    // At t = 0.999 the window is blue although the in scene itself is green by now, so what shows
    // is still the picture taken at the start.
    EXPECT_TRUE(colourNear(kBlue, pixel(320, 480), 3));
    runToHandOver();
    EXPECT_EQ(in, director->getRunningScene());
}

TEST_F(TransitionPicturesTest, CrossFadeWithoutARenderTextureShowsTheInSceneAtOnce)
{
    Scene* out = runOutScene();
    Scene* in = colourScene(kBlue);
    auto* crossFade = TransitionCrossFade::create(1.0f, in);
    ASSERT_NE(nullptr, crossFade);
    {
        // The recorder lives only in this block, so the forced error meets the first pass, where
        // the textures are made, and later passes draw normally.
        GLCallRecorder calls;
        calls.raiseErrorOnNextCall(&GLCallTable::texImage2D, GL_OUT_OF_MEMORY);
        director->replaceScene(crossFade);
        pass();
    }
    EXPECT_TRUE(in->isVisible());
    EXPECT_FALSE(out->isVisible());
    EXPECT_EQ(nullptr, crossFade->getChildByTag(TransitionFade::kFadeLayerTag));
    // No time is let pass before this, so the hand-over can't be waiting for the one-second run.
    runToHandOver(3);
    EXPECT_EQ(in, director->getRunningScene());
}

TEST_F(TransitionPicturesTest, TurnOffTilesShowsOnlyTheInSceneAtTheEnd)
{
    runOutScene();
    begin(TransitionTurnOffTiles::create(1.0f, colourScene(kBlue)));
    EXPECT_TRUE(colourNear(kRed, pixel(320, 480)));
    passAfter(1.0f);
    // Nine samples, at the corners, the edges and the middle. A tile that had not been turned off
    // would still show red at one of them.
    for (int x : {5, 320, 635})
        for (int y : {5, 480, 955})
            EXPECT_TRUE(colourNear(kBlue, pixel(x, y))) << x << ", " << y;
}

TEST_F(TransitionPicturesTest, SplitsDrawThroughTheProxyWhichEndsOnTheInScene)
{
    for (bool rows : {false, true})
    {
        SCOPED_TRACE(rows ? "rows" : "columns");
        Scene* out = runOutScene();
        Scene* in = colourScene(kBlue);
        // One pointer type serves both because the rows transition derives from the columns one.
        TransitionSplitCols* split = rows ? TransitionSplitRows::create(1.0f, in) : TransitionSplitCols::create(1.0f, in);
        ASSERT_NE(nullptr, split);
        split->retain();
        begin(split);
        // A single proxy draws both scenes in turn. It starts on the out scene, has moved to the
        // in scene by t = 0.75, and lets go of it at the hand-over.
        EXPECT_EQ(out, split->getGridProxy()->getTarget());
        EXPECT_TRUE(colourNear(kRed, pixel(320, 480)));
        passAfter(0.75f);
        EXPECT_EQ(in, split->getGridProxy()->getTarget());
        passAfter(0.25f);
        EXPECT_EQ(in, split->getGridProxy()->getTarget());
        runToHandOver();
        EXPECT_EQ(nullptr, split->getGridProxy()->getTarget());
        EXPECT_TRUE(colourNear(kBlue, pixel(320, 480)));
        split->release();
    }
}

} // namespace
} // namespace tesmo::test
