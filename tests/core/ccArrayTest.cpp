/*
 * Checks two plain C-style growable arrays: one of retained objects and one of pointer-sized
 * integers. Both are driven by free functions on a struct that exposes its count, capacity and
 * slots, so the tests read these directly. The object tests follow ownership through reference
 * counts and a destruction log, and others cover growth, limits, order and indices out of range.
 */
#include "core/ccArray.h"

#include "support/TrackedRef.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

using tesmo::ccArray;
using tesmo::ccCArray;
using tesmo::test::TrackedRef;
using Log = std::vector<std::string>;

// Objects owned by the test (one reference each) and an array freed at the end.
class CArrayOfObjects : public ::testing::Test
{
protected:
    // Freeing sets the pointer to null and accepts null, so a test may free the array itself. The
    // array goes first, so objects kept alive by it alone still find the log when they die.
    ~CArrayOfObjects() override
    {
        tesmo::ccArrayFree(array);
        for (TrackedRef* object : owned)
            object->release();
    }

    // The fixture keeps the reference from new, so the count is 1 plus one for each slot that
    // holds the object.
    TrackedRef* make(const std::string& label)
    {
        owned.push_back(new TrackedRef(label, &log));
        return owned.back();
    }

    // Appends objects that only the array keeps alive.
    void appendHeldOnlyByArray(const std::vector<std::string>& labels)
    {
        for (const std::string& label : labels)
        {
            auto* object = new TrackedRef(label, &log);
            tesmo::ccArrayAppendObjectWithResize(array, object);
            object->release();
        }
    }

    // Copies the used slots, leaving out spare capacity, so that tests can compare order and
    // length at once.
    std::vector<tesmo::Ref*> items() const { return {array->items, array->items + array->count}; }

    ccArray* array = tesmo::ccArrayNew(0);
    Log log;
    std::vector<TrackedRef*> owned;
};

TEST_F(CArrayOfObjects, NewArrayHasZeroedSlotsAndRejectsBadCapacities)
{
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->count, 0);
    // A requested capacity of 0 gives 7 slots, whereas 3 below is taken as asked.
    EXPECT_EQ(array->capacity, 7);
    for (int i = 0; i < array->capacity; ++i)
        EXPECT_EQ(array->items[i], nullptr);

    ccArray* sized = tesmo::ccArrayNew(3);
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->capacity, 3);
    tesmo::ccArrayFree(sized);
    EXPECT_EQ(sized, nullptr);
    tesmo::ccArrayFree(sized); // null is fine

    EXPECT_EQ(tesmo::ccArrayNew(-1), nullptr);
    // One more than a signed 32-bit count can hold, so creation is refused with null, as it is for
    // a negative capacity.
    EXPECT_EQ(tesmo::ccArrayNew(ssize_t{INT32_MAX} + 1), nullptr);
}

TEST_F(CArrayOfObjects, RemoveAllReleasesLastToFirst)
{
    appendHeldOnlyByArray({"a", "b", "c"});
    tesmo::ccArrayRemoveAllObjects(array);
    EXPECT_EQ(log, (Log{"c", "b", "a"}));
    EXPECT_EQ(array->count, 0);
}

TEST_F(CArrayOfObjects, FreeReleasesEveryObject)
{
    // This object outlives the array because the fixture also holds it, so it must show a count of
    // 1 and not appear in the log.
    TrackedRef* kept = make("kept");
    tesmo::ccArrayAppendObject(array, kept);
    appendHeldOnlyByArray({"temp"});
    tesmo::ccArrayFree(array);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(log, Log{"temp"});
    EXPECT_EQ(kept->getReferenceCount(), 1u);
}

TEST_F(CArrayOfObjects, CapacityDoublesAndShrinks)
{
    ccArray* small = tesmo::ccArrayNew(2);
    for (const char* label : {"a", "b", "c"})
        EXPECT_TRUE(tesmo::ccArrayAppendObjectWithResize(small, make(label)));
    // Two slots were full when the third object arrived, so the capacity doubled from 2 to 4.
    EXPECT_EQ(small->capacity, 4);

    EXPECT_TRUE(tesmo::ccArrayEnsureExtraCapacity(small, 5)); // 3 + 5 needs 8
    EXPECT_EQ(small->capacity, 8);
    EXPECT_TRUE(tesmo::ccArrayDoubleCapacity(small));
    EXPECT_EQ(small->capacity, 16);

    tesmo::ccArrayShrink(small);
    // Shrinking cuts the capacity to the number of objects, from 16 to 3.
    EXPECT_EQ(small->capacity, 3);
    tesmo::ccArrayRemoveAllObjects(small);
    tesmo::ccArrayShrink(small);
    // An empty array keeps one slot. At capacity 0, growth by doubling could never get started.
    EXPECT_EQ(small->capacity, 1);
    tesmo::ccArrayFree(small);
}

TEST_F(CArrayOfObjects, GrowthBeyondTheCountRangeFailsWithoutChange)
{
    // A header only: the guard must refuse before touching the slots.
    ccArray huge{0, INT32_MAX / 2 + 1, nullptr};
    // The capacity is 1073741824; doubled it would be 2147483648, one past the largest 32-bit
    // count. The slots pointer is null, so an attempt to grow would have nothing valid to work on.
    EXPECT_FALSE(tesmo::ccArrayDoubleCapacity(&huge));
    EXPECT_EQ(huge.capacity, INT32_MAX / 2 + 1);
    EXPECT_FALSE(tesmo::ccArrayEnsureExtraCapacity(array, SIZE_MAX));
    EXPECT_FALSE(tesmo::ccArrayEnsureExtraCapacity(array, size_t{INT32_MAX} + 1));
    EXPECT_EQ(array->capacity, 7);
}

TEST_F(CArrayOfObjects, InsertSearchSwapAndRemoveKeepOrderAndCounts)
{
    TrackedRef* a = make("a");
    TrackedRef* b = make("b");
    TrackedRef* c = make("c");
    TrackedRef* d = make("d");
    tesmo::ccArrayAppendObject(array, a);
    tesmo::ccArrayAppendObject(array, c);
    EXPECT_TRUE(tesmo::ccArrayInsertObjectAtIndex(array, b, 1));
    // An index equal to the count is valid and appends.
    EXPECT_TRUE(tesmo::ccArrayInsertObjectAtIndex(array, d, 3));
    EXPECT_FALSE(tesmo::ccArrayInsertObjectAtIndex(array, nullptr, 0));
    EXPECT_EQ(items(), (std::vector<tesmo::Ref*>{a, b, c, d}));
    EXPECT_EQ(b->getReferenceCount(), 2u);
    EXPECT_EQ(tesmo::ccArrayGetIndexOfObject(array, c), 2);
    EXPECT_EQ(tesmo::ccArrayGetIndexOfObject(array, make("absent")), -1);
    EXPECT_TRUE(tesmo::ccArrayContainsObject(array, d));

    tesmo::ccArraySwapObjectsAtIndexes(array, 0, 3);
    EXPECT_EQ(items(), (std::vector<tesmo::Ref*>{d, b, c, a}));

    // Passing false takes the object out without releasing it, so the test must do so below. The
    // order is then d, c, a.
    tesmo::ccArrayRemoveObjectAtIndex(array, 1, false);
    EXPECT_EQ(b->getReferenceCount(), 2u); // the caller took over the array's reference
    b->release();
    // Fast removal fills the gap with the last object instead of shifting the rest: d, c, a
    // becomes a, c.
    tesmo::ccArrayFastRemoveObjectAtIndex(array, 0);
    EXPECT_EQ(items(), (std::vector<tesmo::Ref*>{a, c}));
    EXPECT_EQ(d->getReferenceCount(), 1u);

    tesmo::ccArrayRemoveObject(array, c);
    // Removing an object that is not in the array has no effect.
    tesmo::ccArrayFastRemoveObject(array, make("absent"));
    EXPECT_EQ(items(), (std::vector<tesmo::Ref*>{a}));
    EXPECT_EQ(c->getReferenceCount(), 1u);
}

TEST_F(CArrayOfObjects, ArraysAppendAndRemoveOtherArraysIncludingThemselves)
{
    TrackedRef* a = make("a");
    TrackedRef* b = make("b");
    tesmo::ccArrayAppendObject(array, a);
    tesmo::ccArrayAppendObject(array, b);
    // Source and destination are the same, so the append must cope with the source growing under
    // it: it adds the two original objects and stops.
    tesmo::ccArrayAppendArrayWithResize(array, array);
    EXPECT_EQ(items(), (std::vector<tesmo::Ref*>{a, b, a, b}));
    // One reference from the fixture and one for each of the two slots.
    EXPECT_EQ(a->getReferenceCount(), 3u);

    ccArray* other = tesmo::ccArrayNew(1);
    tesmo::ccArrayAppendObject(other, a);
    // Each object in the other array removes one occurrence, the first, so the second a stays.
    tesmo::ccArrayRemoveArray(array, other);
    EXPECT_EQ(items(), (std::vector<tesmo::Ref*>{b, a, b}));
    tesmo::ccArrayFree(other);

    // The array shrinks while it also serves as the list of what to remove, and must still end up
    // empty with every reference given back.
    tesmo::ccArrayRemoveArray(array, array);
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 1u);
}

TEST_F(CArrayOfObjects, IndicesOutOfRangeChangeNothing)
{
    TrackedRef* a = make("a");
    tesmo::ccArrayAppendObject(array, a);
    // In debug builds the death check runs the call in a child process and expects the assertion
    // text. With NDEBUG it runs the call right here, so the comparisons below also prove that a
    // bad index leaves the array alone.
    EXPECT_DEBUG_DEATH(tesmo::ccArrayRemoveObjectAtIndex(array, 1), "index out of range");
    EXPECT_DEBUG_DEATH(tesmo::ccArrayFastRemoveObjectAtIndex(array, -1), "index out of range");
    EXPECT_DEBUG_DEATH(tesmo::ccArrayInsertObjectAtIndex(array, a, 2), "index out of range");
    EXPECT_DEBUG_DEATH(tesmo::ccArraySwapObjectsAtIndexes(array, 0, 7), "index out of range");
    EXPECT_EQ(items(), (std::vector<tesmo::Ref*>{a}));
    EXPECT_EQ(a->getReferenceCount(), 2u);
}

TEST(CArrayOfValues, InsertionKeepsOneSlotFreeByDoublingEarly)
{
    ccCArray* values = tesmo::ccCArrayNew(0);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->capacity, 7);
    for (intptr_t value = 1; value <= 6; ++value)
        EXPECT_TRUE(tesmo::ccCArrayInsertValueAtIndex(values, value, values->count));
    EXPECT_EQ(values->capacity, 7);
    // The seventh value would fill the last of 7 slots, so the array doubles to 14 first. An
    // insertion must leave the count below the capacity.
    EXPECT_TRUE(tesmo::ccCArrayInsertValueAtIndex(values, 7, values->count));
    EXPECT_EQ(values->capacity, 14);
    EXPECT_EQ(values->count, 7);
    tesmo::ccCArrayFree(values);
    EXPECT_EQ(values, nullptr);
    tesmo::ccCArrayFree(values);
}

TEST(CArrayOfValues, InsertAndRemoveShiftTheLaterValues)
{
    // With one slot the very first insertion has to grow the array, since one slot must remain
    // free after it.
    ccCArray* values = tesmo::ccCArrayNew(1);
    EXPECT_TRUE(tesmo::ccCArrayInsertValueAtIndex(values, 30, 0));
    EXPECT_TRUE(tesmo::ccCArrayInsertValueAtIndex(values, 10, 0));
    // The extreme value shows that the full width of an intptr_t is stored.
    EXPECT_TRUE(tesmo::ccCArrayInsertValueAtIndex(values, INTPTR_MIN, 1));
    EXPECT_EQ(std::vector<intptr_t>(values->values, values->values + values->count),
              (std::vector<intptr_t>{10, INTPTR_MIN, 30}));
    EXPECT_LT(values->count, values->capacity);

    tesmo::ccCArrayRemoveValueAtIndex(values, 0);
    EXPECT_EQ(std::vector<intptr_t>(values->values, values->values + values->count),
              (std::vector<intptr_t>{INTPTR_MIN, 30}));
    // Index 2 equals the count: valid for insertion, but there is nothing there to remove.
    // Insertion fails from index 3.
    EXPECT_DEBUG_DEATH(tesmo::ccCArrayRemoveValueAtIndex(values, 2), "index out of range");
    EXPECT_DEBUG_DEATH(tesmo::ccCArrayInsertValueAtIndex(values, 1, 3), "index out of range");
    EXPECT_EQ(values->count, 2);
    EXPECT_EQ(tesmo::ccCArrayNew(-5), nullptr);
    tesmo::ccCArrayFree(values);
}

} // namespace
