/*
 * Checks makeDistanceMap, which turns a bitmap of coverage bytes into a map of distances to the
 * glyph's edge, and edgedf, its estimate of where the edge lies in a pixel. In the map 128 stands
 * for the edge, and values rise by about 16 a pixel inwards and fall outwards, clamped to 0 and
 * 255. The map is 6 wider and 6 higher than the bitmap, with the glyph 3 columns in and on the top
 * row, so the spare rows are all below. The last test compares a whole map with distances found by
 * trying every pixel.
 */
#include "sprites-text-menus/DistanceMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

struct FreeDeleter
{
    // The map is given back with std::free, not delete[], so a plain unique_ptr would not do.
    void operator()(unsigned char* map) const { std::free(map); }
};
using Map = std::unique_ptr<unsigned char, FreeDeleter>;

Map mapOf(const std::vector<unsigned char>& bitmap, long width, long height)
{
    return Map(makeDistanceMap(bitmap.data(), width, height));
}

TEST(DistanceMapTest, AOnePixelBitmapGivesASevenBySevenMap)
{
    const Map map = mapOf({255}, 1, 1);
    ASSERT_NE(map, nullptr);
    // The covered pixel lands 3 columns in, on the top row.
    EXPECT_GT(map.get()[3], 128);
    // Index 6 * 7 + 6 = 48 is the bottom right corner of the 7 x 7 map.
    EXPECT_LT(map.get()[6 * 7 + 6], 128);
}

TEST(DistanceMapTest, AnEmptyBitmapMapsToZeroEverywhere)
{
    const Map map = mapOf(std::vector<unsigned char>(5 * 4, 0), 5, 4);
    ASSERT_NE(map, nullptr);
    // With no covered pixel there is no edge nearby, so all 11 x 10 values clamp to 0.
    for (int i = 0; i < 11 * 10; ++i)
        ASSERT_EQ(map.get()[i], 0) << "at " << i;
}

TEST(DistanceMapTest, ACoveredSquareRisesInwardsAndFallsInTheMargin)
{
    constexpr long kSide = 20;
    constexpr int kWidth = kSide + 6;
    const Map map = mapOf(std::vector<unsigned char>(kSide * kSide, 255), kSide, kSide);
    ASSERT_NE(map, nullptr);
    const auto at = [&](int x, int y) { return static_cast<int>(map.get()[y * kWidth + x]); };

    // Along the middle row: the glyph spans columns 3 to 22.
    const int row = 10;
    EXPECT_LT(at(2, row), 128);
    EXPECT_LT(at(0, row), at(2, row));
    EXPECT_GT(at(3, row), 128);
    for (int x = 4; x <= 6; ++x)
    {
        const int rise = at(x, row) - at(x - 1, row);
        EXPECT_NEAR(rise, 16, 2) << "column " << x;
    }
    // The nearest edge is 9.5 pixels away, and 128 + 16 * 9.5 = 280 is clamped to 255.
    EXPECT_EQ(at(13, row), 255);
    // The margin is below the glyph.
    EXPECT_LT(at(13, kSide + 1), 128);
    EXPECT_GT(at(13, kSide - 1), 128);
}

TEST(DistanceMapTest, SourcePixelsLandThreeColumnsInWithTheMarginBelow)
{
    // One covered pixel at (2, 1) of a 4 x 3 bitmap peaks at (5, 1) of the map.
    std::vector<unsigned char> bitmap(4 * 3, 0);
    bitmap[1 * 4 + 2] = 255;
    const Map map = mapOf(bitmap, 4, 3);
    ASSERT_NE(map, nullptr);
    constexpr int kWidth = 10;
    int peak = 0;
    for (int i = 1; i < kWidth * 9; ++i)
        if (map.get()[i] > map.get()[peak])
            peak = i;
    EXPECT_EQ(peak % kWidth, 5);
    EXPECT_EQ(peak / kWidth, 1);
}

TEST(DistanceMapTest, EdgeEstimateFollowsCoverage)
{
    // With a gradient along one axis the result is 0.5 minus the coverage: 0.25 here, and 0 for a
    // half covered pixel.
    EXPECT_DOUBLE_EQ(edgedf(0.0, 1.0, 0.25), 0.25);
    EXPECT_DOUBLE_EQ(edgedf(1.0, 1.0, 0.5), 0.0);
    EXPECT_GT(edgedf(1.0, 0.5, 0.1), 0.0);
    EXPECT_LT(edgedf(1.0, 0.5, 0.9), 0.0);
}

TEST(DistanceMapTest, ANonPositiveSizeGivesNoMap)
{
    const unsigned char pixel = 255;
    EXPECT_EQ(makeDistanceMap(&pixel, 0, 1), nullptr);
    EXPECT_EQ(makeDistanceMap(&pixel, 1, -1), nullptr);
}

TEST(DistanceMapTest, ASpiralMatchesTheNearestEdgeFoundByBruteForce)
{
    // Walls on every side of the corridors, so the nearest edge can lie in any direction.
    const std::vector<std::string> rows = {
        "###########", "#.........#", "#.#######.#", "#.#.....#.#", "#.#.###.#.#", "#.#.#.#.#.#",
        "#.#.#...#.#", "#.#.#####.#", "#.#.......#", "#.#########", "#..........",
    };
    const int width = static_cast<int>(rows[0].size());
    const int height = static_cast<int>(rows.size());
    std::vector<unsigned char> bitmap;
    for (const std::string& row : rows)
        for (const char pixel : row)
            bitmap.push_back(pixel == '#' ? 255 : 0);
    const Map map = mapOf(bitmap, width, height);
    ASSERT_NE(map, nullptr);

    const int mapWidth = width + 6;
    const int mapHeight = height + 6;
    // Takes map coordinates: only x is shifted by 3, and the margin counts as not covered.
    const auto covered = [&](int x, int y)
    { return x >= 3 && x < width + 3 && y < height && rows[y][x - 3] == '#'; };
    // Where the edge of a fully covered pixel lies, seen along the offset to it.
    const auto toEdge = [](int dx, int dy)
    {
        const double centres = std::hypot(dx, dy);
        if (dx == 0 || dy == 0)
            return centres - 0.5;
        // Takes off half the pixel's extent along the slanting line. For the offset (1, 1) that is
        // 1.414 - 0.5 * 2 / 1.414 = 0.707, the distance to the shared corner.
        return centres - 0.5 * (std::abs(dx) + std::abs(dy)) / centres;
    };
    for (int y = 0; y < mapHeight; ++y)
    {
        for (int x = 0; x < mapWidth; ++x)
        {
            double nearest = 1e9;
            for (int oy = 0; oy < mapHeight; ++oy)
                for (int ox = 0; ox < mapWidth; ++ox)
                    if (covered(ox, oy) != covered(x, y))
                        nearest = std::min(nearest, toEdge(ox - x, oy - y));
            const double signedDistance = covered(x, y) ? nearest : -nearest;
            // A covered pixel beside an empty one has its edge 0.5 away and gives 128 + 8 = 136;
            // the empty one gives 120.
            const int expected = static_cast<int>(std::clamp(128.0 + 16.0 * signedDistance, 0.0, 255.0));
            EXPECT_NEAR(map.get()[y * mapWidth + x], expected, 1) << "at " << x << ", " << y;
        }
    }
}

} // namespace
} // namespace tesmo::test
