#include "core/Utils.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{

TEST(NextPOT, RoundsUpToPowersOfTwo)
{
    const std::pair<int, int> cases[] = {{1, 1},
                                         {2, 2},
                                         {3, 4},
                                         {4, 4},
                                         {5, 8},
                                         {1000, 1024},
                                         {1024, 1024},
                                         {1025, 2048},
                                         {0, 0},
                                         {(1 << 29) + 1, 1 << 30},
                                         {1 << 30, 1 << 30}};
    for (const auto& [x, expected] : cases)
    {
        EXPECT_EQ(tesmo::ccNextPOT(x), expected) << "x = " << x;
    }
}

TEST(NextPOT, GivesZeroWhenNoPowerOfTwoFits)
{
    for (const int x : {(1 << 30) + 1, 0x7FFFFFFF, -1, -1024})
    {
        EXPECT_EQ(tesmo::ccNextPOT(x), 0) << "x = " << x;
    }
}

} // namespace
