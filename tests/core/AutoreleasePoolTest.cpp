/*
 * Exercises the queue of objects waiting for release and the manager that stacks such queues. A
 * pool declared in a test is the current one while it lives, so objects made by TrackedRef::create
 * land in it, and clear() drops one reference per queue entry. Dying objects append their name to
 * a log, which shows whether and in what order they went. The manager is a single shared instance,
 * which some tests destroy to start afresh.
 */
#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "core/Ref.h"

#include "support/TrackedRef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using tesmo::AutoreleasePool;
using tesmo::PoolManager;
using tesmo::test::TrackedRef;
using Log = std::vector<std::string>;

TEST(AutoreleasePool, UnretainedObjectLivesUntilTheClear)
{
    AutoreleasePool pool("frame");
    // Declared after the pool and so destroyed before it: the pool has to be emptied inside the
    // test, while objects can still write here.
    Log log;
    TrackedRef* object = TrackedRef::create("temp", &log);
    EXPECT_TRUE(pool.contains(object));
    // Queuing takes no reference of its own; the count is the 1 from construction, which the clear
    // uses up.
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_TRUE(log.empty());
    pool.clear();
    EXPECT_EQ(log, Log{"temp"});
    EXPECT_EQ(pool.size(), 0u);
}

TEST(AutoreleasePool, ClearReleasesEachEntryOnceInQueueOrder)
{
    AutoreleasePool pool("frame");
    Log log;
    // "twice" is queued twice with a count of 2, so only its second entry deletes it;
    // in queue order that happens before "once" goes.
    TrackedRef* twice = TrackedRef::create("twice", &log);
    twice->retain();
    twice->autorelease();
    TrackedRef::create("once", &log);
    // Three entries for two objects: a duplicate is queued again, not merged.
    EXPECT_EQ(pool.size(), 3u);
    pool.clear();
    EXPECT_EQ(log, (Log{"twice", "once"}));
}

TEST(AutoreleasePool, RetainedObjectSurvivesTheClearWithOneReferenceLess)
{
    AutoreleasePool pool("frame");
    Log log;
    TrackedRef* kept = TrackedRef::create("kept", &log);
    kept->retain();
    pool.clear();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    // The queue is already empty, so a second clear takes nothing more; the remaining reference is
    // the test's own.
    pool.clear();
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(log, Log{"kept"});
}

TEST(AutoreleasePool, ClearKeepsTheReservedCapacity)
{
    AutoreleasePool pool("frame");
    EXPECT_GE(pool.capacity(), 150u);
    for (int i = 0; i < 300; ++i)
        TrackedRef::create();
    const size_t grown = pool.capacity();
    pool.clear();
    EXPECT_EQ(pool.capacity(), grown);
}

// Destructors that run inside a clear may autorelease more objects, enough to make
// the queue reallocate mid-walk; each must be released exactly once and none lost.
TEST(AutoreleasePool, AutoreleaseFromADestructorDuringTheClear)
{
    AutoreleasePool pool("frame");
    Log log;
    // Never queued by its creator, so it starts with a count of 1 that belongs to the test.
    auto* owner = new TrackedRef("keeper");
    TrackedRef* dying = TrackedRef::create("dying", &log);
    dying->onDestroy = [&log, owner]
    {
        for (int i = 0; i < 200; ++i)
            TrackedRef::create("late", &log);
        owner->retain();
        owner->autorelease();
        // A nested clear request must neither restart the walk nor release twice.
        PoolManager::getInstance()->getCurrentPool()->clear();
    };
    pool.clear();
    // One entry from "dying" and 200 from the late objects. The keeper has no log; its retain and
    // queued release cancel out, leaving 1.
    EXPECT_EQ(log.size(), 201u);
    EXPECT_EQ(owner->getReferenceCount(), 1u);
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_FALSE(pool.isClearing());
    owner->release();
}

TEST(PoolManager, FirstPoolIsCreatedWithTheManager)
{
    PoolManager::destroyInstance();
    PoolManager* manager = PoolManager::getInstance();
    ASSERT_EQ(manager->getPoolCount(), 1u);
    EXPECT_EQ(manager->getCurrentPool()->getName(), "tesmo autorelease pool");
    EXPECT_GE(manager->getCurrentPool()->capacity(), 150u);
    EXPECT_EQ(PoolManager::getInstance(), manager);
}

TEST(PoolManager, PoolsStackInConstructionOrder)
{
    PoolManager* manager = PoolManager::getInstance();
    AutoreleasePool* first = manager->getCurrentPool();
    Log log;
    {
        AutoreleasePool inner("inner");
        EXPECT_EQ(manager->getCurrentPool(), &inner);
        TrackedRef* object = TrackedRef::create("inner object", &log);
        EXPECT_TRUE(manager->isObjectInPools(object));
        EXPECT_FALSE(first->contains(object));
    }
    // Leaving the scope destroyed the inner pool, which released its entries and made the first
    // pool current again.
    EXPECT_EQ(log, Log{"inner object"});
    EXPECT_EQ(manager->getCurrentPool(), first);
}

TEST(PoolManager, DestroyingTheManagerClearsItsPoolsOneLastTime)
{
    Log log;
    TrackedRef* object = TrackedRef::create("last", &log);
    // Queued while the manager is going down, so this object must still be released before the
    // instance is gone.
    object->onDestroy = [&log] { TrackedRef::create("from destructor", &log); };
    PoolManager::destroyInstance();
    EXPECT_EQ(log, (Log{"last", "from destructor"}));
    // The next autorelease brings up a fresh manager.
    TrackedRef::create();
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->size(), 1u);
}

} // namespace
