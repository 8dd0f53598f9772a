// Which calls on an object a mark refuses or defers: those nested in it through a handler level.

#include "core/ReentryGuard.h"

#include "core/CallNesting.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

constexpr const char* kGroup = "reload";

// Enters handler levels on construction and leaves them on destruction.
class HandlerLevels
{
public:
    // A count of zero enters nothing, which lets a table case ask for no extra level.
    explicit HandlerLevels(int count) : _count(count)
    {
        for (int level = 0; level < count; ++level)
            EXPECT_EQ(CallNesting::Entry::Entered, CallNesting::enterHandler());
    }
    ~HandlerLevels()
    {
        for (int level = 0; level < _count; ++level)
            CallNesting::leaveHandler(false);
    }
    // A copy would leave the same levels a second time when destroyed.
    HandlerLevels(const HandlerLevels&) = delete;
    HandlerLevels& operator=(const HandlerLevels&) = delete;

private:
    int _count;
};

TEST(ReentryGuard, ACallIsNestedOnlyThroughAHandlerLevelAboveTheFirstCalls)
{
    // The guard recognises an object by its address, so a local int is enough.
    const int object = 0;
    const struct
    {
        int outerDepth;
        int innerDepth;
        // What counts is the difference between the depths, not the depth itself: {2, 2} enters
        // although two levels are open, while {2, 3} is refused because one was opened after the
        // first call.
        bool entered;
    } cases[] = {
        {0, 0, true}, {0, 1, false}, {2, 2, true}, {2, 3, false}, {2, 4, false},
    };
    for (const auto& c : cases)
    {
        const HandlerLevels outerLevels(c.outerDepth);
        const ReentryGuard outer(&object, kGroup, "View::reload");
        ASSERT_TRUE(outer.entered());
        // Declaration order matters: these levels must open between the two guards. Destruction
        // runs in reverse, so each case ends with both marks gone and all its levels left.
        const HandlerLevels innerLevels(c.innerDepth - c.outerDepth);
        const ReentryGuard inner(&object, kGroup, "View::reload");
        EXPECT_EQ(c.entered, inner.entered()) << c.outerDepth << " " << c.innerDepth;
        EXPECT_FALSE(inner.deferred());
    }
    // Levels left open would leak into later tests, since the depth is not tied to one guard.
    EXPECT_EQ(0, CallNesting::depth());
}

TEST(ReentryGuard, ACallThatNeverNestsInItselfIsRefusedAtAnyDepth)
{
    const int object = 0;
    const ReentryGuard outer(&object, kGroup, "Manager::update", ReentryGuard::Nested::Refused,
                             ReentryGuard::Through::Anything);
    // No handler level lies between the two guards. With the default setting this call would
    // enter, as in the {0, 0} case above; Through::Anything refuses it all the same.
    const ReentryGuard inner(&object, kGroup, "Manager::update", ReentryGuard::Nested::Refused,
                             ReentryGuard::Through::Anything);
    EXPECT_FALSE(inner.entered());
}

TEST(ReentryGuard, ADeferredCallRunsOnceMoreExactlyOnce)
{
    const int object = 0;
    // Not const like the other guards, because asking runsOnceMore uses up the pending request.
    ReentryGuard outer(&object, kGroup, "View::reload", ReentryGuard::Nested::RunsOnceMore);
    EXPECT_FALSE(outer.runsOnceMore());
    {
        const HandlerLevels handler(1);
        const ReentryGuard first(&object, kGroup, "View::reload", ReentryGuard::Nested::RunsOnceMore);
        EXPECT_FALSE(first.entered());
        EXPECT_TRUE(first.deferred());
        // A second request merges with the first: two deferred calls lead to one extra run.
        const ReentryGuard second(&object, kGroup, "View::reload", ReentryGuard::Nested::RunsOnceMore);
        EXPECT_TRUE(second.deferred());
        // Another call of the group is refused, not deferred.
        const ReentryGuard other(&object, kGroup, "View::insert", ReentryGuard::Nested::RunsOnceMore);
        EXPECT_FALSE(other.entered());
        EXPECT_FALSE(other.deferred());
    }
    // The first question takes the request and answers true, the next one finds nothing left. A
    // caller can therefore use it as a loop condition.
    EXPECT_TRUE(outer.runsOnceMore());
    EXPECT_FALSE(outer.runsOnceMore());
    {
        // Asked for again while running once more: refused, and it runs no further time.
        const HandlerLevels handler(1);
        // Accepting a request during the extra run could keep a handler that asks every time going
        // without end.
        const ReentryGuard again(&object, kGroup, "View::reload", ReentryGuard::Nested::RunsOnceMore);
        EXPECT_FALSE(again.entered());
        EXPECT_FALSE(again.deferred());
    }
    EXPECT_FALSE(outer.runsOnceMore());
}

} // namespace
} // namespace tesmo::test
