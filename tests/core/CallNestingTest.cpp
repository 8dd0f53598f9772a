// The bound on calls into scripts nested in each other and on walks of the tree: a count of
// handler levels, the stack left on the thread, and the unwinding after a refusal.

#include "core/CallNesting.h"

#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdint>

namespace tesmo::test
{
namespace
{

// How far above the stack's low end the frame was when the stack first counted as low.
std::uintptr_t g_lowest = 0;

__attribute__((noinline)) std::size_t distanceWhereLow(int guard)
{
    volatile char ballast[1024];
    ballast[0] = static_cast<char>(guard);
    if (CallNesting::stackLow())
        return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) - g_lowest;
    return distanceWhereLow(guard + ballast[0]) + 0;
}

TEST(CallNesting, TheStackCountsAsLowWithinTheMarginOfItsEnd)
{
    for (const std::size_t stackBytes : {std::size_t{1024 * 1024}, std::size_t{4 * 1024 * 1024}})
    {
        std::size_t distance = 0;
        runOnSmallStack(stackBytes,
                        [&]
                        {
                            pthread_attr_t attributes;
                            ASSERT_EQ(0, pthread_getattr_np(pthread_self(), &attributes));
                            void* low = nullptr;
                            std::size_t size = 0;
                            ASSERT_EQ(0, pthread_attr_getstack(&attributes, &low, &size));
                            pthread_attr_destroy(&attributes);
                            g_lowest = reinterpret_cast<std::uintptr_t>(low);
                            EXPECT_FALSE(CallNesting::stackLow());
                            distance = distanceWhereLow(1);
                        });
        // Found within one frame of the recursion (a kilobyte and its bookkeeping) below the margin,
        // measured from the caller's frame, a little above the check's own when it is not inlined.
        EXPECT_LT(distance, CallNesting::kStackMargin + 2 * 1024) << stackBytes;
        EXPECT_GT(distance, CallNesting::kStackMargin - 8 * 1024) << stackBytes;
    }
}

TEST(CallNesting, ARefusedLevelRefusesEveryCallUntilTheOutermostReturns)
{
    for (int level = 0; level < CallNesting::kMaxHandlers; ++level)
        ASSERT_EQ(CallNesting::Entry::Entered, CallNesting::enterHandler()) << level;
    EXPECT_EQ(CallNesting::Entry::Refused, CallNesting::enterHandler());
    // Back at a lower level, a new call is still refused, and not reported again.
    for (int level = 0; level < 10; ++level)
        CallNesting::leave();
    EXPECT_EQ(CallNesting::Entry::RefusedAgain, CallNesting::enterHandler());
    // A conversion's own error is raised by its binding: only the count and the stack refuse it.
    EXPECT_TRUE(CallNesting::enterConversion());
    CallNesting::leave();
    for (int level = 10; level < CallNesting::kMaxHandlers; ++level)
        CallNesting::leave();
    EXPECT_EQ(0, CallNesting::depth());
    EXPECT_EQ(CallNesting::Entry::Entered, CallNesting::enterHandler());
    CallNesting::leave();
}

} // namespace
} // namespace tesmo::test
