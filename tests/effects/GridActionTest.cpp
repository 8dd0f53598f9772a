// What a grid action's start installs or takes over, what it holds until it stops, and the
// two instant actions that switch a grid off and make it reusable.

#include "actions/Sequence.h"
#include "core/Layer.h"
#include "effects/GridTestSupport.h"
#include "effects/ReuseGrid.h"
#include "effects/ShakyTiles3D.h"
#include "effects/StopGrid.h"
#include "effects/Waves3D.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace tesmo::test
{
namespace
{

// Starts and steps grid actions by hand on NodeGrids, then reads the node's grid back. A start
// either takes over the grid the node already holds or puts a new one in its place, and the choice
// rests on that grid's kind, mesh size, active flag and reuse counter. StopGrid clears the flag
// and ReuseGrid adds to the counter, so both steer the next start. An update reaches the mesh
// while the action is started and its node still holds the grid it began with. One test runs a
// whole Sequence through frames instead of stepping by hand.
class GridActionTest : public GridViewTest
{
protected:
    // Gives null for a size the action refuses, which the last test relies on; the other tests
    // pass sizes that are accepted and use the result unchecked.
    static Waves3D* waves(const Size& size) { return Waves3D::create(1.0f, size, 2, 20.0f); }
};

TEST_F(GridActionTest, AStartInstallsAnActiveGridOfTheActionsKindAndSize)
{
    NodeGrid* node = NodeGrid::create();
    Waves3D* action = waves(Size(15, 10));
    action->startWithTarget(node);
    auto* grid = dynamic_cast<Grid3D*>(node->getGrid());
    ASSERT_NE(nullptr, grid);
    EXPECT_TRUE(grid->isActive());
    EXPECT_EQ(Size(15, 10), grid->getMeshSize());

    // Without a counter, the next start replaces the grid whatever the sizes.
    ShakyTiles3D* shaky = ShakyTiles3D::create(1.0f, Size(15, 10), 3, false);
    shaky->startWithTarget(node);
    EXPECT_FALSE(grid->isActive());
    auto* tiled = dynamic_cast<TiledGrid3D*>(node->getGrid());
    ASSERT_NE(nullptr, tiled);
    EXPECT_TRUE(tiled->isActive());
}

// The second start finds an active 4 by 4 grid of its own kind with a counter of 1. It keeps that
// grid, copies the current vertices over the original ones and counts down to 0, so the second
// wave bends the shape the first one left.
TEST_F(GridActionTest, AReusedGridCarriesTheDeformationIntoTheNextEffect)
{
    NodeGrid* node = NodeGrid::create();
    Waves3D* first = waves(Size(4, 4));
    first->startWithTarget(node);
    first->update(0.3f);
    auto* grid = dynamic_cast<Grid3D*>(node->getGrid());
    ASSERT_NE(nullptr, grid);
    // A copy, because the second start and any later update work on the same grid object.
    const std::vector<GLfloat> deformed = grid->getVertices();
    first->stop();

    ReuseGrid::create(1)->startWithTarget(node);
    EXPECT_EQ(1, grid->getReuseGrid());
    Waves3D* second = waves(Size(4, 4));
    second->startWithTarget(node);
    EXPECT_EQ(grid, node->getGrid());
    EXPECT_EQ(0, grid->getReuseGrid());
    EXPECT_EQ(deformed, grid->getOriginalVertices());
}

// The size matches, the old grid is active and the counter is 1, so the kind alone forces a new
// grid here.
TEST_F(GridActionTest, AReuseCounterOverAnotherKindOfGridInstallsAFreshOne)
{
    NodeGrid* node = gridOver({block(kRed, 0, 0, 256, 256)});
    show(node);
    auto* sequence = Sequence::create(waves(Size(10, 10)), ReuseGrid::create(1),
                                      ShakyTiles3D::create(1.0f, Size(10, 10), 2, false), nullptr);
    node->runAction(sequence);
    Grid3D* waved = nullptr;
    // Frames run until the sequence reaches the tiled effect. The bound of 100 ends the loop if
    // that never happens, and the assertion after it then reports the failure.
    for (int frame = 0; frame < 100 && dynamic_cast<TiledGrid3D*>(node->getGrid()) == nullptr; ++frame)
    {
        if (auto* grid = dynamic_cast<Grid3D*>(node->getGrid()); grid != nullptr && waved == nullptr)
        {
            waved = grid;
            // Retained because the node drops this grid while frames are still running, and its
            // active flag is read after that.
            waved->retain();
        }
        pass();
    }
    auto* tiled = dynamic_cast<TiledGrid3D*>(node->getGrid());
    ASSERT_NE(nullptr, tiled);
    ASSERT_NE(nullptr, waved);
    EXPECT_TRUE(tiled->isActive());
    EXPECT_FALSE(waved->isActive());
    EXPECT_EQ(Size(10, 10), tiled->getMeshSize());
    // The two kinds store different amounts for one size: 10 by 10 cells are 11 * 11 * 3 = 363
    // floats in a Grid3D and 100 * 12 = 1200 in a TiledGrid3D. Copying one mesh into the other
    // would leave these two lengths unequal.
    EXPECT_EQ(tiled->getVertices().size(), tiled->getOriginalVertices().size());
    pass();
    waved->release();
}

TEST_F(GridActionTest, ReuseNeedsAnActiveGridOfTheSameSize)
{
    struct Case
    {
        const char* name;
        Size second;
        bool active;
        bool reused;
    };
    const Case cases[] = {
        {"same size", Size(4, 4), true, true},
        {"other size", Size(4, 3), true, false},
        {"inactive", Size(4, 4), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NodeGrid* node = NodeGrid::create();
        waves(Size(4, 4))->startWithTarget(node);
        GridBase* first = node->getGrid();
        // The counter is 1 in each case, so the size or the active flag alone decides the outcome.
        first->setReuseGrid(1);
        first->setActive(c.active);
        waves(c.second)->startWithTarget(node);
        // The first grid is only compared by address here and not read, since the node may have
        // let go of it.
        EXPECT_EQ(c.reused, node->getGrid() == first);
        EXPECT_TRUE(node->getGrid()->isActive());
        EXPECT_EQ(c.second, node->getGrid()->getMeshSize());
    }
}

// The replacement tiled grid has the action's own 4 by 4 size, so a check on size alone would not
// keep the action from writing into it.
TEST_F(GridActionTest, AnActionWritesNothingOnceItsNodeHoldsAnotherGrid)
{
    NodeGrid* node = NodeGrid::create();
    Waves3D* action = waves(Size(4, 4));
    action->startWithTarget(node);
    auto* animated = dynamic_cast<Grid3D*>(node->getGrid());
    ASSERT_NE(nullptr, animated);
    // Keeps the animated grid readable after setGrid makes the node drop it.
    animated->retain();
    const std::vector<GLfloat> flat = animated->getVertices();

    TiledGrid3D* tiled = TiledGrid3D::create(Size(4, 4));
    ASSERT_NE(nullptr, tiled);
    const std::vector<GLfloat> tiles = tiled->getVertices();
    for (GridBase* other : {static_cast<GridBase*>(tiled), static_cast<GridBase*>(new GridBase()),
                            static_cast<GridBase*>(nullptr)})
    {
        node->setGrid(other);
        action->update(0.5f);
        EXPECT_EQ(flat, animated->getVertices());
        // The plain GridBase comes from new, so the test gives up that first reference itself. The
        // tiled grid comes from create and must not be released here.
        if (other != nullptr && other != tiled)
            other->release();
    }
    EXPECT_EQ(tiles, tiled->getVertices());
    animated->release();
}

TEST_F(GridActionTest, AnActionHoldsItsNodeUntilItStops)
{
    NodeGrid* node = NodeGrid::create();
    const unsigned int before = node->getReferenceCount();
    Waves3D* action = waves(Size(3, 3));
    action->startWithTarget(node);
    // How many references a running action adds is left open; what counts is that stop brings the
    // number back exactly.
    EXPECT_LT(before, node->getReferenceCount());
    auto* grid = dynamic_cast<Grid3D*>(node->getGrid());
    ASSERT_NE(nullptr, grid);
    action->stop();
    EXPECT_EQ(before, node->getReferenceCount());
    EXPECT_TRUE(grid->isActive()) << "the grid stays installed and active";

    const std::vector<GLfloat> vertices = grid->getVertices();
    action->update(0.7f);
    EXPECT_EQ(vertices, grid->getVertices()) << "a stopped action writes nothing";
}

TEST_F(GridActionTest, OnAnyOtherNodeNothingChanges)
{
    // A layer: the line said once for a node and a sprite is the scripts' test's to see.
    Node* plain = Layer::create();
    Waves3D* action = waves(Size(3, 3));
    action->startWithTarget(plain);
    action->update(0.5f);
    // Vertex (1, 1) lies inside a 3 by 3 mesh and would be away from the origin, so the zero
    // vector shows that there is no grid to ask.
    EXPECT_EQ(Vec3(), action->getOriginalVertex(Vec2(1, 1)));
    action->stop();
    StopGrid::create()->startWithTarget(plain);
    ReuseGrid::create(3)->startWithTarget(plain);

    // This action's getGrid gives null, so even a NodeGrid is left without a grid after the start.
    BareGridAction* bare = BareGridAction::create();
    NodeGrid* node = NodeGrid::create();
    bare->startWithTarget(node);
    EXPECT_EQ(nullptr, node->getGrid());
    EXPECT_EQ(nullptr, bare->getGrid());
}

TEST_F(GridActionTest, StopAndReuseActOnlyOnAnActiveGrid)
{
    NodeGrid* empty = NodeGrid::create();
    StopGrid::create()->startWithTarget(empty);
    ReuseGrid::create(2)->startWithTarget(empty);
    EXPECT_EQ(nullptr, empty->getGrid());

    NodeGrid* node = NodeGrid::create();
    waves(Size(2, 2))->startWithTarget(node);
    GridBase* grid = node->getGrid();
    StopGrid::create()->startWithTarget(node);
    EXPECT_FALSE(grid->isActive());
    ReuseGrid::create(2)->startWithTarget(node);
    EXPECT_EQ(0, grid->getReuseGrid()) << "an inactive grid gets nothing to reuse";

    // Switched on again, because ReuseGrid passes over an inactive grid and the limits below would
    // not be reached.
    grid->setActive(true);
    grid->setReuseGrid(INT_MAX - 1);
    // The sum stops at the limit: INT_MAX - 1 plus 5 would overflow a signed int, so the counter
    // becomes INT_MAX. Adding -5 to INT_MIN + 1 stops at INT_MIN in the same way.
    ReuseGrid::create(5)->startWithTarget(node);
    EXPECT_EQ(INT_MAX, grid->getReuseGrid());
    grid->setReuseGrid(INT_MIN + 1);
    ReuseGrid::create(-5)->startWithTarget(node);
    EXPECT_EQ(INT_MIN, grid->getReuseGrid());
}

TEST_F(GridActionTest, TheReversePlaysTheSameDeformationBackwards)
{
    NodeGrid* forwardNode = NodeGrid::create();
    Waves3D* forward = waves(Size(3, 3));
    forward->startWithTarget(forwardNode);
    forward->update(1.0f);

    NodeGrid* backwardNode = NodeGrid::create();
    auto* backward = forward->reverse();
    ASSERT_NE(nullptr, backward);
    backward->startWithTarget(backwardNode);
    // The reversed action at 0 must equal the forward one at 1. Both ends are exact floats, so the
    // vertices can be compared without a tolerance.
    backward->update(0.0f);
    EXPECT_EQ(dynamic_cast<Grid3D*>(forwardNode->getGrid())->getVertices(),
              dynamic_cast<Grid3D*>(backwardNode->getGrid())->getVertices());
}

TEST_F(GridActionTest, RefusedGridSizesMakeNoAction)
{
    EXPECT_EQ(nullptr, waves(Size(1.5f, 2)));
    EXPECT_EQ(nullptr, waves(Size(0, 2)));
    // Each side has one more vertex than cells, so this is 257 * 257 = 66049 vertices, more than
    // the 65536 a 16-bit index can tell apart. With 255 by 255 cells it is exactly 65536.
    EXPECT_EQ(nullptr, waves(Size(256, 256)));
    EXPECT_NE(nullptr, waves(Size(255, 255)));
    EXPECT_EQ(nullptr, ShakyTiles3D::create(1.0f, Size(129, 128), 1, false));
    EXPECT_NE(nullptr, ShakyTiles3D::create(1.0f, Size(128, 128), 1, false));
}

} // namespace
} // namespace tesmo::test
