#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace tesmo
{

class Ref;

// Growable C array of retained objects, for the engine's internal lists.
// Null objects are never stored. An index outside the array asserts in debug
// builds and otherwise leaves the array untouched.
struct ccArray
{
    int32_t count;
    int32_t capacity;
    Ref** items;
};

// Null when the storage cannot be allocated or the capacity is negative or too
// large. A capacity of 0 gives 7.
ccArray* ccArrayNew(ssize_t capacity);
// Removes every object, frees the array and nulls the pointer; nothing for null.
void ccArrayFree(ccArray*& array);
// Releases every object, last to first; the count reaches 0.
void ccArrayRemoveAllObjects(ccArray* array);

// Each growth step doubles the capacity. They return false, leaving the array as
// it was, when the size would overflow or the allocation fails.
bool ccArrayDoubleCapacity(ccArray* array);
bool ccArrayEnsureExtraCapacity(ccArray* array, size_t extra);
// Frees the unused slots, keeping at least one.
void ccArrayShrink(ccArray* array);

// Search by identity: -1 or false when absent.
ssize_t ccArrayGetIndexOfObject(const ccArray* array, const Ref* object);
bool ccArrayContainsObject(const ccArray* array, const Ref* object);

// The caller has made room; should it not have, the array grows anyway.
void ccArrayAppendObject(ccArray* array, Ref* object);
// False when the array cannot grow; the object is then not taken.
bool ccArrayAppendObjectWithResize(ccArray* array, Ref* object);
// Appends every object of the other array in order; the array may be the same one.
void ccArrayAppendArray(ccArray* array, const ccArray* other);
bool ccArrayAppendArrayWithResize(ccArray* array, const ccArray* other);
// index may equal the count. False when it is out of range or the array cannot grow.
bool ccArrayInsertObjectAtIndex(ccArray* array, Ref* object, ssize_t index);
void ccArraySwapObjectsAtIndexes(ccArray* array, ssize_t index1, ssize_t index2);

// Without releaseObject the caller takes over the array's reference.
void ccArrayRemoveObjectAtIndex(ccArray* array, ssize_t index, bool releaseObject = true);
// Moves the last object into the freed slot instead of shifting the tail.
void ccArrayFastRemoveObjectAtIndex(ccArray* array, ssize_t index);
void ccArrayFastRemoveObject(ccArray* array, Ref* object);
// Removes the first occurrence; nothing when absent.
void ccArrayRemoveObject(ccArray* array, Ref* object, bool releaseObject = true);
// Removes the first occurrence of each of the other array's objects.
void ccArrayRemoveArray(ccArray* array, const ccArray* other);

// Growable C array of untyped pointer-sized values that it does not own. An
// insertion keeps one slot free, doubling the capacity beforehand when needed.
struct ccCArray
{
    int32_t count;
    int32_t capacity;
    intptr_t* values;
};

// Null when the storage cannot be allocated or the capacity is negative or too
// large. A capacity of 0 gives 7.
ccCArray* ccCArrayNew(ssize_t capacity);
void ccCArrayFree(ccCArray*& array);
// index may equal the count. False when it is out of range or the array cannot grow.
bool ccCArrayInsertValueAtIndex(ccCArray* array, intptr_t value, ssize_t index);
void ccCArrayRemoveValueAtIndex(ccCArray* array, ssize_t index);

} // namespace tesmo
