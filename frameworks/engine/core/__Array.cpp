/*
 * Wraps a ccArray in a reference-counted object, so nearly every method is a thin call into the
 * ccArray functions, which do the growing, retaining and releasing. Creation goes through
 * initWithCapacity, which supplies the storage that the other methods dereference without a check.
 * The creators hand out an autoreleased array, except the thread-safe file loader, whose result
 * the caller must release. Methods that may release several objects first hold the array itself
 * through KeepAlive, since a release can run code that drops the last reference to it.
 */
#include "core/__Array.h"

#include "core/DataVisitor.h"
#include "core/IndexCheck.h"
#include "core/KeepAlive.h"
#include "core/LegacyContainerClone.h"
#include "core/__String.h"
#include "platform/FileUtils.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace tesmo
{

__Array::~__Array()
{
    // Also reached from the creators' failure paths with array still null, which ccArrayFree
    // accepts.
    ccArrayFree(array);
}

__Array* __Array::create()
{
    return createWithCapacity(0); // the default capacity, 7
}

__Array* __Array::createWithCapacity(ssize_t capacity)
{
    auto* created = new (std::nothrow) __Array();
    if (created == nullptr)
        return nullptr;
    if (!created->initWithCapacity(capacity))
    {
        // Deleted directly, as the array has not been autoreleased yet; autorelease follows only
        // once the storage exists.
        delete created;
        return nullptr;
    }
    created->autorelease();
    return created;
}

__Array* __Array::createWithObject(Ref* object)
{
    // A null object is refused by the append, so the result is then an empty array, not null.
    __Array* created = create();
    if (created != nullptr)
        created->addObject(object);
    return created;
}

__Array* __Array::createWithArray(const __Array* other)
{
    return other != nullptr ? other->clone() : nullptr;
}

__Array* __Array::createWithContentsOfFileThreadSafe(const std::string& path)
{
    const ValueVector values = FileUtils::getInstance()->getValueVectorFromFile(path);
    auto* created = new (std::nothrow) __Array();
    if (created == nullptr)
        return nullptr;
    if (!created->initWithCapacity(static_cast<ssize_t>(values.size())))
    {
        delete created;
        return nullptr;
    }
    for (const Value& value : values)
    {
        auto* text = new (std::nothrow) __String(value.asString());
        if (text == nullptr)
            continue;
        // addObject retains the string, so the release after it drops only the creation reference
        // and leaves the array as the owner.
        created->addObject(text);
        text->release();
    }
    return created;
}

__Array* __Array::createWithContentsOfFile(const std::string& path)
{
    __Array* created = createWithContentsOfFileThreadSafe(path);
    if (created != nullptr)
        created->autorelease();
    return created;
}

bool __Array::initWithCapacity(ssize_t capacity)
{
    // Overwrites the pointer without freeing an earlier one, so it must run just once per array.
    array = ccArrayNew(capacity);
    return array != nullptr;
}

Ref* __Array::getObjectAtIndex(ssize_t index) const
{
    return isIndexWithin(index, array->count) ? array->items[index] : nullptr;
}

Ref* __Array::getLastObject() const
{
    return array->count > 0 ? array->items[array->count - 1] : nullptr;
}

ssize_t __Array::getIndexOfObject(const Ref* object) const
{
    return ccArrayGetIndexOfObject(array, object);
}

bool __Array::containsObject(const Ref* object) const
{
    return ccArrayContainsObject(array, object);
}

Ref* __Array::getRandomObject() const
{
    if (array->count == 0)
        return nullptr;
    // rand() / 2^31 is below 1 in double precision; the clamp guards other RAND_MAX values.
    const double unit = static_cast<double>(std::rand()) / 2147483648.0;
    // The cast rounds down: with 4 objects a unit of 0.75 gives index 3, and 0.7 gives 2.8 and so
    // index 2.
    const auto index = static_cast<ssize_t>(unit * array->count);
    return array->items[std::min<ssize_t>(index, array->count - 1)];
}

bool __Array::isEqualToArray(const __Array* other) const
{
    // Equal counts are needed before std::equal, which is given no end for the other array and
    // would read past a shorter one.
    if (other == nullptr || other->array->count != array->count)
        return false;
    return std::equal(array->items, array->items + array->count, other->array->items);
}

void __Array::addObject(Ref* object)
{
    ccArrayAppendObjectWithResize(array, object);
}

void __Array::addObjectsFromArray(const __Array* other)
{
    // Passing this array itself is allowed: [a, b] becomes [a, b, a, b].
    if (other != nullptr)
        ccArrayAppendArrayWithResize(array, other->array);
}

void __Array::insertObject(Ref* object, ssize_t index)
{
    ccArrayInsertObjectAtIndex(array, object, index);
}

void __Array::removeLastObject(bool releaseObject)
{
    // Without this test an empty array would pass index -1 on.
    if (array->count > 0)
        ccArrayRemoveObjectAtIndex(array, array->count - 1, releaseObject);
}

void __Array::removeObject(Ref* object, bool releaseObject)
{
    ccArrayRemoveObject(array, object, releaseObject);
}

void __Array::removeObjectAtIndex(ssize_t index, bool releaseObject)
{
    ccArrayRemoveObjectAtIndex(array, index, releaseObject);
}

void __Array::removeObjectsInArray(const __Array* other)
{
    if (other == nullptr)
        return;
    // Either array may be held only by an object that a release frees.
    KeepAlive keepThis(this);
    KeepAlive keepOther(const_cast<__Array*>(other));
    // Each entry of the other array takes out one occurrence: [a, a, b] without [a] leaves [a, b],
    // and without [a, a] leaves [b].
    ccArrayRemoveArray(array, other->array);
}

void __Array::removeAllObjects()
{
    // The array may be held only by one of its own objects.
    KeepAlive keep(this);
    ccArrayRemoveAllObjects(array);
}

void __Array::fastRemoveObject(Ref* object)
{
    ccArrayFastRemoveObject(array, object);
}

void __Array::fastRemoveObjectAtIndex(ssize_t index)
{
    ccArrayFastRemoveObjectAtIndex(array, index);
}

void __Array::exchangeObject(Ref* object1, Ref* object2)
{
    const ssize_t index1 = getIndexOfObject(object1);
    const ssize_t index2 = getIndexOfObject(object2);
    // Both must be found, as -1 is no position to swap. For objects held more than once the first
    // positions are swapped.
    if (index1 != -1 && index2 != -1)
        ccArraySwapObjectsAtIndexes(array, index1, index2);
}

void __Array::exchangeObjectAtIndex(ssize_t index1, ssize_t index2)
{
    ccArraySwapObjectsAtIndexes(array, index1, index2);
}

void __Array::replaceObjectAtIndex(ssize_t index, Ref* object, bool releaseObject)
{
    if (object == nullptr || !isIndexWithin(index, array->count))
        return;
    // Retained before the old one goes, so replacing an object with itself keeps it alive.
    object->retain();
    object->markLinked();
    // The slot holds the new object before the old one is released, so code run by that release
    // never finds a dying object here. With releaseObject false the old pointer is not returned,
    // so the caller must have fetched it beforehand.
    Ref* replaced = std::exchange(array->items[index], object);
    if (releaseObject && replaced != nullptr)
        replaced->release();
}

void __Array::reverseObjects()
{
    std::reverse(array->items, array->items + array->count);
}

void __Array::reduceMemoryFootprint()
{
    ccArrayShrink(array);
}

void __Array::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__Array* __Array::clone() const
{
    return LegacyContainerClone::of(*this);
}

} // namespace tesmo
