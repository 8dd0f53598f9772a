#pragma once

#include <string>

#include "core/Clonable.h"
#include "core/Ref.h"
#include "core/ccArray.h"

#include <sys/types.h>

namespace tesmo
{

class DataVisitor;

// A reference-counted array of retained objects for the older interfaces and the
// deprecated script API. Null objects are never stored. An index outside the
// array asserts in debug builds and otherwise changes nothing (readers give null).
class __Array : public Ref, public Clonable
{
public:
    ~__Array() override;

    __Array(const __Array&) = delete;
    __Array& operator=(const __Array&) = delete;

    // Each creator returns null when the storage cannot be allocated.
    static __Array* create();
    // A capacity of 0 gives 7; a negative one gives null.
    static __Array* createWithCapacity(ssize_t capacity);
    static __Array* createWithObject(Ref* object);
    // The other array's clone; null for a null array.
    static __Array* createWithArray(const __Array* other);
    // One __String per value of the property-list array in the file. The caller owns
    // the one reference of the result (it is not autoreleased), so loader threads may use it.
    static __Array* createWithContentsOfFileThreadSafe(const std::string& path);
    // The thread-safe form, autoreleased.
    static __Array* createWithContentsOfFile(const std::string& path);

    ssize_t count() const { return array->count; }
    ssize_t capacity() const { return array->capacity; }
    Ref* getObjectAtIndex(ssize_t index) const;
    // Null when empty.
    Ref* getLastObject() const;
    // First position of that very object, or -1.
    ssize_t getIndexOfObject(const Ref* object) const;
    bool containsObject(const Ref* object) const;
    // Null when empty.
    Ref* getRandomObject() const;
    // True when both hold the very same objects in the same order.
    bool isEqualToArray(const __Array* other) const;

    // Each addition retains and doubles the capacity when the array is full.
    void addObject(Ref* object);
    void addObjectsFromArray(const __Array* other);
    // index may equal the count.
    void insertObject(Ref* object, ssize_t index);

    // Without releaseObject the caller takes over the array's reference.
    void removeLastObject(bool releaseObject = true);
    // Removes the first occurrence only.
    void removeObject(Ref* object, bool releaseObject = true);
    void removeObjectAtIndex(ssize_t index, bool releaseObject = true);
    // Removes the first occurrence of each of the other array's objects.
    void removeObjectsInArray(const __Array* other);
    // Releases every object, last to first.
    void removeAllObjects();
    // The fast forms move the last object into the freed place.
    void fastRemoveObject(Ref* object);
    void fastRemoveObjectAtIndex(ssize_t index);

    // Swaps the two objects' positions when both are held.
    void exchangeObject(Ref* object1, Ref* object2);
    void exchangeObjectAtIndex(ssize_t index1, ssize_t index2);
    // Puts the object in the place of the one at index, which is released unless
    // releaseObject is false, when the caller takes over its reference.
    void replaceObjectAtIndex(ssize_t index, Ref* object, bool releaseObject = true);
    void reverseObjects();
    // Shrinks the capacity to the count, keeping at least one slot.
    void reduceMemoryFootprint();

    virtual void acceptVisitor(DataVisitor& visitor);
    // Holds the clones of the Clonable objects, in order; other objects are left out.
    __Array* clone() const override;

    // The storage: never null in a created array.
    ccArray* array = nullptr;

protected:
    __Array() = default;

    bool initWithCapacity(ssize_t capacity);
};

} // namespace tesmo
