/*
 * Checks that posted tasks wait for a drain and then run in the order they were posted. The queue
 * is a single shared instance, so each test drains it first.
 */
#include "platform/linux/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

using tesmo::MainThreadQueue;

TEST(MainThreadQueue, RunsTasksFromOtherThreadsInOrderOnlyWhenDrained)
{
    MainThreadQueue& queue = MainThreadQueue::getInstance();
    queue.drain();
    std::vector<int> ran;
    std::thread worker(
        [&queue, &ran]
        {
            for (int i = 0; i < 100; ++i)
                queue.post([&ran, i] { ran.push_back(i); });
        });
    worker.join();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(queue.drain(), 100u);
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ran[static_cast<size_t>(i)], i);
}

TEST(MainThreadQueue, ATaskPostedWhileDrainingWaitsForTheNextDrain)
{
    MainThreadQueue& queue = MainThreadQueue::getInstance();
    queue.drain();
    int later = 0;
    queue.post([&] { queue.post([&] { ++later; }); });
    // Only the outer task is counted. The inner one stays pending, so a task that posts itself
    // again cannot keep a drain from ending.
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(queue.pendingCount(), 1u);
    queue.drain();
    EXPECT_EQ(later, 1);
}

} // namespace
