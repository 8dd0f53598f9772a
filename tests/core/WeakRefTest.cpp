/*
 * Checks that weak handles do not keep a reference-counted object alive and read null once it is
 * deleted. The tests make handles by copy, move, assignment and reset, then release the object's
 * only reference and look at them again. A null handle is not always an expired one: expired() is
 * true after the watched object has died, but false for a handle that was cleared or moved from.
 */
#include "core/WeakRef.h"

#include "support/TrackedRef.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{

using tesmo::WeakRef;
using tesmo::test::TrackedRef;

TEST(WeakRef, EveryCopyReadsNullOnceTheObjectDies)
{
    auto* object = new TrackedRef();
    WeakRef<TrackedRef> first(object);
    WeakRef<TrackedRef> copied = first;
    WeakRef<TrackedRef> source(object);
    WeakRef<TrackedRef> moved = std::move(source);
    WeakRef<TrackedRef> assigned;
    assigned = copied;
    EXPECT_EQ(first.get(), object);
    EXPECT_EQ(moved.get(), object);
    EXPECT_EQ(source.get(), nullptr) << "a moved-from handle holds nothing";
    EXPECT_EQ(object->getReferenceCount(), 1u) << "a weak handle never retains";

    object->release();
    // The move emptied source while the object was alive, so its death does not concern this
    // handle.
    EXPECT_FALSE(source.expired());
    for (const auto* handle : {&first, &copied, &moved, &assigned})
    {
        EXPECT_EQ(handle->get(), nullptr);
        EXPECT_FALSE(*handle);
        EXPECT_TRUE(handle->expired());
    }
}

TEST(WeakRef, HandlesOutlivingOrOutlivedByTheObjectFreeTheirWatch)
{
    // Under LeakSanitizer a watch kept by nobody shows up as a leak; one freed early as a
    // use-after-free.
    auto* object = new TrackedRef();
    {
        // Here the handle goes first and the object lives on; further down the object dies first.
        WeakRef<TrackedRef> gone(object);
    }
    WeakRef<TrackedRef> kept(object);
    kept = nullptr;
    EXPECT_FALSE(kept.expired()) << "a cleared handle watches nothing";
    kept.reset(object);
    object->release();
    EXPECT_EQ(kept.get(), nullptr);

    auto* other = new TrackedRef();
    // A handle whose object has died can be given a new one to watch.
    kept = other;
    EXPECT_EQ(kept.get(), other);
    other->release();
    EXPECT_EQ(kept.get(), nullptr);
}

TEST(WeakRef, ACopiedObjectIsWatchedApartFromItsOriginal)
{
    auto* original = new TrackedRef();
    WeakRef<TrackedRef> toOriginal(original);
    // Copying an object must not copy its watch: if both shared one, releasing the original would
    // make toCopy read null too.
    auto* copy = new TrackedRef(*original);
    WeakRef<TrackedRef> toCopy(copy);
    original->release();
    EXPECT_EQ(toOriginal.get(), nullptr);
    EXPECT_EQ(toCopy.get(), copy);
    copy->release();
}

} // namespace
