// The bound on calls into scripts nested in each other and on walks of the tree: a count of
// handler levels, the stack left on the thread, and the chain a refusal ends.

#include "core/CallNesting.h"

#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdint>
#include <cstdlib>

namespace tesmo::test
{
namespace
{

constexpr std::size_t kMargin = CallNesting::kStackMargin;

TEST(CallNesting, TheMarginIsTakenFromTheStackLeftBelowTheReadingFrame)
{
    const std::uintptr_t low = 0x40000000;
    const std::size_t mebibyte = 1024 * 1024;
    const struct
    {
        const char* what;
        std::size_t size;
        // The frame's address less low; negative below the stack.
        std::intptr_t frame;
        std::size_t margin;
    } cases[] = {
        {"one byte below the stack", mebibyte, -1, 0},
        {"at the stack's top, outside it", mebibyte, static_cast<std::intptr_t>(mebibyte), 0},
        {"far above the stack", mebibyte, static_cast<std::intptr_t>(8 * mebibyte), 0},
        {"just inside the top", mebibyte, static_cast<std::intptr_t>(mebibyte) - 1, 262144},
        {"twice the margin left, one byte short", mebibyte, 524287, 262143},
        {"twice the margin left", mebibyte, 524288, 262144},
        {"twice the margin left and a byte", mebibyte, 524289, 262144},
        // A sanitizer's thread data at the top of a 1 MiB stack leaves 258 KB below the first frame.
        {"a stack mostly taken above the frame", mebibyte, 258320, 129160},
        {"a stack of twice the margin, read at its top", 524288, 524287, 262143},
        {"a stack of twice the margin and a byte, read at its top", 524289, 524288, 262144},
        {"three bytes left", mebibyte, 3, 1},
        {"nothing left", mebibyte, 0, 0},
    };
    for (const auto& c : cases)
    {
        const auto bounds = CallNesting::stackBoundsAt(
            low, c.size, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(low) + c.frame));
        EXPECT_EQ(low, bounds.low) << c.what;
        EXPECT_EQ(c.margin, bounds.margin) << c.what;
    }
}

// The stack's low end as the thread's attributes report it, and the frame the test began on.
struct ThreadStack
{
    std::uintptr_t low = 0;
    std::uintptr_t firstFrame = 0;
};
ThreadStack g_stack;

using Descent = std::size_t (*)(volatile char* above, int guard);
std::size_t descend(volatile char* above, int guard);
// Called through a volatile pointer, so no compiler sees the recursion: it can neither inline it
// nor turn it into a loop that spends no stack.
Descent volatile g_descend = &descend;

// How far above the stack's low end the frame was when the stack first counted as low.
__attribute__((noinline)) std::size_t descend(volatile char* above, int guard)
{
    volatile char ballast[1024];
    ballast[0] = static_cast<char>(guard);
    ballast[1] = above[0];
    if (CallNesting::stackLow())
        return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) - g_stack.low;
    const std::size_t found = g_descend(ballast, guard + 1);
    // Read once the call returns, with the address handed down: the frame lives until then.
    if (ballast[0] != static_cast<char>(guard))
        std::abort();
    return found;
}

__attribute__((noinline)) void readThreadStack()
{
    pthread_attr_t attributes;
    ASSERT_EQ(0, pthread_getattr_np(pthread_self(), &attributes));
    void* low = nullptr;
    std::size_t size = 0;
    ASSERT_EQ(0, pthread_attr_getstack(&attributes, &low, &size));
    pthread_attr_destroy(&attributes);
    g_stack.low = reinterpret_cast<std::uintptr_t>(low);
}

TEST(CallNesting, TheStackCountsAsLowWithinTheMarginOfItsEnd)
{
    // Under, at and over twice the margin, and well over it; a sanitizer may keep much of each
    // stack for itself above the first frame, which the margin then leaves out.
    for (const std::size_t stackBytes :
         {std::size_t{384 * 1024}, 2 * kMargin, std::size_t{1024 * 1024}, std::size_t{4 * 1024 * 1024}})
    {
        std::size_t distance = 0;
        bool lowAtFirst = true;
        runOnStackOfSize(stackBytes,
                         [&]
                         {
                             readThreadStack();
                             g_stack.firstFrame =
                                 reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
                             lowAtFirst = CallNesting::stackLow();
                             volatile char top[1] = {1};
                             distance = g_descend(top, 1);
                         });
        EXPECT_FALSE(lowAtFirst) << stackBytes;
        const std::size_t left = g_stack.firstFrame - g_stack.low;
        const std::size_t margin = left >= 2 * kMargin ? kMargin : left / 2;
        // Found within one frame of the recursion (a kilobyte and its bookkeeping) below the margin,
        // measured from the caller's frame, a little above the check's own when it is not inlined.
        EXPECT_LT(distance, margin + 2 * 1024) << stackBytes;
        EXPECT_GT(distance + 8 * 1024, margin) << stackBytes;
    }
}

// Leaves every handler level entered on this thread.
void leaveAll()
{
    while (CallNesting::depth() > 0)
        CallNesting::leaveHandler(false);
}

TEST(CallNesting, TheCountRefusesExactlyPastTheBound)
{
    for (int level = 0; level < CallNesting::kMaxHandlers - 1; ++level)
        ASSERT_EQ(CallNesting::Entry::Entered, CallNesting::enterHandler()) << level;
    // At the bound less one a handler still enters, and at the bound it is refused.
    EXPECT_EQ(CallNesting::Entry::Entered, CallNesting::enterHandler());
    EXPECT_EQ(CallNesting::kMaxHandlers, CallNesting::depth());
    EXPECT_EQ(CallNesting::Entry::Refused, CallNesting::enterHandler());
    EXPECT_EQ(CallNesting::kMaxHandlers, CallNesting::depth());
    // A script catching the refusal ends its chain: one level lower a handler enters again.
    CallNesting::leaveHandler(false);
    EXPECT_EQ(CallNesting::Entry::Entered, CallNesting::enterHandler());
    leaveAll();

    // A conversion counts in the same depth, with the same bound.
    for (int level = 0; level < CallNesting::kMaxHandlers - 1; ++level)
        ASSERT_EQ(CallNesting::Entry::Entered, CallNesting::enterHandler()) << level;
    EXPECT_TRUE(CallNesting::enterConversion());
    EXPECT_FALSE(CallNesting::enterConversion());
    CallNesting::leaveConversion();
    EXPECT_TRUE(CallNesting::enterConversion());
    CallNesting::leaveConversion();
    leaveAll();
}

// The way of one refusal past the bound, each level's call made by a binding: it is reported once,
// every enclosing call fails once its native work returns to its script, and nothing else does.
TEST(CallNesting, ARefusalEndsTheChainItIsNestedInOnce)
{
    using Entry = CallNesting::Entry;
    using Report = CallNesting::Report;
    const CallNesting::BindingCall outer;
    ASSERT_EQ(Entry::Entered, CallNesting::enterHandler());
    {
        const CallNesting::BindingCall inner;
        ASSERT_EQ(Entry::Entered, CallNesting::enterHandler());
        for (int level = 2; level < CallNesting::kMaxHandlers; ++level)
            ASSERT_EQ(Entry::Entered, CallNesting::enterHandler());
        ASSERT_EQ(Entry::Refused, CallNesting::enterHandler());
        for (int level = 2; level < CallNesting::kMaxHandlers; ++level)
            CallNesting::leaveHandler(false);
        EXPECT_EQ(Report::First, CallNesting::chainErrorArrives());
        CallNesting::refusedCallReturned();
        // The native call under way goes on quietly: no handler and no conversion runs.
        EXPECT_EQ(Entry::RefusedQuietly, CallNesting::enterHandler());
        EXPECT_FALSE(CallNesting::enterConversion());
        EXPECT_EQ(2, CallNesting::depth());
        {
            // A call the collector makes meanwhile returns as usual.
            const CallNesting::BindingCall collector;
            EXPECT_FALSE(collector.failsOnReturn());
        }
        EXPECT_TRUE(inner.failsOnReturn());
        // Raised once: the handler of level 2 sees it pass on, unreported.
        EXPECT_FALSE(inner.failsOnReturn());
        EXPECT_EQ(Report::Quiet, CallNesting::chainErrorArrives());
        EXPECT_EQ(Report::NotTheChain, CallNesting::chainErrorArrives());
    }
    // Level 2's call returns failed once the error has unwound the binding that made it.
    CallNesting::leaveHandler(true);
    EXPECT_EQ(Entry::RefusedQuietly, CallNesting::enterHandler());
    EXPECT_TRUE(outer.failsOnReturn());
    EXPECT_EQ(Report::Quiet, CallNesting::chainErrorArrives());
    CallNesting::leaveHandler(true);
    EXPECT_EQ(0, CallNesting::depth());
    // The chain has ended: the next call runs, and a later refusal is reported again.
    EXPECT_EQ(Entry::Entered, CallNesting::enterHandler());
    CallNesting::leaveHandler(false);
    EXPECT_EQ(Report::NotTheChain, CallNesting::chainErrorArrives());
}

TEST(CallNesting, AnOrdinaryErrorLeavesTheEnclosingCallsAlone)
{
    const CallNesting::BindingCall outer;
    ASSERT_EQ(CallNesting::Entry::Entered, CallNesting::enterHandler());
    {
        const CallNesting::BindingCall inner;
        ASSERT_EQ(CallNesting::Entry::Entered, CallNesting::enterHandler());
        CallNesting::leaveHandler(true);
        EXPECT_FALSE(inner.failsOnReturn());
        EXPECT_EQ(CallNesting::Entry::Entered, CallNesting::enterHandler());
        CallNesting::leaveHandler(false);
    }
    CallNesting::leaveHandler(false);
    EXPECT_FALSE(outer.failsOnReturn());
}

} // namespace
} // namespace tesmo::test
