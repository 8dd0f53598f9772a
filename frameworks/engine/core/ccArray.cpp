/*
 * Implements two growable C arrays over shared templates: ccArray, which retains the objects it
 * holds, and ccCArray, which holds plain integers. Additions first make room, then open or take a
 * slot, then retain, so a failed allocation leaves the contents unchanged. Removals close the gap
 * before releasing, because a release can run code that looks at the same array. Sizes are worked
 * out in 64 bits and checked before being stored in the 32-bit count and capacity fields.
 */
#include "core/ccArray.h"

#include "core/Constants.h"
#include "core/DeferredRelease.h"
#include "core/IndexCheck.h"
#include "core/Log.h"
#include "core/Ref.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tesmo
{

namespace
{

constexpr int32_t kDefaultCapacity = 7;
constexpr int64_t kMaxCapacity = INT32_MAX;

// Reallocates the slots to exactly newCapacity; false, with nothing changed, on
// overflow or a failed allocation.
template<class T>
bool resizeSlots(T*& slots, int32_t& capacity, int64_t newCapacity)
{
    const auto slotCount = static_cast<size_t>(newCapacity);
    void* resized = nullptr;
    // At least one slot is demanded because realloc with size 0 may free the block and return
    // null. The division guards the byte size where size_t is 32 bits: 4-byte slots then stop at
    // 1073741823.
    if (newCapacity >= 1 && newCapacity <= kMaxCapacity && slotCount <= SIZE_MAX / sizeof(T))
        resized = std::realloc(slots, slotCount * sizeof(T));
    if (resized == nullptr)
    {
        log("ccArray: cannot resize to %lld slots", static_cast<long long>(newCapacity));
        return false;
    }
    // Assigned only after success, as a failed realloc leaves the old block valid and still owned
    // by the array.
    slots = static_cast<T*>(resized);
    capacity = static_cast<int32_t>(newCapacity);
    return true;
}

template<class T>
bool doubleSlots(T*& slots, int32_t& capacity)
{
    // A capacity of 0 becomes 1, since doubling it would get nowhere. Doubling 2^30 gives 2^31 in
    // 64 bits, which resizeSlots refuses instead of the value wrapping.
    return resizeSlots(slots, capacity, std::max<int64_t>(int64_t{capacity} * 2, 1));
}

// Doubles the capacity until count + extra slots fit, with a single reallocation.
template<class T>
bool ensureExtraSlots(T*& slots, int32_t count, int32_t& capacity, size_t extra)
{
    // Comparing with the room left, rather than adding to the count, keeps a huge extra from
    // overflowing.
    if (extra > static_cast<size_t>(kMaxCapacity - count))
    {
        log("ccArray: cannot make room for %zu more slots", extra);
        return false;
    }
    const int64_t needed = count + static_cast<int64_t>(extra);
    // With capacity 7, count 6 and 10 extra, 16 slots are needed and the capacity goes 7, 14, 28.
    // Doubling may pass kMaxCapacity even when the needed count does not; resizeSlots then
    // refuses.
    int64_t newCapacity = std::max<int64_t>(capacity, 1);
    while (newCapacity < needed)
        newCapacity *= 2;
    if (newCapacity == capacity)
        return true;
    return resizeSlots(slots, capacity, newCapacity);
}

// Allocates the header and zeroed slots of a C array; null on a bad capacity or
// a failed allocation.
template<class Array, class T>
Array* newArray(ssize_t capacity, T* Array::*slotsField)
{
    // The bound matches the 32-bit capacity field, so the later cast loses nothing.
    if (capacity < 0 || capacity > kMaxCapacity)
        return nullptr;
    const auto slotCount = static_cast<size_t>(capacity == 0 ? kDefaultCapacity : capacity);
    auto* array = static_cast<Array*>(std::malloc(sizeof(Array)));
    if (array == nullptr)
        return nullptr;
    auto* slots = static_cast<T*>(std::calloc(slotCount, sizeof(T)));
    if (slots == nullptr)
    {
        // The header is already allocated here and would leak without this.
        std::free(array);
        return nullptr;
    }
    array->count = 0;
    array->capacity = static_cast<int32_t>(slotCount);
    // The member pointer lets ccArray::items and ccCArray::values share this function.
    array->*slotsField = slots;
    return array;
}

// Closes the gap at index by moving the later slots down one.
template<class T>
void closeGap(T* slots, int32_t& count, ssize_t index)
{
    // With count 5 and index 1, three slots move down. The old last slot keeps a stale copy beyond
    // the count, which must not be read. Removing the last slot moves nothing.
    const auto later = static_cast<size_t>(count - index - 1);
    std::memmove(slots + index, slots + index + 1, later * sizeof(T));
    --count;
}

// Opens a slot at index by moving the later slots up one; the caller ensured room.
template<class T>
void openGap(T* slots, int32_t& count, ssize_t index)
{
    // With count 5 and index 2, three slots move up; with index 5 none do. The slot at index still
    // holds its old value until the caller overwrites it.
    const auto later = static_cast<size_t>(count - index);
    std::memmove(slots + index + 1, slots + index, later * sizeof(T));
    ++count;
}

// Used only inside assert, which disappears in builds with NDEBUG; hence maybe_unused.
[[maybe_unused]] bool hasFreeSlots(const ccArray* array, size_t wanted)
{
    return static_cast<size_t>(array->capacity - array->count) >= wanted;
}

void storeLast(ccArray* array, Ref* object)
{
    // The caller must have ensured a free slot and a non-null object, as neither is checked here.
    array->items[array->count++] = object;
    object->retain();
    object->markLinked();
}

} // namespace

ccArray* ccArrayNew(ssize_t capacity)
{
    return newArray(capacity, &ccArray::items);
}

void ccArrayFree(ccArray*& array)
{
    if (array == nullptr)
        return;
    // Runs while the storage is still whole, since the releases may look at the array.
    ccArrayRemoveAllObjects(array);
    std::free(array->items);
    std::free(array);
    // The parameter is a reference, so this clears the caller's own pointer and a second call does
    // nothing.
    array = nullptr;
}

void ccArrayRemoveAllObjects(ccArray* array)
{
    if (array == nullptr)
        return;
    // Each object leaves the array before its release, which may run code that looks at it.
    while (array->count > 0)
    {
        Ref* last = array->items[--array->count];
        DeferredRelease::release(last);
    }
}

bool ccArrayDoubleCapacity(ccArray* array)
{
    return array != nullptr && doubleSlots(array->items, array->capacity);
}

bool ccArrayEnsureExtraCapacity(ccArray* array, size_t extra)
{
    return array != nullptr && ensureExtraSlots(array->items, array->count, array->capacity, extra);
}

void ccArrayShrink(ccArray* array)
{
    if (array == nullptr || array->count >= array->capacity)
        return;
    // An empty array of 7 slots shrinks to 1, because resizeSlots refuses 0. One already at 1
    // skips the reallocation.
    const int32_t newCapacity = std::max(array->count, 1);
    if (newCapacity != array->capacity)
        resizeSlots(array->items, array->capacity, newCapacity); // a failed shrink keeps the old slots
}

ssize_t ccArrayGetIndexOfObject(const ccArray* array, const Ref* object)
{
    if (array == nullptr)
        return CC_INVALID_INDEX;
    for (int32_t i = 0; i < array->count; ++i)
    {
        // Compares addresses, not contents, so an equal but separate object is not found.
        if (array->items[i] == object)
            return i;
    }
    return CC_INVALID_INDEX;
}

bool ccArrayContainsObject(const ccArray* array, const Ref* object)
{
    return ccArrayGetIndexOfObject(array, object) != CC_INVALID_INDEX;
}

void ccArrayAppendObject(ccArray* array, Ref* object)
{
    if (array == nullptr || object == nullptr)
        return;
    // A full array stops debug builds here; with asserts off, the call below grows it instead of
    // writing past the end.
    assert(hasFreeSlots(array, 1) && "no free slot");
    ccArrayAppendObjectWithResize(array, object);
}

bool ccArrayAppendObjectWithResize(ccArray* array, Ref* object)
{
    if (array == nullptr || object == nullptr || !ccArrayEnsureExtraCapacity(array, 1))
        return false;
    storeLast(array, object);
    return true;
}

void ccArrayAppendArray(ccArray* array, const ccArray* other)
{
    if (array == nullptr || other == nullptr)
        return;
    assert(hasFreeSlots(array, static_cast<size_t>(other->count)) && "not enough free slots");
    ccArrayAppendArrayWithResize(array, other);
}

bool ccArrayAppendArrayWithResize(ccArray* array, const ccArray* other)
{
    if (array == nullptr || other == nullptr)
        return false;
    // Read before growing: the other array may be this one.
    const int32_t appended = other->count;
    if (!ccArrayEnsureExtraCapacity(array, static_cast<size_t>(appended)))
        return false;
    // The bound is the count read earlier, as a self-append raises other->count with each store
    // and would never end. other->items is read afresh each time, because growing may have moved
    // the block when both are one array.
    for (int32_t i = 0; i < appended; ++i)
    {
        if (other->items[i] != nullptr)
            storeLast(array, other->items[i]);
    }
    return true;
}

bool ccArrayInsertObjectAtIndex(ccArray* array, Ref* object, ssize_t index)
{
    // An index equal to the count appends. The sum is made in 64 bits so that a full count of
    // INT32_MAX cannot overflow.
    if (array == nullptr || object == nullptr || !isIndexWithin(index, int64_t{array->count} + 1))
        return false;
    if (!ccArrayEnsureExtraCapacity(array, 1))
        return false;
    // Done only once room is certain, since openGap writes one slot beyond the old count.
    openGap(array->items, array->count, index);
    array->items[index] = object;
    object->retain();
    object->markLinked();
    return true;
}

void ccArraySwapObjectsAtIndexes(ccArray* array, ssize_t index1, ssize_t index2)
{
    if (array == nullptr || !isIndexWithin(index1, array->count) || !isIndexWithin(index2, array->count))
        return;
    std::swap(array->items[index1], array->items[index2]);
}

void ccArrayRemoveObjectAtIndex(ccArray* array, ssize_t index, bool releaseObject)
{
    if (array == nullptr || !isIndexWithin(index, array->count))
        return;
    Ref* removed = array->items[index];
    // The pointer was saved first because the move overwrites its slot.
    closeGap(array->items, array->count, index);
    if (releaseObject && removed != nullptr)
        removed->release();
}

void ccArrayFastRemoveObjectAtIndex(ccArray* array, ssize_t index)
{
    if (array == nullptr || !isIndexWithin(index, array->count))
        return;
    Ref* removed = array->items[index];
    // Costs no shifting but loses the order: [a, b, c, d] without index 1 becomes [a, d, c]. When
    // the last one is removed, its slot is just assigned to itself.
    array->items[index] = array->items[--array->count];
    if (removed != nullptr)
        removed->release();
}

void ccArrayFastRemoveObject(ccArray* array, Ref* object)
{
    const ssize_t index = ccArrayGetIndexOfObject(array, object);
    if (index != -1)
        ccArrayFastRemoveObjectAtIndex(array, index);
}

void ccArrayRemoveObject(ccArray* array, Ref* object, bool releaseObject)
{
    const ssize_t index = ccArrayGetIndexOfObject(array, object);
    // With releaseObject false the array's reference stays alive, and the caller must release it,
    // but only if the object was found.
    if (index != -1)
        ccArrayRemoveObjectAtIndex(array, index, releaseObject);
}

void ccArrayRemoveArray(ccArray* array, const ccArray* other)
{
    if (array == nullptr || other == nullptr)
        return;
    // Walking an array while removing from it would skip every second object.
    if (array == other)
    {
        // Releases every object, including repeated ones, where the loop below takes out one
        // occurrence per entry.
        ccArrayRemoveAllObjects(array);
        return;
    }
    for (int32_t i = 0; i < other->count; ++i)
        ccArrayRemoveObject(array, other->items[i]);
}

ccCArray* ccCArrayNew(ssize_t capacity)
{
    return newArray(capacity, &ccCArray::values);
}

void ccCArrayFree(ccCArray*& array)
{
    if (array == nullptr)
        return;
    // The values are plain integers, so there is nothing to release first.
    std::free(array->values);
    std::free(array);
    array = nullptr;
}

bool ccCArrayInsertValueAtIndex(ccCArray* array, intptr_t value, ssize_t index)
{
    if (array == nullptr || !isIndexWithin(index, int64_t{array->count} + 1))
        return false;
    // Grows one value early: with capacity 7 and 6 values held, 7 >= 7 doubles it to 14 before the
    // seventh goes in. After an insertion at least one slot is therefore free, and a single
    // doubling is enough.
    if (int64_t{array->count} + 1 >= array->capacity && !doubleSlots(array->values, array->capacity))
        return false;
    openGap(array->values, array->count, index);
    array->values[index] = value;
    return true;
}

void ccCArrayRemoveValueAtIndex(ccCArray* array, ssize_t index)
{
    if (array == nullptr || !isIndexWithin(index, array->count))
        return;
    closeGap(array->values, array->count, index);
}

} // namespace tesmo
