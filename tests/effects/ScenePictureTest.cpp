// The pictures of the cross-fade and the wipes are drawn on surfaces the grids' pool lends: the next
// transition draws on the textures the last one let go of, so scene changes allocate no
// window-sized block after the first; a texture anything else holds is never handed on.

#include "core/Director.h"
#include "core/PoolManager.h"
#include "effects/GridSurfacePool.h"
#include "effects/TransitionCrossFade.h"
#include "effects/TransitionFade.h"
#include "effects/TransitionFixtures.h"
#include "effects/TransitionProgress.h"
#include "effects/TransitionProgressHorizontal.h"
#include "renderer/ProgressTimer.h"
#include "renderer/RenderTexture.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Sprite.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tesmo::test
{
namespace
{

class ScenePictureTest : public TransitionViewTest
{
protected:
    void SetUp() override
    {
        TransitionViewTest::SetUp();
        GridSurfacePool::clear();
    }

    void TearDown() override
    {
        GridSurfacePool::clear();
        TransitionViewTest::TearDown();
    }

    // The cross-fade's pictures, the incoming one first.
    static std::vector<RenderTexture*> pictures(TransitionScene* crossFade)
    {
        std::vector<RenderTexture*> found;
        for (Node* child : crossFade->getChildByTag(TransitionFade::kFadeLayerTag)->getChildren())
            found.push_back(static_cast<RenderTexture*>(child));
        return found;
    }

    static std::set<Texture2D*> texturesOf(TransitionScene* crossFade)
    {
        std::set<Texture2D*> textures;
        for (RenderTexture* picture : pictures(crossFade))
            textures.insert(picture->getTexture());
        return textures;
    }

    static Texture2D* wipeTexture(TransitionScene* wipe)
    {
        auto* timer = static_cast<ProgressTimer*>(wipe->getChildByTag(TransitionProgress::kProgressNodeTag));
        return timer->getSprite()->getTexture();
    }

    // Runs the transition of a second to its hand-over and lets go of what the frames kept.
    void finish()
    {
        passAfter(1.0f);
        runToHandOver();
        pass();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    static GLint minFilterOf(const Texture2D* texture)
    {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, texture->getName());
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        return filter;
    }
};

TEST_F(ScenePictureTest, TheNextCrossFadeDrawsOnlyItsOwnPicturesOnTheTexturesTheLastLetGoOf)
{
    runOutScene();
    begin(TransitionCrossFade::create(1.0f, colourScene(kBlue)));
    const std::set<Texture2D*> first = texturesOf(static_cast<TransitionScene*>(director->getRunningScene()));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(GridSurfacePool::getLentCount(), 2u);
    finish();

    begin(TransitionCrossFade::create(1.0f, colourScene(kGreen)));
    auto* second = static_cast<TransitionScene*>(director->getRunningScene());
    EXPECT_EQ(texturesOf(second), first);
    EXPECT_EQ(GridSurfacePool::getLentCount(), 2u);
    EXPECT_EQ(GridSurfacePool::getWaitingCount(), 0u);
    // Blue going, green coming, and nothing of the red the textures showed before.
    EXPECT_TRUE(colourNear(kBlue, pixel(320, 480), 3));
    passAfter(0.5f);
    const Pixel half = pixel(320, 480);
    EXPECT_NEAR(0, half[0], 2);
    EXPECT_GT(half[1], 20);
    EXPECT_LT(half[1], 235);
    EXPECT_GT(half[2], 20);
    EXPECT_LT(half[2], 235);
    finish();
    EXPECT_TRUE(colourNear(kGreen, pixel(320, 480), 3));
}

TEST_F(ScenePictureTest, AWipeAndAGridTakeEachOthersSurfaceFilteredAsANewOne)
{
    GridBase* grid = Grid3D::create(Size(4, 4));
    Texture2D* gridTexture = grid->getTexture();
    grid->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    grid->release();
    ASSERT_EQ(GridSurfacePool::getWaitingCount(), 1u);

    runOutScene();
    auto* wipe = TransitionProgressHorizontal::create(1.0f, colourScene(kBlue));
    begin(wipe);
    EXPECT_EQ(wipeTexture(wipe), gridTexture);
    EXPECT_EQ(minFilterOf(gridTexture), GL_NEAREST);
    finish();

    GridBase* next = Grid3D::create(Size(4, 4));
    EXPECT_EQ(next->getTexture(), gridTexture);
    EXPECT_EQ(minFilterOf(gridTexture), GL_LINEAR);
    EXPECT_EQ(GridSurfacePool::getLentCount(), 0u);
}

TEST_F(ScenePictureTest, APictureTextureHeldElsewhereIsNotHandedOn)
{
    runOutScene();
    auto* wipe = TransitionProgressHorizontal::create(1.0f, colourScene(kBlue));
    begin(wipe);
    Texture2D* kept = wipeTexture(wipe);
    kept->retain();
    finish();

    auto* next = TransitionProgressHorizontal::create(1.0f, colourScene(kGreen));
    begin(next);
    EXPECT_NE(wipeTexture(next), kept);
    EXPECT_EQ(GridSurfacePool::getLentCount(), 2u);
    finish();
    kept->release();

    // Let go of at last, it is taken back with the other.
    GridBase* grid = Grid3D::create(Size(4, 4));
    EXPECT_EQ(GridSurfacePool::getLentCount(), 0u);
    EXPECT_EQ(GridSurfacePool::getWaitingCount(), 1u);
    EXPECT_NE(grid->getTexture(), nullptr);
}

TEST_F(ScenePictureTest, PurgingCachedDataLetsThePicturesGoAndOnesInUseStillDraw)
{
    runOutScene();
    begin(TransitionCrossFade::create(1.0f, colourScene(kBlue)));
    auto* crossFade = static_cast<TransitionScene*>(director->getRunningScene());
    director->purgeCachedData();
    EXPECT_EQ(GridSurfacePool::getLentCount(), 0u);
    EXPECT_EQ(GridSurfacePool::getWaitingCount(), 0u);

    // The outgoing picture, on top, drawn into again after the pool let go of its surface.
    RenderTexture* out = pictures(crossFade).back();
    out->beginWithClear(0.0f, 1.0f, 0.0f, 1.0f);
    out->end();
    pass();
    // Over the incoming blue, the outgoing picture a frame into its fade.
    EXPECT_TRUE(colourNear(kGreen, pixel(320, 480), 8));
    finish();
    EXPECT_TRUE(colourNear(kBlue, pixel(320, 480), 3));
    EXPECT_EQ(GridSurfacePool::getLentCount(), 0u);
    EXPECT_EQ(GridSurfacePool::getWaitingCount(), 0u);
}

} // namespace
} // namespace tesmo::test
