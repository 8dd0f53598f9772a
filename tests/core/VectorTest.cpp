/*
 * Checks that a vector of reference-counted pointers holds one reference for each slot it fills,
 * through insertion, removal, replacement, copying and moving. The tests read the counts and a log
 * that receives an object's label when it is deleted. Objects from the fixture's make() have a
 * count one above the number of slots that hold them. Where a deletion is to be seen, a test uses
 * new and gives up its own reference, so that the vector is the last owner.
 */
#include "core/Vector.h"

#include "support/TrackedRef.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using tesmo::test::TrackedRef;
using RefVector = tesmo::Vector<TrackedRef*>;
using Log = std::vector<std::string>;

// Objects owned by the test (one reference each) plus a log of deletions.
class VectorTest : public ::testing::Test
{
protected:
    // This body runs before the members are destroyed, so the log still exists when a release
    // deletes an object that writes to it.
    ~VectorTest() override
    {
        for (TrackedRef* object : owned)
            object->release();
    }

    // The reference from new stays with owned, so a test must not release what it gets from here.
    TrackedRef* make(const std::string& label)
    {
        owned.push_back(new TrackedRef(label, &log));
        return owned.back();
    }

    Log log;
    std::vector<TrackedRef*> owned;
};

TEST_F(VectorTest, InsertionsRetainAndRemovalsRelease)
{
    TrackedRef* a = make("a");
    TrackedRef* b = make("b");
    TrackedRef* c = make("c");
    RefVector vector;
    vector.pushBack(a);
    vector.pushBack(c);
    vector.insert(1, b);
    vector.pushBack(nullptr);
    // The null was not stored, so three slots are filled and not four.
    ASSERT_EQ(vector.size(), 3u);
    EXPECT_EQ(vector.at(1), b);
    EXPECT_EQ(a->getReferenceCount(), 2u);

    vector.erase(1);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    vector.popBack();
    EXPECT_EQ(c->getReferenceCount(), 1u);
    EXPECT_EQ(vector.back(), a);
    EXPECT_EQ(vector.getIndex(a), 0);
    EXPECT_EQ(vector.getIndex(b), -1);
}

TEST_F(VectorTest, EraseObjectRemovesOneOrEveryOccurrence)
{
    TrackedRef* twice = make("twice");
    TrackedRef* other = make("other");
    RefVector vector{twice, other, twice};
    // One reference from the fixture and two from the slots make three.
    EXPECT_EQ(twice->getReferenceCount(), 3u);

    vector.eraseObject(make("absent"));
    EXPECT_EQ(vector.size(), 3u);

    // Without the flag only the first occurrence goes: other moves to index 0 and the second one
    // stays behind it.
    vector.eraseObject(twice);
    EXPECT_EQ(vector.size(), 2u);
    EXPECT_EQ(vector.at(0), other);
    EXPECT_EQ(twice->getReferenceCount(), 2u);

    vector.pushBack(twice);
    // The vector is now other, twice, twice; both matches go, and the count falls from 3 to 1.
    vector.eraseObject(twice, true);
    ASSERT_EQ(vector.size(), 1u);
    EXPECT_EQ(vector.at(0), other);
    EXPECT_EQ(twice->getReferenceCount(), 1u);
}

TEST_F(VectorTest, EraseObjectOfTheLastReferencesDeletesAfterRemoval)
{
    auto* held = new TrackedRef("held", &log);
    RefVector vector{held, held};
    // From here the two slots hold the last references, so the object dies inside eraseObject, and
    // the log must show one deletion.
    held->release();
    vector.eraseObject(held, true);
    EXPECT_TRUE(vector.empty());
    EXPECT_EQ(log, Log{"held"});
}

TEST_F(VectorTest, ReplaceRetainsTheNewBeforeReleasingTheOld)
{
    auto* only = new TrackedRef("only", &log);
    RefVector vector{only};
    only->release(); // the vector holds the only reference
    // Releasing first would take the count to 0 and delete the very object being stored.
    vector.replace(0, only);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(only->getReferenceCount(), 1u);

    TrackedRef* next = make("next");
    vector.replace(0, next);
    EXPECT_EQ(log, Log{"only"});
    EXPECT_EQ(next->getReferenceCount(), 2u);
}

TEST_F(VectorTest, ClearReleasesFrontToBackAndDestructionClears)
{
    std::vector<TrackedRef*> held;
    {
        RefVector vector;
        for (const char* label : {"1", "2", "3"})
        {
            auto* object = new TrackedRef(label, &log);
            vector.pushBack(object);
            // Leaves the vector as the only owner, so that clear() deletes the object.
            object->release();
        }
        vector.clear();
        EXPECT_EQ(log, (Log{"1", "2", "3"}));
        EXPECT_TRUE(vector.empty());

        // This object is never cleared by hand; the end of the block destroys the vector and has
        // to release it.
        auto* last = new TrackedRef("4", &log);
        vector.pushBack(last);
        last->release();
    }
    EXPECT_EQ(log, (Log{"1", "2", "3", "4"}));
}

TEST_F(VectorTest, CopiesRetainAndSelfAssignmentChangesNothing)
{
    TrackedRef* a = make("a");
    RefVector source{a};
    RefVector copy(source);
    EXPECT_EQ(a->getReferenceCount(), 3u);

    RefVector& alias = copy;
    copy = alias;
    EXPECT_EQ(a->getReferenceCount(), 3u);
    EXPECT_EQ(copy.size(), 1u);

    RefVector assigned{make("old")};
    assigned = source;
    // The object labelled old was the last one made, so owned.back() is that object, now held by
    // the fixture alone.
    EXPECT_EQ(owned.back()->getReferenceCount(), 1u);
    // The four are the fixture, source, copy and assigned.
    EXPECT_EQ(a->getReferenceCount(), 4u);

    // Appending a vector to itself grows the storage it is reading from; it must add the one
    // original element and then stop.
    source.pushBack(source);
    EXPECT_EQ(source.size(), 2u);
    EXPECT_EQ(a->getReferenceCount(), 5u);
}

TEST_F(VectorTest, MovesTakeElementsWithoutTouchingCounts)
{
    TrackedRef* a = make("a");
    TrackedRef* old = make("old");
    RefVector source{a};
    RefVector moved(std::move(source));
    EXPECT_TRUE(source.empty());
    // The slot has changed vectors, but the count is still the fixture's reference plus one.
    EXPECT_EQ(a->getReferenceCount(), 2u);

    RefVector target{old};
    target = std::move(moved);
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(old->getReferenceCount(), 1u);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    EXPECT_EQ(target.at(0), a);
}

} // namespace
