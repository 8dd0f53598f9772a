/*
 * Checks how tesmo::Map counts references to its values: it takes one on insert or copy and gives
 * it back on replacement, erasure, clearing or destruction. The tests release their own reference
 * after inserting, so the map is the last holder, and a log that gains the object's name shows
 * when it let go.
 */
#include "core/Map.h"

#include "support/TrackedRef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using tesmo::test::TrackedRef;
using Log = std::vector<std::string>;

TEST(Map, ReinsertingTheOnlyHeldObjectKeepsItAlive)
{
    Log log;
    tesmo::Map<std::string, TrackedRef*> map;
    auto* only = new TrackedRef("only", &log);
    map.insert("key", only);
    only->release();

    // The map's reference is the only one left, so giving back the old value before retaining the
    // new one would free the object being inserted.
    map.insert("key", only);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(only->getReferenceCount(), 1u);

    auto* next = new TrackedRef("next", &log);
    map.insert("key", next);
    next->release();
    EXPECT_EQ(log, Log{"only"});
    EXPECT_EQ(map.at("key"), next);
}

TEST(Map, LookupsAndErasure)
{
    Log log;
    tesmo::Map<int, TrackedRef*> map;
    EXPECT_EQ(map.maxLoadFactor(), 1.0f);
    auto* object = new TrackedRef("seven", &log);
    map.insert(7, object);
    // A null value is not stored: the size below stays 1.
    map.insert(8, nullptr);
    object->release();

    EXPECT_EQ(map.at(3), nullptr);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.find(3), map.end());
    EXPECT_EQ(map.erase(3), 0u);
    EXPECT_EQ(map.keys(object), std::vector<int>{7});
    EXPECT_EQ(map.erase(7), 1u);
    EXPECT_EQ(log, Log{"seven"});
    EXPECT_TRUE(map.empty());
}

TEST(Map, CopiesRetainAndClearOrDestructionRelease)
{
    Log log;
    int marker = 0;
    auto* value = new TrackedRef("value", &log);
    {
        tesmo::Map<const void*, TrackedRef*> map;
        map.insert(&marker, value);
        value->release();
        {
            tesmo::Map<const void*, TrackedRef*> copy(map);
            EXPECT_EQ(value->getReferenceCount(), 2u);
            tesmo::Map<const void*, TrackedRef*>& alias = copy;
            // A self-assignment: clearing the target first would lose the entry. The count stays
            // 2, one for each map.
            copy = alias;
            EXPECT_EQ(value->getReferenceCount(), 2u);
            copy.clear();
            EXPECT_EQ(value->getReferenceCount(), 1u);
            copy = map;
            EXPECT_EQ(copy.at(&marker), value);
        }
        EXPECT_EQ(value->getReferenceCount(), 1u);
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, Log{"value"});
}

} // namespace
