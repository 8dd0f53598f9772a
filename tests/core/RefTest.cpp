/*
 * Checks how a reference-counted object gets its identity, counts its owners and tells a script
 * engine that it is gone. TrackedRef runs an onDestroy hook as it is destroyed and the recording
 * engine keeps the address of each object it is told of, so a test drops the last reference and
 * then compares what both noted. The tests that touch the process-wide engine share a fixture that
 * takes it out again.
 */
#include "core/Ref.h"
#include "core/AutoreleasePool.h"
#include "core/ScriptEngineManager.h"

#include "support/RecordingScriptEngine.h"
#include "support/TrackedRef.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using tesmo::ScriptEngineManager;
using tesmo::ScriptType;
using tesmo::test::RecordingScriptEngine;
using tesmo::test::TrackedRef;

TEST(Ref, UniqueIdsFollowConstructionOrder)
{
    auto first = std::make_unique<TrackedRef>();
    auto second = std::make_unique<TrackedRef>();
    auto third = std::make_unique<TrackedRef>();
    // Only the distance between ids is fixed, since other objects of the process may have drawn
    // from the same counter before this test.
    EXPECT_GE(first->_ID, 1u);
    EXPECT_EQ(second->_ID, first->_ID + 1);
    EXPECT_EQ(third->_ID, first->_ID + 2);
    EXPECT_EQ(first->_luaID, 0);
    EXPECT_EQ(first->_scriptObject, nullptr);
}

TEST(Ref, CopyIsANewObjectWithItsOwnIdentity)
{
    TrackedRef original;
    // Raises the count to 2, so a copy or an assignment that took the count over would show in the
    // checks below.
    original.retain();
    original._luaID = static_cast<int>(original._ID);
    TrackedRef copy(original);
    EXPECT_EQ(copy.getReferenceCount(), 1u);
    EXPECT_GT(copy._ID, original._ID);
    EXPECT_EQ(copy._luaID, 0);

    TrackedRef assigned;
    const unsigned int assignedId = assigned._ID;
    assigned = original;
    EXPECT_EQ(assigned._ID, assignedId);
    EXPECT_EQ(assigned.getReferenceCount(), 1u);
    EXPECT_EQ(assigned._luaID, 0);
    // Back to script id 0 and a count of 1 before the scope ends: these objects live on the stack,
    // so a release must never bring them to zero.
    original._luaID = 0;
    original.release();
}

TEST(Ref, ReleaseDeletesAtZeroAndAutoreleaseKeepsTheCount)
{
    tesmo::AutoreleasePool pool("ref test");
    bool destroyed = false;
    auto* object = new TrackedRef();
    object->onDestroy = [&destroyed] { destroyed = true; };
    object->retain();
    EXPECT_EQ(object->getReferenceCount(), 2u);
    EXPECT_EQ(object->autorelease(), object);
    // Autorelease only promises a later release: the count goes 1, 2 with retain, still 2 here, 1
    // after release, and 0 when the pool is cleared.
    EXPECT_EQ(object->getReferenceCount(), 2u);
    object->release();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    pool.clear();
    EXPECT_TRUE(destroyed);
}

class RefScriptEngine : public ::testing::Test
{
protected:
    void TearDown() override { RecordingScriptEngine::uninstall(); }
};

TEST_F(RefScriptEngine, LuaIdTellsTheEngineOnceAfterDerivedDestructors)
{
    RecordingScriptEngine* engine = RecordingScriptEngine::install(ScriptType::Lua);
    bool derivedDone = false;
    std::vector<bool> derivedDoneWhenTold;
    // Notes at each call whether onDestroy had already run, so a single true proves both the order
    // and that there was one call.
    engine->onRemoveObject = [&](tesmo::Ref*) { derivedDoneWhenTold.push_back(derivedDone); };

    auto* object = new TrackedRef();
    object->_luaID = static_cast<int>(object->_ID);
    object->onDestroy = [&derivedDone] { derivedDone = true; };
    const void* address = object;
    object->release();

    EXPECT_EQ(engine->removedObjects, std::vector<const void*>{address});
    EXPECT_EQ(derivedDoneWhenTold, std::vector<bool>{true});
}

TEST_F(RefScriptEngine, LuaIdZeroMakesNoCallToALuaEngine)
{
    RecordingScriptEngine* engine = RecordingScriptEngine::install(ScriptType::Lua);
    (new TrackedRef())->release();
    EXPECT_TRUE(engine->calls.empty());
}

TEST_F(RefScriptEngine, JavaScriptEngineHearsOfEveryObject)
{
    RecordingScriptEngine* engine = RecordingScriptEngine::install(ScriptType::JavaScript);
    auto* object = new TrackedRef();
    const void* address = object;
    object->release();
    EXPECT_EQ(engine->removedObjects, std::vector<const void*>{address});
}

TEST_F(RefScriptEngine, LuaIdWithoutAnEngineIsHarmless)
{
    ScriptEngineManager::getInstance()->removeScriptEngine();
    auto* object = new TrackedRef();
    object->_luaID = static_cast<int>(object->_ID);
    object->release();
    EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), nullptr);
}

} // namespace

namespace
{

// Loader threads drop data objects no script ever held while the main thread may be making the
// manager or replacing its engine: such a death must read nothing of the script side.
TEST_F(RefScriptEngine, AnObjectNoScriptHoldsLeavesTheScriptSideUnread)
{
    // With the manager gone, getInstanceIfCreated shows whether the release made a new one;
    // getInstance would create it and hide that.
    ScriptEngineManager::destroyInstance();
    (new TrackedRef())->release();
    EXPECT_EQ(ScriptEngineManager::getInstanceIfCreated(), nullptr);
}

} // namespace
