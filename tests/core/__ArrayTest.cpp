/*
 * Checks the legacy __Array container through its contents, its capacity and the reference counts
 * of its objects. Each test fills arrays with TrackedRef objects, which add their label to a log
 * when destroyed, so both the moment and the order of a release can be seen. Arrays come from the
 * fixture's autorelease pool and stay valid until it is cleared; a test that clears it early
 * retains its array first. Counts include the test's own reference, so an object from make() held
 * once by an array reads 2.
 */
#include "core/__Array.h"

#include "core/AutoreleasePool.h"
#include "core/__String.h"

#include "support/TrackedRef.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using tesmo::__Array;
using tesmo::__String;
using tesmo::Ref;
using tesmo::test::TrackedRef;
using Log = std::vector<std::string>;
using Refs = std::vector<Ref*>;

// Created arrays go to the test's own pool; objects from make() are owned by the test.
class LegacyArray : public ::testing::Test
{
protected:
    ~LegacyArray() override
    {
        // The arrays go first, then the test's own references. Doing this in the destructor body
        // matters because log is declared after pool and so is destroyed before it, while dying
        // objects still write to the log.
        pool.clear();
        for (TrackedRef* object : owned)
            object->release();
    }

    TrackedRef* make(const std::string& label)
    {
        owned.push_back(new TrackedRef(label, &log));
        return owned.back();
    }

    // Reads the inner storage directly, so order and duplicates can be compared without relying on
    // the accessors under test.
    static Refs items(const __Array* array)
    {
        return {array->array->items, array->array->items + array->count()};
    }

    __Array* arrayOf(const Refs& objects)
    {
        __Array* array = __Array::create();
        for (Ref* object : objects)
            array->addObject(object);
        return array;
    }

    tesmo::AutoreleasePool pool{"legacy array"};
    Log log;
    std::vector<TrackedRef*> owned;
};

TEST_F(LegacyArray, CreatorsSetTheCapacityAndAdditionsDoubleIt)
{
    __Array* array = __Array::create();
    EXPECT_EQ(array->capacity(), 7);
    // Seven objects fill the default capacity; the eighth doubles it to 14.
    for (int i = 0; i < 8; ++i)
        array->addObject(make("item"));
    EXPECT_EQ(array->count(), 8);
    EXPECT_EQ(array->capacity(), 14);

    // A capacity of 0 falls back to the default, while a negative one creates nothing.
    EXPECT_EQ(__Array::createWithCapacity(0)->capacity(), 7);
    EXPECT_EQ(__Array::createWithCapacity(3)->capacity(), 3);
    EXPECT_EQ(__Array::createWithCapacity(-1), nullptr);

    TrackedRef* only = make("only");
    __Array* single = __Array::createWithObject(only);
    EXPECT_EQ(items(single), Refs{only});
    EXPECT_EQ(only->getReferenceCount(), 2u);
    EXPECT_EQ(__Array::createWithObject(nullptr)->count(), 0);
}

TEST_F(LegacyArray, ReadersFindObjectsByIdentity)
{
    TrackedRef* a = make("a");
    TrackedRef* b = make("b");
    __Array* array = arrayOf({a, b, a});
    // Null is ignored, so the count below stays at 3.
    array->addObject(nullptr);
    EXPECT_EQ(array->count(), 3);
    EXPECT_EQ(array->getObjectAtIndex(1), b);
    EXPECT_EQ(array->getLastObject(), a);
    EXPECT_EQ(array->getIndexOfObject(a), 0);
    EXPECT_EQ(array->getIndexOfObject(make("absent")), -1);
    EXPECT_TRUE(array->containsObject(b));
    EXPECT_EQ(__Array::create()->getLastObject(), nullptr);
    EXPECT_DEBUG_DEATH(array->getObjectAtIndex(3), "index out of range");
}

TEST_F(LegacyArray, RandomObjectScalesRandByTwoToThe31)
{
    EXPECT_EQ(__Array::create()->getRandomObject(), nullptr);
    Refs objects{make("a"), make("b"), make("c"), make("d"), make("e")};
    __Array* array = arrayOf(objects);
    for (unsigned int seed : {1u, 7u, 12345u})
    {
        std::srand(seed);
        // Reseeding makes the array draw the same number as this line. Dividing by 2^31 keeps the
        // fraction below 1, so the index stays below 5: a draw of 1073741824 gives 0.5 * 5 = 2.5,
        // which is index 2.
        const auto expected = static_cast<size_t>(std::rand() / 2147483648.0 * 5);
        std::srand(seed);
        EXPECT_EQ(array->getRandomObject(), objects[expected]);
    }
}

// Equality goes by object identity, and null is never equal to an array.
TEST_F(LegacyArray, EqualArraysHoldTheSameObjectsInTheSameOrder)
{
    TrackedRef* a = make("a");
    TrackedRef* b = make("b");
    EXPECT_TRUE(arrayOf({a, b})->isEqualToArray(arrayOf({a, b})));
    EXPECT_FALSE(arrayOf({a, b})->isEqualToArray(arrayOf({b, a})));
    // A prefix is not equal, in either direction.
    EXPECT_FALSE(arrayOf({a})->isEqualToArray(arrayOf({a, b})));
    EXPECT_FALSE(arrayOf({a, b})->isEqualToArray(arrayOf({a})));
    EXPECT_FALSE(arrayOf({a})->isEqualToArray(nullptr));
    EXPECT_TRUE(__Array::create()->isEqualToArray(__Array::create()));
}

TEST_F(LegacyArray, RemovalsReleaseUnlessTheCallerTakesTheReference)
{
    TrackedRef* a = make("a");
    TrackedRef* b = make("b");
    TrackedRef* c = make("c");
    __Array* array = arrayOf({a, b, c, a});

    // With false the array gives up its slot without releasing, so its reference passes to the
    // test. The count stays 2 until the test releases b; without that release b would outlive the
    // fixture.
    array->removeObjectAtIndex(1, false);
    EXPECT_EQ(b->getReferenceCount(), 2u);
    b->release();
    array->removeObject(a); // the first occurrence only
    EXPECT_EQ(items(array), (Refs{c, a}));
    EXPECT_EQ(a->getReferenceCount(), 2u);
    array->removeLastObject(false);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    a->release();
    array->removeLastObject();
    EXPECT_EQ(c->getReferenceCount(), 1u);
    array->removeLastObject(); // empty: nothing
    EXPECT_EQ(array->count(), 0);
    EXPECT_DEBUG_DEATH(array->removeObjectAtIndex(0), "index out of range");
}

// Order is given up for speed. Removing index 0 puts d in front, and removing b then moves c into
// its place.
TEST_F(LegacyArray, FastRemovalMovesTheLastObjectIntoTheGap)
{
    TrackedRef* a = make("a");
    TrackedRef* b = make("b");
    TrackedRef* c = make("c");
    TrackedRef* d = make("d");
    __Array* array = arrayOf({a, b, c, d});
    array->fastRemoveObjectAtIndex(0);
    EXPECT_EQ(items(array), (Refs{d, b, c}));
    array->fastRemoveObject(b);
    array->fastRemoveObject(make("absent"));
    EXPECT_EQ(items(array), (Refs{d, c}));
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 1u);
}

TEST_F(LegacyArray, ArraysAddAndRemoveWholeArrays)
{
    TrackedRef* a = make("a");
    TrackedRef* b = make("b");
    __Array* array = arrayOf({a, b});
    // The source grows while it is being read, so only the two objects present at the start may be
    // copied.
    array->addObjectsFromArray(array);
    EXPECT_EQ(items(array), (Refs{a, b, a, b}));
    array->insertObject(b, 0);
    // An index equal to the count is allowed and appends.
    array->insertObject(a, 5);
    EXPECT_EQ(items(array), (Refs{b, a, b, a, b, a}));

    // Each entry of the list removes one occurrence, the first. From b a b a b a, taking a, b and
    // b in turn leaves a b a.
    array->removeObjectsInArray(arrayOf({a, b, b}));
    EXPECT_EQ(items(array), (Refs{a, b, a}));
    array->removeObjectsInArray(array);
    EXPECT_EQ(array->count(), 0);
    EXPECT_EQ(a->getReferenceCount(), 2u); // the test's and the removal list's
    EXPECT_DEBUG_DEATH(array->insertObject(a, 1), "index out of range");
}

TEST_F(LegacyArray, RemoveAllAndDestructionReleaseLastToFirst)
{
    __Array* array = __Array::create();
    // This reference keeps the array alive when the pool is cleared below.
    array->retain();
    for (const char* label : {"a", "b", "c"})
    {
        auto* object = new TrackedRef(label, &log);
        array->addObject(object);
        // Leaves the array as the only owner, so its removal destroys the object and writes to the
        // log.
        object->release();
    }
    array->removeAllObjects();
    EXPECT_EQ(log, (Log{"c", "b", "a"}));

    array->addObject(TrackedRef::create("kept by the array", &log));
    // Drops the pool's reference to the new object; the log stays at three entries because the
    // array still holds it.
    pool.clear();
    EXPECT_EQ(log.size(), 3u);
    array->release();
    EXPECT_EQ(log.back(), "kept by the array");
}

// The array's last reference may belong to one of its own objects: emptying it frees that object,
// whose destruction lets the array go while the removal still walks it.
TEST_F(LegacyArray, EmptyingAnArrayHeldOnlyByOneOfItsObjectsFinishesBeforeTheArrayGoes)
{
    struct Case
    {
        const char* name;
        void (*empty)(__Array*);
    };
    const Case cases[] = {
        {"remove all", [](__Array* array) { array->removeAllObjects(); }},
        {"remove itself", [](__Array* array) { array->removeObjectsInArray(array); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Log freed;
        __Array* array = __Array::create();
        array->retain();
        // Leaves the retained reference as the array's only one.
        pool.clear();
        for (const char* label : {"other", "holder"})
        {
            auto* object = new TrackedRef(label, &freed);
            array->addObject(object);
            object->release();
        }
        // Hands that last reference to the object at the end, which is removed first. The array's
        // last outside reference thus goes while "other" is still waiting, and the log shows that
        // it is freed all the same. The test must not touch the array after emptying it.
        static_cast<TrackedRef*>(array->getObjectAtIndex(1))->onDestroy = [array] { array->release(); };
        c.empty(array);
        EXPECT_EQ(freed, (Log{"holder", "other"}));
    }
}

TEST_F(LegacyArray, ReplaceReleasesTheOldObjectUnlessTheCallerTakesIt)
{
    TrackedRef* a = make("a");
    TrackedRef* b = make("b");
    TrackedRef* c = make("c");
    __Array* array = arrayOf({a});

    array->replaceObjectAtIndex(0, b);
    EXPECT_EQ(items(array), Refs{b});
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 2u);

    array->replaceObjectAtIndex(0, c, false);
    EXPECT_EQ(b->getReferenceCount(), 2u); // now the caller's to release
    b->release();

    auto* self = new TrackedRef("self", &log);
    array->replaceObjectAtIndex(0, self);
    self->release();
    // The array is now the only owner, so the new object must be retained before the old one is
    // released. The other order would destroy it in between.
    array->replaceObjectAtIndex(0, self);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(self->getReferenceCount(), 1u);
    EXPECT_DEBUG_DEATH(array->replaceObjectAtIndex(1, a), "index out of range");
}

TEST_F(LegacyArray, ReorderingAndShrinking)
{
    TrackedRef* a = make("a");
    TrackedRef* b = make("b");
    TrackedRef* c = make("c");
    __Array* array = arrayOf({a, b, c});
    array->exchangeObject(a, c);
    EXPECT_EQ(items(array), (Refs{c, b, a}));
    // An object that is not in the array makes the exchange do nothing.
    array->exchangeObject(a, make("absent"));
    array->exchangeObjectAtIndex(0, 1);
    EXPECT_EQ(items(array), (Refs{b, c, a}));
    array->reverseObjects();
    EXPECT_EQ(items(array), (Refs{a, c, b}));

    array->reduceMemoryFootprint();
    EXPECT_EQ(array->capacity(), 3);
    array->removeAllObjects();
    array->reduceMemoryFootprint();
    // An empty array shrinks to one slot, not to none.
    EXPECT_EQ(array->capacity(), 1);
    array->reverseObjects();
}

TEST_F(LegacyArray, CloneCopiesTheClonableObjectsOnly)
{
    TrackedRef* notClonable = make("plain");
    __Array* original = arrayOf({__String::create("x"), notClonable, __String::create("y")});
    for (__Array* copy : {original->clone(), __Array::createWithArray(original)})
    {
        ASSERT_EQ(copy->count(), 2);
        // The capacity follows the original's count of 3, not the number of objects copied or the
        // original's capacity of 7.
        EXPECT_EQ(copy->capacity(), 3);
        for (int i = 0; i < 2; ++i)
        {
            auto* text = dynamic_cast<__String*>(copy->getObjectAtIndex(i));
            ASSERT_NE(text, nullptr);
            // Skipping the object in the middle shifts the second string, so index 1 of the copy
            // corresponds to index 2 of the original.
            EXPECT_NE(text, original->getObjectAtIndex(i == 0 ? 0 : 2));
            EXPECT_EQ(text->text, i == 0 ? "x" : "y");
            EXPECT_EQ(text->getReferenceCount(), 2u); // the copy's and the clone's pending autorelease
        }
    }
    // Only the test and the original hold it, so neither copy kept a reference.
    EXPECT_EQ(notClonable->getReferenceCount(), 2u);
    EXPECT_EQ(__Array::create()->clone()->capacity(), 1);
    EXPECT_EQ(__Array::createWithArray(nullptr), nullptr);
}

} // namespace
