/*
 * Checks how handler entries get their ids and how they give their script handler back to the
 * engine when destroyed. Entries belong to the fixture's autorelease pool, so clearing the pool is
 * what triggers destruction.
 */
#include "core/ScriptHandlerEntry.h"
#include "core/AutoreleasePool.h"

#include "support/RecordingScriptEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using tesmo::ScriptHandlerEntry;
using tesmo::test::RecordingScriptEngine;

class ScriptHandlerEntryTest : public ::testing::Test
{
protected:
    void TearDown() override { RecordingScriptEngine::uninstall(); }

    tesmo::AutoreleasePool pool{"entries"};
};

TEST_F(ScriptHandlerEntryTest, EntryIdsCountUpWhateverTheHandler)
{
    ScriptHandlerEntry* first = ScriptHandlerEntry::create(40);
    ScriptHandlerEntry* second = ScriptHandlerEntry::create(0);
    ScriptHandlerEntry* third = ScriptHandlerEntry::create(40);
    // Only a lower bound is checked for the first id, since entries created earlier in the process
    // may have advanced the counter.
    EXPECT_GE(first->getEntryId(), 1);
    EXPECT_EQ(second->getEntryId(), first->getEntryId() + 1);
    EXPECT_EQ(third->getEntryId(), first->getEntryId() + 2);
    EXPECT_EQ(third->getHandler(), 40);
}

TEST_F(ScriptHandlerEntryTest, DestructionFreesANonZeroHandlerOnly)
{
    RecordingScriptEngine* engine = RecordingScriptEngine::install();
    ScriptHandlerEntry::create(12);
    ScriptHandlerEntry::create(0);
    // Must happen while the engine is still installed, otherwise the removal would have nowhere to
    // be recorded.
    pool.clear();
    EXPECT_EQ(engine->removedHandlers, std::vector<int>{12});
    EXPECT_EQ(engine->calls, std::vector<std::string>{"removeScriptHandler"});
}

TEST_F(ScriptHandlerEntryTest, DestructionWithoutAnEngineIsHarmless)
{
    ScriptHandlerEntry::create(12);
    pool.clear();
    SUCCEED();
}

} // namespace
