/*
 * Checks two helpers: rounding an int up to a power of two, and finding the nodes of a scene graph
 * by a name pattern. The rounding runs over inputs with known results, and the search runs on a
 * small tree built for it.
 */
#include "core/Utils.h"

#include "SceneGraphProbes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <utility>

namespace
{

TEST(NextPOT, RoundsUpToPowersOfTwo)
{
    // Exact powers stay as they are, while 1025 has passed 1024 and goes to 2048. Zero gives 0,
    // not 1.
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
    // (1 << 30) + 1 would need 1 << 31, which a 32-bit int cannot hold.
    for (const int x : {(1 << 30) + 1, 0x7FFFFFFF, -1, -1024})
    {
        EXPECT_EQ(tesmo::ccNextPOT(x), 0) << "x = " << x;
    }
}

} // namespace

namespace tesmo::test
{
namespace
{

using FindChildrenTest = SceneGraphTest;

TEST_F(FindChildrenTest, CollectsEveryMatchInTheOrderReported)
{
    Scene* scene = Scene::create();
    Node* panel = Node::create();
    scene->addChild(panel, 0, "panel");
    std::vector<Node*> items;
    for (int i = 0; i < 3; ++i)
    {
        items.push_back(Node::create());
        panel->addChild(items.back(), 0, "item");
    }
    Node* deep = Node::create();
    items[1]->addChild(deep, 0, "item_2");

    EXPECT_EQ(items, utils::findChildren(*panel, "item"));
    EXPECT_TRUE(utils::findChildren(*panel, "missing").empty());
    // An unclosed bracket is not a valid regular expression; the result is empty.
    EXPECT_TRUE(utils::findChildren(*panel, "[").empty());

    const std::vector<Node*> everywhere{items[0], items[1], items[2], deep};
    // The search starts at a leaf yet finds nodes above it, so // covers the whole scene. The
    // three siblings come before deep, which hangs under the second.
    EXPECT_EQ(everywhere, utils::findChildren(*deep, "//item.*"));
}

} // namespace
} // namespace tesmo::test
