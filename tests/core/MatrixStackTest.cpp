#include "core/MatrixStack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// A matrix told apart by its x translation.
Mat4 numbered(float number)
{
    Mat4 matrix;
    matrix.m[12] = number;
    return matrix;
}

// The stack's levels, bottom first, by number, read by popping a copy.
std::vector<float> levelsOf(MatrixStack stack)
{
    std::vector<float> levels(stack.depth());
    for (size_t level = levels.size(); level-- > 0;)
    {
        levels[level] = stack.top().m[12];
        stack.pop();
    }
    return levels;
}

// Every level that reads a matrix going away keeps its value, at whatever depth, also once the
// stack's own storage grows past those levels.
TEST(MatrixStackTest, LevelsReadingAMatrixThatGoesKeepItsValue)
{
    MatrixStack stack;
    Mat4 leaving = numbered(7);
    const Mat4 staying = numbered(3);
    stack.push(leaving);
    stack.push(staying);
    stack.push(leaving);
    stack.forget(leaving);
    leaving = numbered(99);
    stack.pushTop();
    stack.writableTop() = numbered(5);
    EXPECT_EQ(levelsOf(stack), (std::vector<float>{0, 7, 3, 7, 5}));
}

// Each level is loaded with its number, or pushed from a matrix held outside, or left reading the
// one below: whatever a level reads, taking levels out in any order leaves every other one's
// matrix, and the marks still name theirs.
TEST(MatrixStackTest, MarkedLevelsTakenOutInAnyOrderLeaveTheOthersAsTheyWere)
{
    const Mat4 held = numbered(50);
    const struct
    {
        const char* name;
        std::vector<int> drops;
    } orders[] = {{"in push order", {0, 1, 2}},
                  {"newest first", {2, 1, 0}},
                  {"middle first", {1, 0, 2}},
                  {"middle, newest", {1, 2, 0}}};
    for (const auto& order : orders)
    {
        SCOPED_TRACE(order.name);
        MatrixStack stack;
        stack.writableTop() = numbered(1);
        std::vector<uint64_t> marks;
        marks.push_back(stack.pushMarked());
        stack.writableTop() = numbered(2);
        stack.pushTop();
        marks.push_back(stack.pushMarked());
        stack.push(held);
        stack.pushTop();
        marks.push_back(stack.pushMarked());
        stack.writableTop() = numbered(3);
        stack.pushTop();
        std::vector<float> expected = {1, 2, 2, 2, 50, 50, 3, 3};
        ASSERT_EQ(levelsOf(stack), expected);
        // Where each mark's level lies, in the expected list.
        std::vector<size_t> at = {1, 3, 6};
        for (int drop : order.drops)
        {
            EXPECT_TRUE(stack.dropMarked(marks[static_cast<size_t>(drop)]));
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at[static_cast<size_t>(drop)]));
            for (size_t& level : at)
                level -= level > at[static_cast<size_t>(drop)] ? 1 : 0;
            EXPECT_EQ(levelsOf(stack), expected);
            EXPECT_FALSE(stack.dropMarked(marks[static_cast<size_t>(drop)]));
        }
        // A level loaded after the moves writes its own matrix only.
        stack.writableTop() = numbered(9);
        expected.back() = 9;
        EXPECT_EQ(levelsOf(stack), expected);
    }
}

TEST(MatrixStackTest, APoppedOrResetLevelTakesItsMarkWithIt)
{
    MatrixStack stack;
    const uint64_t popped = stack.pushMarked();
    EXPECT_EQ(stack.topMark(), popped);
    stack.pop();
    EXPECT_EQ(stack.topMark(), 0u);
    stack.pushTop();
    EXPECT_FALSE(stack.dropMarked(popped));
    EXPECT_EQ(stack.depth(), 2u);
    const uint64_t reset = stack.pushMarked();
    stack.reset();
    EXPECT_FALSE(stack.dropMarked(reset));
    EXPECT_EQ(stack.depth(), 1u);
}

// Between frames only the bottom level and the marked ones stay, each with its matrix.
TEST(MatrixStackTest, DroppingTheUnmarkedKeepsTheBottomAndTheMarkedLevels)
{
    MatrixStack stack;
    stack.writableTop() = numbered(1);
    stack.pushTop();
    stack.writableTop() = numbered(2);
    const uint64_t first = stack.pushMarked();
    stack.writableTop() = numbered(3);
    stack.pushTop();
    stack.pushTop();
    stack.writableTop() = numbered(4);
    const uint64_t second = stack.pushMarked();
    stack.pushTop();
    EXPECT_EQ(stack.dropUnmarked(), 4u);
    EXPECT_EQ(levelsOf(stack), (std::vector<float>{1, 3, 4}));
    EXPECT_EQ(stack.topMark(), second);
    EXPECT_TRUE(stack.dropMarked(first));
    EXPECT_EQ(levelsOf(stack), (std::vector<float>{1, 4}));
    EXPECT_EQ(stack.dropUnmarked(), 0u);
}

} // namespace
} // namespace tesmo::test
