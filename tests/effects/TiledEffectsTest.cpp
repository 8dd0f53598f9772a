// The tiled grid effects, computed on the tiles they write.

#include "effects/FadeOutBLTiles.h"
#include "effects/FadeOutDownTiles.h"
#include "effects/FadeOutTRTiles.h"
#include "effects/FadeOutUpTiles.h"
#include "effects/GridTestSupport.h"
#include "effects/JumpTiles3D.h"
#include "effects/ShakyTiles3D.h"
#include "effects/ShatteredTiles3D.h"
#include "effects/ShuffleTiles.h"
#include "effects/SplitCols.h"
#include "effects/SplitRows.h"
#include "effects/TurnOffTiles.h"
#include "effects/WavesTiles3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <set>
#include <utility>
#include <vector>

namespace tesmo::test
{
namespace
{

// A tile counts as off when its four corners equal those of a default-built Quad3. The comparison
// is exact, so a tile shrunk to almost nothing about its own middle is still on.
bool isOff(const Quad3& tile)
{
    const Quad3 zero;
    return tile.bl == zero.bl && tile.br == zero.br && tile.tl == zero.tl && tile.tr == zero.tr;
}

// Exact, without tolerance: meant for tiles an effect should have left, or put back, precisely as
// they were.
bool sameTile(const Quad3& a, const Quad3& b)
{
    return a.bl == b.bl && a.br == b.br && a.tl == b.tl && a.tr == b.tr;
}

// Runs each effect without a scheduler: start gives the action a node, the test calls update with
// a time of its choice, and the tiles are then read back from the grid.
class TiledEffectsTest : public GridViewTest
{
protected:
    // Starts the action on a fresh node and returns the grid that the start put there. Starting
    // the same action again gives another node, so a test must read the grid returned last. The
    // checks are EXPECT because ASSERT can be used only in functions returning void; a test that
    // might get null asserts on the result itself.
    TiledGrid3D* start(TiledGrid3DAction* action)
    {
        EXPECT_NE(nullptr, action);
        NodeGrid* node = NodeGrid::create();
        action->startWithTarget(node);
        auto* grid = dynamic_cast<TiledGrid3D*>(node->getGrid());
        EXPECT_NE(nullptr, grid);
        return grid;
    }

    // Counts the tiles that are not off. The columns and rows must be those the action was created
    // with, since each position is asked of the grid.
    static int tilesOn(TiledGrid3D* grid, int columns, int rows)
    {
        int on = 0;
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j < rows; ++j)
                on += isOff(grid->getTile(Vec2(i, j))) ? 0 : 1;
        return on;
    }
};

TEST_F(TiledEffectsTest, TurningOffGoesTileByTileInOneOrderPerSeed)
{
    TurnOffTiles* turnOff = TurnOffTiles::create(1.0f, Size(2, 2));
    TiledGrid3D* grid = start(turnOff);
    // With four tiles, time 0.5 turns off 0.5 * 4 = 2. Times beyond 1 act like 1 and negative ones
    // like 0. The cases share one grid, so the last, coming after all tiles went off, also shows
    // that going back turns them on again.
    const struct
    {
        float time;
        int on;
    } cases[] = {{0.0f, 4}, {0.5f, 2}, {1.0f, 0}, {1.5f, 0}, {-0.5f, 4}};
    for (const auto& c : cases)
    {
        turnOff->update(c.time);
        EXPECT_EQ(c.on, tilesOn(grid, 2, 2)) << "t " << c.time;
    }

    // Half of the tiles off is the state that tells orders apart; with none or all off, any two
    // orders look alike.
    turnOff->update(0.5f);
    std::vector<bool> firstOrder;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            firstOrder.push_back(isOff(grid->getTile(Vec2(i, j))));
    // Moves rand elsewhere between the two starts, so that equal orders must come from the
    // action's own seeding and not from the state of rand.
    std::srand(99);
    TurnOffTiles* other = TurnOffTiles::create(1.0f, Size(2, 2));
    TiledGrid3D* otherGrid = start(other);
    other->update(0.5f);
    std::vector<bool> secondOrder;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            secondOrder.push_back(isOff(otherGrid->getTile(Vec2(i, j))));
    EXPECT_EQ(firstOrder, secondOrder) << "made without a seed, both reseed with 0";
}

TEST_F(TiledEffectsTest, TileOperationsBeforeAStartOrOutsideTheGridDoNothing)
{
    TurnOffTiles* turnOff = TurnOffTiles::create(1.0f, Size(3, 2), 4);
    // No start has happened, so there is no grid to write to; these calls pass by returning
    // without touching one.
    turnOff->turnOffTile(Vec2(1, 1));
    turnOff->turnOnTile(Vec2(1, 1));
    FadeOutTRTiles* fade = FadeOutTRTiles::create(1.0f, Size(3, 2));
    fade->transformTile(Vec2(0, 0), 0.5f);
    ShuffleTiles* shuffle = ShuffleTiles::create(1.0f, Size(3, 2), 4);
    // The shuffle is drawn at the start, so before it even a tile inside the grid has no way to
    // go.
    EXPECT_EQ(Size(), shuffle->getDelta(Size(1, 1)));

    TiledGrid3D* grid = start(fade);
    // A copy of the vertices, to compare with the grid after the calls below.
    const std::vector<GLfloat> tiles = grid->getVertices();
    // One past the last column, one past the last row and one before the first column. Each
    // coordinate needs its own check: with cells numbered down the columns, (0, 2) would come out
    // as number 2, which is tile (1, 0).
    for (const Vec2& outside : {Vec2(3, 0), Vec2(0, 2), Vec2(-1, 0)})
    {
        fade->turnOffTile(outside);
        fade->transformTile(outside, 0.5f);
    }
    EXPECT_EQ(tiles, grid->getVertices());
    start(shuffle);
    // The shuffle now has its places, so the zero here comes from the position being outside the
    // grid.
    EXPECT_EQ(Size(), shuffle->getDelta(Size(3, 0)));
    EXPECT_EQ(Size(), shuffle->getDelta(Size(0, -1)));
}

TEST_F(TiledEffectsTest, ShuffledTilesEndOnDistinctPlaces)
{
    ShuffleTiles* shuffle = ShuffleTiles::create(1.0f, Size(4, 3), 12);
    TiledGrid3D* grid = start(shuffle);
    // At time 0 the tiles have gone none of their way, whatever places they were given.
    shuffle->update(0.0f);
    EXPECT_EQ(grid->getOriginalVertices(), grid->getVertices());

    shuffle->update(1.0f);
    std::set<std::pair<int, int>> places;
    const Vec2 step = grid->getStep();
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            // The delta is counted in cells, from the tile's own cell to its place; multiplied by
            // the step it gives pixels.
            const Size delta = shuffle->getDelta(Size(i, j));
            const Quad3 tile = grid->getTile(Vec2(i, j));
            const Quad3 flat = grid->getOriginalTile(Vec2(i, j));
            // The way is cut to whole pixels before it is added. The rows here are 256 / 3 = 85.33
            // high, so a tile going up one row moves 85 and one going up two moves 170, which is
            // why exact cell corners cannot be expected.
            EXPECT_FLOAT_EQ(flat.bl.x + static_cast<float>(static_cast<int>(delta.width * step.x)),
                            tile.bl.x);
            EXPECT_FLOAT_EQ(flat.bl.y + static_cast<float>(static_cast<int>(delta.height * step.y)),
                            tile.bl.y);
            places.insert({i + static_cast<int>(delta.width), j + static_cast<int>(delta.height)});
        }
    }
    // Twelve tiles on twelve different places: no two were sent to the same one.
    EXPECT_EQ(12u, places.size());

    // A new start shuffles afresh from the same seed.
    const Size before = shuffle->getDelta(Size(2, 1));
    start(shuffle);
    EXPECT_EQ(before, shuffle->getDelta(Size(2, 1)));
}

// Grids whose sides divide the 256-pixel window, so that every cell's corners are whole pixels:
// cell (c, r) of a grid of `columns` x `rows` spans x from c * 256 / columns and y from
// r * 256 / rows, one cell's size on.
struct ShuffleCase
{
    int columns;
    int rows;
    // Handed to the action as it is; kKeepRand makes it draw on from rand instead of reseeding.
    unsigned int seed;
};

// The largest unsigned value, which the shuffle takes as no seed.
constexpr unsigned int kKeepRand = ~0u;

// Wide, tall, one column, one row, a single tile and a larger square. The last two differ only in
// the seed, to set reseeding against drawing on.
constexpr ShuffleCase kShuffles[] = {
    {4, 2, 12}, {2, 4, 7}, {1, 4, 3}, {8, 1, 5}, {1, 1, 9}, {8, 8, 20261226}, {8, 8, kKeepRand},
};

// Where a start sends each tile, column by column, drawn on from rand as it stands: the cells
// numbered down each column (c * rows + r), shuffled by swapping the number at i, from the last
// down to the first, with the one at rand() mod (i + 1); tile number n goes to the cell numbered
// as the shuffle's n-th.
std::vector<std::pair<int, int>> drawnPlaces(int columns, int rows)
{
    // Starts as 0, 1, 2 and so on: every tile at its own cell.
    std::vector<int> cells;
    for (int cell = 0; cell < columns * rows; ++cell)
        cells.push_back(cell);
    // The loop goes down to 0 although rand() % 1 is 0 and the last swap changes nothing. That
    // draw still moves rand on, and with kKeepRand the second start's places depend on it: a 4 x 2
    // grid uses up eight numbers each start, not seven.
    for (int i = columns * rows - 1; i >= 0; --i)
        std::swap(cells[static_cast<size_t>(i)], cells[static_cast<size_t>(std::rand() % (i + 1))]);
    std::vector<std::pair<int, int>> places;
    // Undoes the numbering c * rows + r: with 2 rows, cell 5 is column 5 / 2 = 2, row 5 % 2 = 1.
    for (int cell : cells)
        places.emplace_back(cell / rows, cell % rows);
    return places;
}

// The places of each of two starts: from the seed both times, or for the seed that keeps rand,
// drawn on from where rand stands at the first.
std::vector<std::vector<std::pair<int, int>>> placesOfTwoStarts(const ShuffleCase& c, unsigned int randStart)
{
    // These draws use the same rand as the action, so the caller has to set rand again before it
    // starts the action.
    std::srand(c.seed == kKeepRand ? randStart : c.seed);
    std::vector<std::vector<std::pair<int, int>>> starts{drawnPlaces(c.columns, c.rows)};
    // With a seed, both lists come out the same; without this step the second would carry on from
    // the first, which is right only for kKeepRand.
    if (c.seed != kKeepRand)
        std::srand(c.seed);
    starts.push_back(drawnPlaces(c.columns, c.rows));
    return starts;
}

TEST_F(TiledEffectsTest, ShuffledTilesCoverEveryCellOnceAtTheCellsCorners)
{
    for (const ShuffleCase& c : kShuffles)
    {
        ShuffleTiles* shuffle = ShuffleTiles::create(1.0f, Size(c.columns, c.rows), c.seed);
        const float width = kSide / static_cast<float>(c.columns);
        const float height = kSide / static_cast<float>(c.rows);
        // A second start shuffles again: from the seed, or on from rand for the seed that keeps it.
        constexpr unsigned int kRandStart = 77;
        // Worked out before the srand below, because it draws from rand itself.
        const std::vector<std::vector<std::pair<int, int>>> expected = placesOfTwoStarts(c, kRandStart);
        // Puts rand where the expected places began. For kKeepRand nothing else may draw between
        // here and the second start, or its places would no longer match.
        std::srand(kRandStart);
        for (int startCount = 1; startCount <= 2; ++startCount)
        {
            SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows) + ", seed " +
                         std::to_string(c.seed) + ", start " + std::to_string(startCount));
            TiledGrid3D* grid = start(shuffle);
            shuffle->update(1.0f);
            // How many tiles landed on each cell, numbered column * rows + row.
            std::vector<int> tilesOnCell(static_cast<size_t>(c.columns * c.rows), 0);
            // Filled column by column, the order in which drawnPlaces lists its tiles, so the two
            // can be compared directly.
            std::vector<std::pair<int, int>> placeOf;
            for (int i = 0; i < c.columns; ++i)
            {
                for (int j = 0; j < c.rows; ++j)
                {
                    SCOPED_TRACE("tile " + std::to_string(i) + ", " + std::to_string(j));
                    const Quad3 tile = grid->getTile(Vec2(i, j));
                    // Cell sizes here are powers of two, so the division is exact and a tile off
                    // its corner by any amount shows as a fraction.
                    const float column = tile.bl.x / width;
                    const float row = tile.bl.y / height;
                    ASSERT_EQ(column, std::floor(column));
                    ASSERT_EQ(row, std::floor(row));
                    // The bounds are asserted, not expected, because column and row become an
                    // index into tilesOnCell just below.
                    ASSERT_GE(column, 0.0f);
                    ASSERT_LT(column, static_cast<float>(c.columns));
                    ASSERT_GE(row, 0.0f);
                    ASSERT_LT(row, static_cast<float>(c.rows));
                    // The whole tile must fill the cell, not just start at its corner: same size,
                    // not turned and flat at z 0.
                    EXPECT_EQ(tile.br, Vec3(tile.bl.x + width, tile.bl.y, 0.0f));
                    EXPECT_EQ(tile.tl, Vec3(tile.bl.x, tile.bl.y + height, 0.0f));
                    EXPECT_EQ(tile.tr, Vec3(tile.bl.x + width, tile.bl.y + height, 0.0f));
                    // On 4 x 2, column 3, row 1 gives 3 * 2 + 1 = 7, the last cell.
                    const int place = static_cast<int>(column) * c.rows + static_cast<int>(row);
                    ++tilesOnCell[static_cast<size_t>(place)];
                    placeOf.emplace_back(static_cast<int>(column), static_cast<int>(row));
                    EXPECT_EQ(shuffle->getDelta(Size(i, j)),
                              Size(column - static_cast<float>(i), row - static_cast<float>(j)));
                }
            }
            // One tile on each cell: none left empty and none taken twice.
            EXPECT_EQ(tilesOnCell, std::vector<int>(static_cast<size_t>(c.columns * c.rows), 1));
            EXPECT_EQ(placeOf, expected[static_cast<size_t>(startCount - 1)]);

            // Halfway, each tile is half its way from its own cell to its place.
            shuffle->update(0.5f);
            // Moves on with the inner loop, matching the order in which placeOf was filled.
            size_t index = 0;
            for (int i = 0; i < c.columns; ++i)
            {
                for (int j = 0; j < c.rows; ++j, ++index)
                {
                    const auto [column, row] = placeOf[index];
                    const Quad3 tile = grid->getTile(Vec2(i, j));
                    // Exact, because half a cell is a whole number of pixels, 16 at the smallest,
                    // and cutting to whole pixels loses nothing. On 4 columns, a tile going from
                    // column 0 to column 3 stands at 0 + 3 * 64 / 2 = 96.
                    EXPECT_EQ(tile.bl.x,
                              static_cast<float>(i) * width + static_cast<float>(column - i) * width / 2)
                        << "tile " << i << ", " << j;
                    EXPECT_EQ(tile.bl.y,
                              static_cast<float>(j) * height + static_cast<float>(row - j) * height / 2)
                        << "tile " << i << ", " << j;
                }
            }
        }
    }
}

TEST_F(TiledEffectsTest, ShatteringHappensOncePerObject)
{
    ShatteredTiles3D* shatter = ShatteredTiles3D::create(1.0f, Size(3, 3), 5, true);
    TiledGrid3D* grid = start(shatter);
    shatter->update(0.1f);
    // Kept by value, so that the check after the next update does not compare the grid with
    // itself.
    const std::vector<GLfloat> shattered = grid->getVertices();
    EXPECT_NE(grid->getOriginalVertices(), shattered);
    // A later time must not displace the tiles a second time.
    shatter->update(0.9f);
    EXPECT_EQ(shattered, grid->getVertices());

    // The object remembers across starts that it has shattered, so the new grid stays flat.
    TiledGrid3D* restarted = start(shatter);
    shatter->update(0.5f);
    EXPECT_EQ(restarted->getOriginalVertices(), restarted->getVertices()) << "a new start shatters nothing";

    // A clone does not inherit that memory: made from an action that has already shattered, it
    // still shatters its own grid.
    ShatteredTiles3D* copy = shatter->clone();
    TiledGrid3D* copyGrid = start(copy);
    copy->update(0.5f);
    EXPECT_NE(copyGrid->getOriginalVertices(), copyGrid->getVertices());
}

TEST_F(TiledEffectsTest, ShakyTilesRangeZeroDrawsNothingAndNegativeRangesShakeAsTheFormulaGives)
{
    ShakyTiles3D* still = ShakyTiles3D::create(1.0f, Size(3, 2), 0, true);
    TiledGrid3D* stillGrid = start(still);
    // The number drawn after the update is compared with the first one after the same seed; they
    // agree only if the update took none from rand.
    std::srand(3);
    still->update(0.5f);
    const int afterStill = std::rand();
    std::srand(3);
    EXPECT_EQ(std::rand(), afterStill);
    EXPECT_EQ(stillGrid->getOriginalVertices(), stillGrid->getVertices());

    ShakyTiles3D* negative = ShakyTiles3D::create(1.0f, Size(3, 2), -3, true);
    TiledGrid3D* grid = start(negative);
    negative->update(0.5f);
    // Every float is checked, so x, y and z alike. The bounds are those of rand() % (2 * range) -
    // range: for -3, rand() % -6 lies in 0 to 5, and taking away -3 gives 3 to 8. A negative range
    // therefore moves all coordinates up rather than both ways.
    for (size_t i = 0; i < grid->getVertices().size(); ++i)
    {
        const float offset = grid->getVertices()[i] - grid->getOriginalVertices()[i];
        EXPECT_GE(offset, 3.0f);
        EXPECT_LE(offset, 8.0f);
    }
}

TEST_F(TiledEffectsTest, FadesShrinkTilesTowardsTheirMiddles)
{
    FadeOutTRTiles* fade = FadeOutTRTiles::create(1.0f, Size(4, 4));
    TiledGrid3D* grid = start(fade);
    fade->update(0.0f);
    EXPECT_EQ(grid->getOriginalVertices(), grid->getVertices());

    fade->update(1.0f);
    // Tile (0, 0) has x + y = 0 and is the first to go.
    EXPECT_TRUE(isOff(grid->getTile(Vec2(0, 0))));
    const Vec2 step = grid->getStep();
    // Two tiles at different distances: (3, 3) keeps (6 / 8)^6, about 0.178, and (1, 2) keeps (3 /
    // 8)^6, about 0.003, which is tiny but not off.
    for (const Vec2& position : {Vec2(3, 3), Vec2(1, 2)})
    {
        const float distance = std::pow((position.x + position.y) / 8.0f, 6.0f);
        // How far each edge moves in. Of a tile 64 wide, (3, 3) loses 32 * (1 - 0.178), about
        // 26.3, on each side. The tiles are square, so step.x serves for y as well.
        const float inwards = step.x / 2.0f * (1.0f - distance);
        const Quad3 flat = grid->getOriginalTile(position);
        const Quad3 tile = grid->getTile(position);
        EXPECT_FLOAT_EQ(flat.bl.x + inwards, tile.bl.x);
        EXPECT_FLOAT_EQ(flat.tr.x - inwards, tile.tr.x);
        EXPECT_FLOAT_EQ(flat.tr.y - inwards, tile.tr.y);
        EXPECT_FALSE(isOff(tile));
    }

    FadeOutBLTiles* fromTopRight = FadeOutBLTiles::create(1.0f, Size(4, 4));
    TiledGrid3D* blGrid = start(fromTopRight);
    // Time 0 leaves all tiles whole in this direction too, even though its formula has 1 - t where
    // the other has t.
    fromTopRight->update(0.0f);
    EXPECT_EQ(blGrid->getOriginalVertices(), blGrid->getVertices());

    FadeOutUpTiles* up = FadeOutUpTiles::create(1.0f, Size(2, 4));
    TiledGrid3D* upGrid = start(up);
    up->update(0.5f);
    // n.y = 2: row 0 is off, row 1 shrinks in height only, rows 2 and 3 stay whole.
    EXPECT_TRUE(isOff(upGrid->getTile(Vec2(1, 0))));
    // Row 1 keeps (1 / 2)^6 = 1/64 of its height, so its bottom edge goes up by 31.5 of 64 while x
    // stays exactly the same.
    const Quad3 shrunk = upGrid->getTile(Vec2(1, 1));
    const Quad3 flatRow = upGrid->getOriginalTile(Vec2(1, 1));
    EXPECT_EQ(flatRow.bl.x, shrunk.bl.x);
    EXPECT_GT(shrunk.bl.y, flatRow.bl.y);
    EXPECT_TRUE(sameTile(upGrid->getOriginalTile(Vec2(0, 3)), upGrid->getTile(Vec2(0, 3))));

    FadeOutDownTiles* down = FadeOutDownTiles::create(1.0f, Size(2, 4));
    TiledGrid3D* downGrid = start(down);
    down->update(0.5f);
    // Fading down begins at the top: row 0 is untouched at half time while row 3 has already
    // changed.
    EXPECT_TRUE(sameTile(downGrid->getOriginalTile(Vec2(0, 0)), downGrid->getTile(Vec2(0, 0))));
    EXPECT_TRUE(isOff(downGrid->getTile(Vec2(0, 3))) ||
                !sameTile(downGrid->getOriginalTile(Vec2(0, 3)), downGrid->getTile(Vec2(0, 3))));
}

TEST_F(TiledEffectsTest, FadingDownShrinksTheSecondRowByTheSixthPowerOfWhatIsLeft)
{
    // 2 x 2 tiles over the 256 x 256 window; at t = 0.75 half a row is left (2 * 0.25), so row 1
    // keeps (0.5 / 1)^6 = 1/64 of its height: each edge moves in 64 * 63/64 = 63 around y = 192.
    FadeOutDownTiles* down = FadeOutDownTiles::create(1.0f, Size(2, 2));
    TiledGrid3D* grid = start(down);
    down->update(0.75f);
    const Quad3 tile = grid->getTile(Vec2(1, 1));
    // Row 1 spans 128 to 256, and 1/64 of its 128 is 2, centred on 192: from 191 to 193.
    EXPECT_FLOAT_EQ(191.0f, tile.bl.y);
    EXPECT_FLOAT_EQ(191.0f, tile.br.y);
    EXPECT_FLOAT_EQ(193.0f, tile.tl.y);
    EXPECT_FLOAT_EQ(193.0f, tile.tr.y);
    EXPECT_FLOAT_EQ(128.0f, tile.bl.x);
    // Row 0 is the last to go and is still whole at this time.
    EXPECT_TRUE(sameTile(grid->getOriginalTile(Vec2(1, 0)), grid->getTile(Vec2(1, 0))));
}

// How much of its width and height each fade leaves tile (x, y) of a w x h grid at time t: 0 is
// off, 1 or more whole. Tiles shrink about their middles; the fades up and down keep the width.
struct FadeCase
{
    const char* name;
    std::function<TiledGrid3DAction*(const Size&)> make;
    // The share may exceed 1, which the caller has to cut to 1. It must give exactly 0 for a tile
    // that is off.
    std::function<float(float x, float y, float w, float h, float t)> keeps;
    // True for the fades that shrink a tile in height alone.
    bool keepsWidth;
};

// The worked examples in the test below pick these by index, so the order matters. The fades that
// end at x + y = 0 or y = 0 treat that tile or row apart, as the formula would divide by zero
// there. The other two divide by t and so cannot be asked about t = 0.
const FadeCase kFades[] = {
    {"FadeOutTRTiles", [](const Size& size) -> TiledGrid3DAction* { return FadeOutTRTiles::create(1.0f, size); },
     [](float x, float y, float w, float h, float t) { return std::pow((x + y) / ((w + h) * t), 6.0f); }, false},
    {"FadeOutBLTiles", [](const Size& size) -> TiledGrid3DAction* { return FadeOutBLTiles::create(1.0f, size); },
     [](float x, float y, float w, float h, float t)
     { return x + y == 0.0f ? 1.0f : std::pow((w + h) * (1.0f - t) / (x + y), 6.0f); },
     false},
    {"FadeOutUpTiles", [](const Size& size) -> TiledGrid3DAction* { return FadeOutUpTiles::create(1.0f, size); },
     [](float, float y, float, float h, float t) { return std::pow(y / (h * t), 6.0f); }, true},
    {"FadeOutDownTiles", [](const Size& size) -> TiledGrid3DAction* { return FadeOutDownTiles::create(1.0f, size); },
     [](float, float y, float, float h, float t) { return y == 0.0f ? 1.0f : std::pow(h * (1.0f - t) / y, 6.0f); },
     true},
};

TEST_F(TiledEffectsTest, TheFadesKeepOfEveryTileWhatItsPlaceGivesOnWideAndTallGrids)
{
    // Worked by hand: at t = 1 on 4 x 2, tile (3, 1) keeps (4 / 6)^6 = 64/729 of the fade to the top
    // right and tile (0, 1) (1 / 2)^6 = 1/64 of the fade up; on 2 x 4 at t = 0.5, tile (1, 3) keeps
    // (3 / 4)^6 = 729/4096 of the fade to the bottom left and tile (0, 3) (2 / 3)^6 = 64/729 of the
    // fade down.
    EXPECT_FLOAT_EQ(kFades[0].keeps(3, 1, 4, 2, 1.0f), 64.0f / 729.0f);
    EXPECT_FLOAT_EQ(kFades[2].keeps(0, 1, 4, 2, 1.0f), 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(kFades[1].keeps(1, 3, 2, 4, 0.5f), 729.0f / 4096.0f);
    EXPECT_FLOAT_EQ(kFades[3].keeps(0, 3, 2, 4, 0.5f), 64.0f / 729.0f);

    for (const FadeCase& fade : kFades)
    {
        for (const Size& size : {Size(4, 2), Size(2, 4)})
        {
            TiledGrid3DAction* action = fade.make(size);
            TiledGrid3D* grid = start(action);
            ASSERT_NE(grid, nullptr);
            // At t = 1 the fades from the far side have taken all but their first tile or row; going
            // back to t = 0.5 turns tiles on again and makes shrunk ones whole.
            for (const float time : {1.0f, 0.5f})
            {
                action->update(time);
                const Vec2 step = grid->getStep();
                // 4 columns give a step of 64 and 2 give 128, so a mix-up of width and height
                // shows on these grids where a square one would hide it.
                ASSERT_EQ(step, Vec2(kSide / size.width, kSide / size.height));
                for (int x = 0; x < static_cast<int>(size.width); ++x)
                {
                    for (int y = 0; y < static_cast<int>(size.height); ++y)
                    {
                        SCOPED_TRACE(std::string(fade.name) + " " + std::to_string(static_cast<int>(size.width)) +
                                     "x" + std::to_string(static_cast<int>(size.height)) + " t " +
                                     std::to_string(time) + " tile " + std::to_string(x) + "," + std::to_string(y));
                        const Vec2 at(static_cast<float>(x), static_cast<float>(y));
                        const float keeps = fade.keeps(at.x, at.y, size.width, size.height, time);
                        const Quad3 flat = grid->getOriginalTile(at);
                        const Quad3 tile = grid->getTile(at);
                        // Only an exact 0 means off. Tile (1, 0) of the 4 x 2 fade to the top
                        // right keeps (1 / 6)^6 at t = 1, almost nothing, yet is expected to be
                        // shrunk about its middle.
                        if (keeps == 0.0f)
                        {
                            EXPECT_TRUE(isOff(tile));
                            continue;
                        }
                        // Without the cut, tiles the fade has not reached would be expected to
                        // grow: tile (3, 1) of the same fade gives (4 / 3)^6, about 5.6, at t =
                        // 0.5.
                        const float kept = std::min(keeps, 1.0f);
                        const float inX = fade.keepsWidth ? 0.0f : step.x * (1.0f - kept) / 2.0f;
                        // Half of what is lost comes off each edge: with a step of 128 and 1/64
                        // kept, 128 * 63/64 / 2 = 63.
                        const float inY = step.y * (1.0f - kept) / 2.0f;
                        // Leaves room for the rounding of the sixth power and the edge sums in
                        // float.
                        const float slack = 1e-3f;
                        EXPECT_NEAR(tile.bl.x, flat.bl.x + inX, slack);
                        EXPECT_NEAR(tile.bl.y, flat.bl.y + inY, slack);
                        EXPECT_NEAR(tile.br.x, flat.br.x - inX, slack);
                        EXPECT_NEAR(tile.br.y, flat.br.y + inY, slack);
                        EXPECT_NEAR(tile.tl.x, flat.tl.x + inX, slack);
                        EXPECT_NEAR(tile.tl.y, flat.tl.y - inY, slack);
                        EXPECT_NEAR(tile.tr.x, flat.tr.x - inX, slack);
                        EXPECT_NEAR(tile.tr.y, flat.tr.y - inY, slack);
                        EXPECT_NEAR((tile.tr.y - tile.bl.y) / step.y, kept, slack);
                    }
                }
            }
        }
    }
}

TEST_F(TiledEffectsTest, WavingTilesStayFlatAndJumpingNeighboursMoveApart)
{
    WavesTiles3D* waves = WavesTiles3D::create(1.0f, Size(3, 3), 2, 12.0f);
    TiledGrid3D* grid = start(waves);
    waves->update(0.3f);
    // A wave lifts each tile as a whole: its four corners share one height, whereas neighbouring
    // tiles may differ.
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            const Quad3 tile = grid->getTile(Vec2(i, j));
            EXPECT_EQ(tile.bl.z, tile.tr.z);
            EXPECT_EQ(tile.bl.z, tile.br.z);
            EXPECT_EQ(tile.bl.z, tile.tl.z);
        }
    }

    JumpTiles3D* jump = JumpTiles3D::create(1.0f, Size(2, 2), 1, 10.0f);
    TiledGrid3D* jumpGrid = start(jump);
    // A quarter of the time with one jump gives sin(pi * 0.25 * 2) = 1, the full height of 10. The
    // neighbour is half a period on and stands at -10.
    jump->update(0.25f);
    EXPECT_NEAR(10.0f, jumpGrid->getTile(Vec2(0, 0)).bl.z, 1e-4);
    EXPECT_NEAR(-10.0f, jumpGrid->getTile(Vec2(0, 1)).bl.z, 1e-4);
}

// One step of each deterministic tiled effect against its formula, on 4 x 3 tiles over the
// 256 x 256 window: tile (i, j) spans x from 64 i to 64 (i + 1) and y from 256 j / 3 to
// 256 (j + 1) / 3, flat.
struct TileFormulaCase
{
    const char* name;
    std::function<TiledGrid3DAction*()> create;
    // The corner, at time t, of tile (i, j) from its undeformed place.
    std::function<Vec3(Vec3 corner, const Vec3& bottomLeft, int i, int j, float t)> expected;
};

TEST_F(TiledEffectsTest, EachStepMovesTheUndeformedTilesAsTheFormulaSays)
{
    // Three rows do not divide 256 evenly, which is why places are compared within 1e-3. The
    // lambdas below hold this by reference, so it has to outlive the cases.
    const Size tiles(4, 3);
    const float pi = static_cast<float>(M_PI);
    const std::vector<TileFormulaCase> cases = {
        {"waving tiles", [&] { return WavesTiles3D::create(1.0f, tiles, 2, 12.0f); },
         [pi](Vec3 c, const Vec3& bl, int, int, float t)
         {
             // The phase comes from the tile's bottom left and not from the corner itself, so all
             // four corners get the same z. Tile (0, 0) at t = 0.3 has sin(1.2 * pi) * 12, about
             // -7.05.
             c.z = std::sin(pi * t * 2 * 2 + (bl.x + bl.y) * 0.01f) * 12.0f;
             return c;
         }},
        {"jumping tiles", [&] { return JumpTiles3D::create(1.0f, tiles, 2, 12.0f); },
         [pi](Vec3 c, const Vec3&, int i, int j, float t)
         {
             // Tiles with an odd i + j get half a period more, hence the opposite sign: about
             // -7.05 and 7.05 at t = 0.3.
             c.z += (i + j) % 2 == 0 ? std::sin(pi * t * 2 * 2) * 12.0f : std::sin(pi * (t * 2 * 2 + 1)) * 12.0f;
             return c;
         }},
        {"split rows", [&] { return SplitRows::create(1.0f, 3); },
         [](Vec3 c, const Vec3&, int, int j, float t)
         {
             // Even rows go left and odd ones right, by 256 * 0.3 = 76.8 at the first step.
             c.x += (j % 2 == 0 ? -1.0f : 1.0f) * kSide * t;
             return c;
         }},
        {"split columns", [&] { return SplitCols::create(1.0f, 4); },
         [](Vec3 c, const Vec3&, int i, int, float t)
         {
             // Even columns go down and odd ones up.
             c.y += (i % 2 == 0 ? -1.0f : 1.0f) * kSide * t;
             return c;
         }},
    };
    for (const TileFormulaCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TiledGrid3DAction* action = c.create();
        TiledGrid3D* grid = start(action);
        ASSERT_NE(nullptr, grid);
        // Read from the action, because the splits are created from a single count and choose the
        // grid size themselves.
        const int columns = static_cast<int>(action->getGridSize().width);
        const int rows = static_cast<int>(action->getGridSize().height);
        // A second step after the first: each starts again from the undeformed tiles.
        for (const float t : {0.3f, 0.55f, 0.55f})
        {
            // The repeated 0.55 would show an effect that builds on the tiles as they stand: a
            // split row would then be 281.6 away rather than 140.8.
            action->update(t);
            for (int i = 0; i < columns; ++i)
            {
                for (int j = 0; j < rows; ++j)
                {
                    const Vec2 position(static_cast<float>(i), static_cast<float>(j));
                    const float left = kSide * i / columns;
                    const float right = kSide * (i + 1) / columns;
                    const float bottom = kSide * j / rows;
                    const float top = kSide * (j + 1) / rows;
                    // Bottom left, bottom right, top left, top right: the two arrays of corners
                    // below must keep this order, since they are compared by index.
                    const Vec3 flat[4] = {Vec3(left, bottom, 0), Vec3(right, bottom, 0), Vec3(left, top, 0),
                                          Vec3(right, top, 0)};
                    const Quad3 original = action->getOriginalTile(position);
                    const Quad3 tile = action->getTile(position);
                    // The action's view of a tile and the grid's own must agree.
                    EXPECT_TRUE(sameTile(grid->getTile(position), tile));
                    const Vec3 originalCorners[4] = {original.bl, original.br, original.tl, original.tr};
                    const Vec3 corners[4] = {tile.bl, tile.br, tile.tl, tile.tr};
                    for (int k = 0; k < 4; ++k)
                    {
                        SCOPED_TRACE("t " + std::to_string(t) + " tile " + std::to_string(i) + ", " +
                                     std::to_string(j) + " corner " + std::to_string(k));
                        EXPECT_NEAR(flat[k].x, originalCorners[k].x, 1e-3);
                        EXPECT_NEAR(flat[k].y, originalCorners[k].y, 1e-3);
                        EXPECT_EQ(0.0f, originalCorners[k].z);
                        // flat[0] is the bottom left corner, passed for each of the four so that
                        // the waves take one phase for the whole tile.
                        const Vec3 expected = c.expected(flat[k], flat[0], i, j, t);
                        EXPECT_NEAR(expected.x, corners[k].x, 1e-3);
                        EXPECT_NEAR(expected.y, corners[k].y, 1e-3);
                        EXPECT_NEAR(expected.z, corners[k].z, 1e-3);
                    }
                }
            }
        }
    }
}

TEST_F(TiledEffectsTest, SplitsSlideAlternateRowsAndColumnsByTheWindow)
{
    SplitRows* rows = SplitRows::create(1.0f, 3);
    TiledGrid3D* grid = start(rows);
    rows->update(1.0f);
    // Rows 0 and 2 go left and row 1 goes right; at time 1 each is a full window width away and so
    // out of sight.
    const float directions[] = {-1.0f, 1.0f, -1.0f};
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_FLOAT_EQ(grid->getOriginalTile(Vec2(0, j)).bl.x + directions[j] * kSide,
                        grid->getTile(Vec2(0, j)).bl.x);
    }

    SplitCols* cols = SplitCols::create(1.0f, 2);
    TiledGrid3D* colGrid = start(cols);
    cols->update(0.5f);
    // Half the time is half the window: column 0 starts at y 0 and has gone down 128, while column
    // 1 has gone up as far.
    EXPECT_FLOAT_EQ(-kSide / 2.0f, colGrid->getTile(Vec2(0, 0)).bl.y);
    EXPECT_FLOAT_EQ(kSide / 2.0f, colGrid->getTile(Vec2(1, 0)).bl.y);

    // A split into no rows, or into far too many columns, yields no action at all.
    EXPECT_EQ(nullptr, SplitRows::create(1.0f, 0));
    EXPECT_EQ(nullptr, SplitCols::create(1.0f, 20000));
}

} // namespace
} // namespace tesmo::test
