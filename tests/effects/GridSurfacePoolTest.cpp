// A grid made for the window takes the texture (and grabber) the grid before it let go of, so scene
// changes through grids allocate no window-sized block after the first; a texture anything else
// holds is never handed on.

#include "effects/GridTestSupport.h"

#include "core/PoolManager.h"
#include "effects/GridSurfacePool.h"
#include "renderer/Texture2D.h"

#include <gtest/gtest.h>

#include <vector>

namespace tesmo::test
{
namespace
{

class GridSurfacePoolTest : public GridViewTest
{
protected:
    void SetUp() override
    {
        GridViewTest::SetUp();
        GridSurfacePool::clear();
    }

    void TearDown() override
    {
        GridSurfacePool::clear();
        GridViewTest::TearDown();
    }

    // A grid over the window that only the caller holds.
    static GridBase* heldGrid(bool tiled)
    {
        GridBase* grid = tiled ? static_cast<GridBase*>(TiledGrid3D::create(Size(4, 4)))
                               : static_cast<GridBase*>(Grid3D::create(Size(4, 4)));
        grid->retain();
        PoolManager::getInstance()->getCurrentPool()->clear();
        return grid;
    }
};

TEST_F(GridSurfacePoolTest, TheNextGridOfEitherKindTakesTheTextureTheLastLetGoOf)
{
    GridBase* first = heldGrid(false);
    Texture2D* texture = first->getTexture();
    EXPECT_EQ(texture->getPixelsWide(), 256);
    EXPECT_EQ(texture->getPixelsHigh(), 256);
    EXPECT_EQ(GridSurfacePool::getWaitingCount(), 0u);
    first->release();
    EXPECT_EQ(GridSurfacePool::getWaitingCount(), 1u);

    GridBase* second = heldGrid(true);
    ASSERT_EQ(second->getTexture(), texture);
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    EXPECT_EQ(GridSurfacePool::getWaitingCount(), 0u);
    second->release();
}

TEST_F(GridSurfacePoolTest, ATextureHeldElsewhereIsNotHandedOn)
{
    GridBase* grid = heldGrid(false);
    Texture2D* kept = grid->getTexture();
    kept->retain();
    grid->release();
    EXPECT_EQ(GridSurfacePool::getWaitingCount(), 0u);

    GridBase* next = heldGrid(false);
    EXPECT_NE(next->getTexture(), kept);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    next->release();
    kept->release();
}

TEST_F(GridSurfacePoolTest, AGridOfItsOwnTextureLeavesItToItsOwner)
{
    GridBase* grid = heldGrid(false);
    Texture2D* own = grid->getTexture();
    own->retain();
    grid->release();
    // Re-initialised over a texture of the caller's, a window grid gives its pooled one back first.
    Grid3D* window = Grid3D::create(Size(2, 2));
    Texture2D* pooled = window->getTexture();
    ASSERT_TRUE(window->initWithSize(Size(2, 2), own, false));
    EXPECT_EQ(GridSurfacePool::getWaitingCount(), 1u);
    EXPECT_EQ(window->getTexture(), own);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(GridSurfacePool::getWaitingCount(), 1u);
    EXPECT_EQ(own->getReferenceCount(), 1u);

    GridBase* next = heldGrid(true);
    EXPECT_EQ(next->getTexture(), pooled);
    next->release();
    own->release();
}

TEST_F(GridSurfacePoolTest, AtMostTwoWaitAndPurgingCachedDataLetsThemGo)
{
    std::vector<GridBase*> grids;
    for (int made = 0; made < 3; ++made)
        grids.push_back(heldGrid(made % 2 == 0));
    for (GridBase* grid : grids)
        grid->release();
    EXPECT_EQ(GridSurfacePool::getWaitingCount(), GridSurfacePool::kMostWaiting);
    EXPECT_EQ(GridSurfacePool::kMostWaiting, 2u);

    director->purgeCachedData();
    EXPECT_EQ(GridSurfacePool::getWaitingCount(), 0u);
}

// A taken-over texture still holds the last grid's picture until the new grid draws: the new grid's
// first frame shows only its own.
TEST_F(GridSurfacePoolTest, AGridOnATakenOverTextureShowsOnlyItsOwnPicture)
{
    NodeGrid* red = gridOver({block(kRed, 0.0f, 0.0f, kSide, kSide)});
    GridBase* redGrid = Grid3D::create(Size(4, 4));
    red->setGrid(redGrid);
    redGrid->setActive(true);
    show(red);
    ASSERT_TRUE(colourNear(kRed, pixel(200, 200)));
    Texture2D* texture = redGrid->getTexture();
    red->setGrid(nullptr);
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(GridSurfacePool::getWaitingCount(), 1u);

    NodeGrid* blue = gridOver({block(kBlue, 0.0f, 0.0f, kSide / 2.0f, kSide / 2.0f)});
    GridBase* blueGrid = TiledGrid3D::create(Size(4, 4));
    EXPECT_EQ(blueGrid->getTexture(), texture);
    blue->setGrid(blueGrid);
    blueGrid->setActive(true);
    show(blue);
    EXPECT_TRUE(colourNear(kBlue, pixel(60, 60)));
    EXPECT_TRUE(colourNear(kClearColour, pixel(200, 200)));
}

} // namespace
} // namespace tesmo::test
