/*
 * Checks how the render queue splits commands by order into negative, zero and positive lists, and
 * how those read as one sequence by index. Commands live in arrays declared before the queue,
 * since the queue stores pointers to them. A last test covers a custom command executed with and
 * without a callable.
 */
#include "renderer/RenderQueue.h"

#include "renderer/CustomCommand.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

namespace tesmo::test
{
namespace
{

TEST(RenderQueue, KeepsZeroInArrivalOrderAndSortsTheSignedListsAroundIt)
{
    // Holds three zeros, a repeated -1 and a repeated 3, so the sort has ties to keep stable in
    // the negative, zero and positive parts.
    const std::array<float, 9> orders{3.0f, 0.0f, -1.0f, 0.0f, -5.0f, 1.0f, 0.0f, -1.0f, 3.0f};
    std::array<CustomCommand, orders.size()> commands;
    RenderQueue queue;
    for (size_t i = 0; i < orders.size(); ++i)
    {
        commands[i].init(orders[i]);
        queue.push_back(&commands[i]);
    }
    EXPECT_EQ(queue.size(), static_cast<ssize_t>(orders.size()));

    queue.sort();
    // Equal orders keep their arrival order too.
    const std::vector<size_t> expected{4, 2, 7, 1, 3, 6, 5, 0, 8};
    for (size_t position = 0; position < expected.size(); ++position)
        EXPECT_EQ(queue[static_cast<ssize_t>(position)], &commands[expected[position]]) << position;
    // Index 9 is one past the nine commands. An index out of range on either side yields null
    // rather than reading beyond a list.
    EXPECT_EQ(queue[static_cast<ssize_t>(orders.size())], nullptr);
    EXPECT_EQ(queue[-1], nullptr);

    queue.clear();
    EXPECT_EQ(queue.size(), 0);
    EXPECT_EQ(queue[0], nullptr);
}

TEST(RenderQueue, NegativeZeroAndOrdersThatAreNotNumbersGoWithTheZeros)
{
    // A NaN compares false with both < 0 and > 0, and -0.0f equals 0, so none of them belongs to a
    // signed list. Kept there, a NaN would also break the strict ordering a sort relies on.
    const std::array<float, 6> orders{-0.0f, 1.0f,  std::numeric_limits<float>::quiet_NaN(),
                                      0.0f,  -1.0f, -std::numeric_limits<float>::quiet_NaN()};
    std::array<CustomCommand, orders.size()> commands;
    RenderQueue queue;
    for (size_t i = 0; i < orders.size(); ++i)
    {
        commands[i].init(orders[i]);
        queue.push_back(&commands[i]);
    }
    // No sort is called: the split happens on push_back, and the zero list holds indices 0, 2, 3
    // and 5 as they arrived.
    const std::vector<RenderCommand*> zeros{&commands[0], &commands[2], &commands[3], &commands[5]};
    EXPECT_EQ(queue.getList(RenderQueue::List::ZERO_Z), zeros);
    EXPECT_EQ(queue.getList(RenderQueue::List::NEGATIVE_Z), std::vector<RenderCommand*>{&commands[4]});
    EXPECT_EQ(queue.getList(RenderQueue::List::POSITIVE_Z), std::vector<RenderCommand*>{&commands[1]});
}

TEST(CustomCommand, WithoutACallableExecutesNothing)
{
    CustomCommand command;
    EXPECT_EQ(command.getType(), RenderCommand::Type::CUSTOM_COMMAND);
    // func has not been set yet, so execute must return without calling it; the same command then
    // runs the callable once it has one.
    command.execute();
    int calls = 0;
    command.func = [&calls] { ++calls; };
    command.execute();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace tesmo::test
