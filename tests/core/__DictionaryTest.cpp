/*
 * Checks a dictionary of reference-counted objects whose keys are either strings or integers, with
 * the kind settled by the first object stored. The fixture hands each test a dictionary with one
 * reference and an autorelease pool for what the create and clone calls return. Tracked objects
 * write their label to a shared log when they are destroyed, so a test reads lifetimes from
 * reference counts while an object lives and from the log once it is gone.
 */
#include "core/__Dictionary.h"

#include "core/AutoreleasePool.h"
#include "core/__String.h"

#include "support/TrackedRef.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using tesmo::__Dictionary;
using tesmo::__String;
using tesmo::DictElement;
using tesmo::Ref;
using tesmo::test::TrackedRef;
using Log = std::vector<std::string>;
using KeyKind = __Dictionary::KeyKind;

// A dictionary and objects owned by the test (one reference each).
class LegacyDictionary : public ::testing::Test
{
protected:
    // The pool is emptied here, not left to its own destructor: members go in reverse order of
    // declaration, so the log would be gone before the pool, and a dictionary still in the pool
    // could release tracked objects that write to it.
    ~LegacyDictionary() override
    {
        dictionary->release();
        pool.clear();
        for (TrackedRef* object : owned)
            object->release();
    }

    // The reference from new stays with the fixture, so such an object counts 1 on its own and 2
    // while the dictionary holds it under one key.
    TrackedRef* make(const std::string& label)
    {
        owned.push_back(new TrackedRef(label, &log));
        return owned.back();
    }

    // Follows the linked elements from the head, so the result shows the dictionary's own order.
    // It reads stringKey, so it is meant for dictionaries of string kind.
    static std::vector<std::string> stringKeys(const __Dictionary* d)
    {
        std::vector<std::string> keys;
        for (const DictElement* e = d->elements; e != nullptr; e = e->getNext())
            keys.emplace_back(e->stringKey);
        return keys;
    }

    tesmo::AutoreleasePool pool{"legacy dictionary"};
    __Dictionary* dictionary = new __Dictionary();
    Log log;
    std::vector<TrackedRef*> owned;
};

TEST_F(LegacyDictionary, NewDictionaryIsEmptyOfUndefinedKind)
{
    EXPECT_EQ(dictionary->getReferenceCount(), 1u);
    EXPECT_EQ(dictionary->keyKind, KeyKind::Undefined);
    EXPECT_EQ(dictionary->count(), 0u);
    EXPECT_EQ(dictionary->objectForKey("any"), nullptr);
    EXPECT_EQ(dictionary->objectForKey(intptr_t{1}), nullptr);
    // Removing an absent key or a null element is a no-op that leaves the kind Undefined, so a
    // removal does not commit the dictionary to string keys.
    dictionary->removeObjectForKey("any");
    dictionary->removeObjectForElememt(nullptr);
    EXPECT_EQ(dictionary->keyKind, KeyKind::Undefined);
    // What create returns already belongs to the pool, which is why no test releases it.
    EXPECT_TRUE(pool.contains(__Dictionary::create()));
}

TEST_F(LegacyDictionary, StringKeysStoreRetainAndRemove)
{
    TrackedRef* a = make("a");
    TrackedRef* b = make("b");
    dictionary->setObject(a, "first");
    dictionary->setObject(b, std::string("second"));
    // A null object is not stored: the count below stays at 2 and the key is not found.
    dictionary->setObject(nullptr, "third");
    EXPECT_EQ(dictionary->keyKind, KeyKind::String);
    EXPECT_EQ(dictionary->count(), 2u);
    EXPECT_EQ(dictionary->objectForKey("first"), a);
    EXPECT_EQ(dictionary->objectForKey("second"), b);
    EXPECT_EQ(dictionary->objectForKey("third"), nullptr);
    // One reference is the test's and one the dictionary's; removal below gives back the second.
    EXPECT_EQ(a->getReferenceCount(), 2u);

    dictionary->removeObjectForKey("first");
    dictionary->removeObjectForKey("absent");
    EXPECT_EQ(dictionary->objectForKey("first"), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(dictionary->count(), 1u);
}

TEST_F(LegacyDictionary, SettingTheSameObjectAgainChangesNothing)
{
    TrackedRef* a = make("a");
    dictionary->setObject(a, "key");
    // Storing the object already held under the key must neither retain it twice nor add a second
    // entry.
    dictionary->setObject(a, "key");
    EXPECT_EQ(a->getReferenceCount(), 2u);
    EXPECT_EQ(dictionary->count(), 1u);
}

TEST_F(LegacyDictionary, ReplacingReleasesTheOldObjectAfterTheNewOneIsIn)
{
    // Not made through make(), because this object has to die during the test and the fixture
    // would release it again.
    auto* old = new TrackedRef("old", &log);
    dictionary->setObject(old, "key");
    // A second entry makes the change of order visible: the replaced key moves behind it.
    dictionary->setObject(make("other"), "other");
    // The dictionary now holds the last reference, so replacing the object destroys it at once.
    old->release();
    Ref* seenAtDestruction = nullptr;
    // Looks the key up from within the old object's destruction. Finding the replacement there
    // proves that the new entry goes in before the old object is released, so code run by that
    // release sees a consistent dictionary.
    old->onDestroy = [&] { seenAtDestruction = dictionary->objectForKey("key"); };

    TrackedRef* replacement = make("new");
    dictionary->setObject(replacement, "key");
    EXPECT_EQ(log, Log{"old"});
    EXPECT_EQ(seenAtDestruction, replacement);
    EXPECT_EQ(replacement->getReferenceCount(), 2u);
    EXPECT_EQ(dictionary->count(), 2u);
    EXPECT_EQ(stringKeys(dictionary), (std::vector<std::string>{"other", "key"}));
}

TEST_F(LegacyDictionary, LongKeysKeepTheirLast256Characters)
{
    const std::string tail(256, 't');
    // 44 + 256 = 300 characters, of which the first 44 are dropped, leaving exactly the tail as
    // the stored key.
    const std::string longKey = std::string(44, 'h') + tail;
    TrackedRef* a = make("a");
    dictionary->setObject(a, longKey);
    EXPECT_EQ(stringKeys(dictionary), std::vector<std::string>{tail});
    // The lookup shortens the key the same way, so the full key still finds the object.
    EXPECT_EQ(dictionary->objectForKey(longKey), a);
    EXPECT_EQ(dictionary->objectForKey(tail), a);
    // With 255 characters this is a key of its own; shortening does not turn lookup into a suffix
    // search.
    EXPECT_EQ(dictionary->objectForKey(tail.substr(1)), nullptr);

    // Exactly 256 characters is the longest key kept whole.
    const std::string exact(256, 'e');
    dictionary->setObject(a, exact);
    EXPECT_EQ(dictionary->objectForKey(exact), a);
    // These 266 characters shorten to the same tail, so they remove the entry stored under the
    // 300-character key.
    dictionary->removeObjectForKey(std::string(10, 'x') + tail);
    EXPECT_EQ(stringKeys(dictionary), std::vector<std::string>{exact});
}

TEST_F(LegacyDictionary, IntegerKeysUseTheirFullWidth)
{
    TrackedRef* low = make("low");
    TrackedRef* high = make("high");
    const intptr_t lowKey = 5;
    // With a 64-bit intptr_t this is 0x7FFFFFFF00000005, whose low 32 bits equal lowKey. A key cut
    // to 32 bits would make the two collide.
    const auto highKey = static_cast<intptr_t>(INTPTR_MAX - 0xFFFFFFFF + 5);
    dictionary->setObject(low, lowKey);
    dictionary->setObject(high, highKey);
    dictionary->setObject(high, intptr_t{-1});
    EXPECT_EQ(dictionary->keyKind, KeyKind::Integer);
    EXPECT_EQ(dictionary->objectForKey(lowKey), low);
    EXPECT_EQ(dictionary->objectForKey(highKey), high);
    EXPECT_EQ(dictionary->objectForKey(intptr_t{-1}), high);
    dictionary->removeObjectForKey(highKey);
    EXPECT_EQ(dictionary->objectForKey(highKey), nullptr);
    // The object was stored under two keys and counted 3; removing one key gives back one
    // reference.
    EXPECT_EQ(high->getReferenceCount(), 2u);
}

TEST_F(LegacyDictionary, KeysOfTheOtherKindAreIgnored)
{
    TrackedRef* a = make("a");
    dictionary->setObject(a, intptr_t{1});
    // The first store fixed the kind to Integer, so both string stores are dropped without a
    // retain, and the text "1" is not converted to the number 1.
    dictionary->setObject(a, "1");
    dictionary->setObjectUnSafe(a, "1");
    EXPECT_EQ(dictionary->count(), 1u);
    EXPECT_EQ(dictionary->objectForKey("1"), nullptr);
    dictionary->removeObjectForKey("1");
    EXPECT_EQ(dictionary->objectForKey(intptr_t{1}), a);
    EXPECT_EQ(a->getReferenceCount(), 2u);
}

TEST_F(LegacyDictionary, ManyKeysStayReachableAndLeaveInInsertionOrder)
{
    for (int i = 0; i < 1000; ++i)
    {
        auto* object = new TrackedRef(std::to_string(i), &log);
        // The keys are distinct here, so no store has to replace an earlier entry.
        dictionary->setObjectUnSafe(object, "key" + std::to_string(i));
        object->release();
    }
    EXPECT_EQ(dictionary->count(), 1000u);
    // Samples 11 keys, from 0 to 970 in steps of 97.
    for (int i = 0; i < 1000; i += 97)
    {
        auto* found = dynamic_cast<TrackedRef*>(dictionary->objectForKey("key" + std::to_string(i)));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->label(), std::to_string(i));
    }
    dictionary->removeAllObjects();
    // Stops the test on a short log, which the loop below would otherwise read past its end.
    ASSERT_EQ(log.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(log[static_cast<size_t>(i)], std::to_string(i));
    EXPECT_EQ(dictionary->elements, nullptr);
}

// The dictionary's last reference may belong to one of its own objects: emptying it frees that
// object, whose destruction lets the dictionary go while the removal still walks it.
TEST_F(LegacyDictionary, EmptyingADictionaryHeldOnlyByOneOfItsObjectsFinishesBeforeItGoes)
{
    auto* held = new __Dictionary();
    for (const char* label : {"holder", "other"})
    {
        auto* object = new TrackedRef(label, &log);
        held->setObject(object, label);
        // Leaves the dictionary as sole owner, so emptying it destroys the object and logs its
        // label.
        object->release();
    }
    // The callback owns the dictionary's one reference. After the next call the pointer is dead
    // and the test must not use it.
    static_cast<TrackedRef*>(held->objectForKey("holder"))->onDestroy = [held] { held->release(); };
    held->removeAllObjects();
    EXPECT_EQ(log, (Log{"holder", "other"}));
}

TEST_F(LegacyDictionary, DestructionReleasesEveryObject)
{
    auto* object = new TrackedRef("held", &log);
    __Dictionary* other = __Dictionary::create();
    other->setObject(object, intptr_t{3});
    object->release();
    // The pool held the sole reference to the dictionary, so clearing it destroys the dictionary,
    // which in turn releases the object.
    pool.clear();
    EXPECT_EQ(log, Log{"held"});
}

TEST_F(LegacyDictionary, CloneKeepsKindKeysAndOrderOfTheClonableObjects)
{
    dictionary->setObject(__String::create("one"), "b");
    // A tracked object cannot be cloned, so its key is missing from the copy while "b" and "a"
    // keep their insertion order.
    dictionary->setObject(make("plain"), "c");
    dictionary->setObject(__String::create("two"), "a");
    __Dictionary* copy = dictionary->clone();
    EXPECT_EQ(copy->keyKind, KeyKind::String);
    EXPECT_EQ(stringKeys(copy), (std::vector<std::string>{"b", "a"}));
    auto* one = dynamic_cast<__String*>(copy->objectForKey("b"));
    ASSERT_NE(one, nullptr);
    // The copy holds clones, not shared pointers to the original's objects.
    EXPECT_NE(one, dictionary->objectForKey("b"));
    EXPECT_EQ(one->text, "one");

    __Dictionary* integers = __Dictionary::create();
    integers->setObject(__String::create("x"), intptr_t{-9});
    __Dictionary* integerCopy = integers->clone();
    EXPECT_EQ(integerCopy->keyKind, KeyKind::Integer);
    ASSERT_NE(integerCopy->objectForKey(intptr_t{-9}), nullptr);
    // A clone of an empty dictionary has no key to take a kind from and stays Undefined.
    EXPECT_EQ(__Dictionary::create()->clone()->keyKind, KeyKind::Undefined);
}

} // namespace
