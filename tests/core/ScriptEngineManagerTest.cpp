/*
 * Drives the ScriptEngineManager singleton with a recording engine that logs the events it
 * receives and answers with a preset result. Installing an engine also registers it with the
 * manager, so the static send functions reach it without being handed a pointer. That registration
 * is process-wide state, which is why the fixture uninstalls the engine after each test. The last
 * two tests need no manager: they pin down the base protocol's flag methods and the fixed-size
 * name buffers of a record.
 */
#include "core/ScriptEngineManager.h"
#include "core/ScriptEvent.h"

#include "support/RecordingScriptEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo
{
class Node;
} // namespace tesmo

namespace
{

using tesmo::Node;
using tesmo::ScriptEngineManager;
using tesmo::ScriptEventType;
using tesmo::ScriptNodeAction;
using tesmo::ScriptType;
using tesmo::test::RecordingScriptEngine;

// Node is only ever passed through as an address here.
Node* fakeNode()
{
    // Static, so that each call returns the same address and a test can compare a recorded pointer
    // with a fresh call. It must never be dereferenced as a Node.
    static int storage;
    return reinterpret_cast<Node*>(&storage);
}

class ScriptEngineManagerTest : public ::testing::Test
{
protected:
    void TearDown() override { RecordingScriptEngine::uninstall(); }

    ScriptEngineManager* manager = ScriptEngineManager::getInstance();
};

TEST_F(ScriptEngineManagerTest, InstallingTheSameEngineKeepsItAnotherReplacesIt)
{
    bool firstDestroyed = false;
    RecordingScriptEngine* first = RecordingScriptEngine::install();
    first->destroyedFlag = &firstDestroyed;

    // The engine is already installed, so this passes the manager its own pointer. Destroying the
    // old engine without comparing first would leave the manager holding a dangling pointer.
    manager->setScriptEngine(first);
    EXPECT_FALSE(firstDestroyed);
    EXPECT_EQ(manager->getScriptEngine(), first);

    RecordingScriptEngine* second = RecordingScriptEngine::install(ScriptType::JavaScript);
    EXPECT_TRUE(firstDestroyed);
    EXPECT_EQ(manager->getScriptEngine(), second);
    EXPECT_EQ(manager->getInstalledScriptType(), ScriptType::JavaScript);

    manager->removeScriptEngine();
    EXPECT_EQ(manager->getScriptEngine(), nullptr);
    EXPECT_EQ(manager->getInstalledScriptType(), ScriptType::None);
}

TEST_F(ScriptEngineManagerTest, NodeEventToLuaCarriesTheNodeAndActionCode)
{
    EXPECT_EQ(ScriptEngineManager::sendNodeEventToLua(fakeNode(), ScriptNodeAction::Enter), 0);

    RecordingScriptEngine* engine = RecordingScriptEngine::install();
    // Any non-zero value works here: it can't be confused with the 0 returned when no engine is
    // installed.
    engine->setSendEventResult(7);
    EXPECT_EQ(ScriptEngineManager::sendNodeEventToLua(fakeNode(), ScriptNodeAction::Cleanup), 7);
    ASSERT_EQ(engine->sentEvents.size(), 1u);
    EXPECT_EQ(engine->sentEvents[0].type, ScriptEventType::Node);
    EXPECT_EQ(engine->sentEvents[0].nativeObject, static_cast<void*>(fakeNode()));
    // The action crosses to the script as a plain integer, so the numeric value of Cleanup matters
    // to handlers.
    EXPECT_EQ(engine->sentEvents[0].code, 4);
}

TEST_F(ScriptEngineManagerTest, NodeEventToJavaScriptSkipsChangesTheScriptMadeItself)
{
    RecordingScriptEngine* engine = RecordingScriptEngine::install(ScriptType::JavaScript);
    engine->setSendEventResult(1);

    engine->setCalledFromScript(true);
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventToJS(fakeNode(), ScriptNodeAction::Exit));
    EXPECT_TRUE(engine->sentEvents.empty());
    EXPECT_FALSE(engine->isCalledFromScript()); // reset by the skipped send

    EXPECT_TRUE(ScriptEngineManager::sendNodeEventToJS(fakeNode(), ScriptNodeAction::Exit));
    EXPECT_EQ(engine->sentEvents.size(), 1u);

    // Here the flag blocks the send but survives it, so it has to be cleared by hand below before
    // the next send can go through.
    engine->setCalledFromScript(true);
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventToJSExtended(fakeNode(), ScriptNodeAction::Enter));
    EXPECT_TRUE(engine->isCalledFromScript()); // the extended form leaves the flag alone
    engine->setCalledFromScript(false);
    engine->setSendEventResult(0);
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventToJSExtended(fakeNode(), ScriptNodeAction::Enter));
    // One event comes from the plain send and one from the last extended send. That last call
    // returned false because the engine answered 0, not because it was skipped.
    EXPECT_EQ(engine->sentEvents.size(), 2u);
}

TEST(ScriptEngineProtocol, BaseCalledFromScriptFlagIsInert)
{
    // Leaves the flag's setter and getter alone, so both calls below run the base versions.
    struct MinimalEngine : tesmo::ScriptEngineProtocol
    {
        ScriptType getScriptType() override { return ScriptType::Lua; }
        void removeScriptObjectByObject(tesmo::Ref*) override {}
        void removeScriptHandler(int) override {}
        int reallocateScriptHandler(int handler) override { return handler; }
        int executeString(const char*) override { return 0; }
        int executeScriptFile(const char*) override { return 0; }
        int executeGlobalFunction(const char*) override { return 0; }
        int sendEvent(tesmo::ScriptEvent*) override { return 0; }
        bool handleAssert(const char*) override { return false; }
        bool parseConfig(ConfigType, const std::string&) override { return false; }
    } engine;
    engine.setCalledFromScript(true);
    EXPECT_FALSE(engine.isCalledFromScript());
}

TEST(ScriptCommonRecord, NamesAreCutToFitAndAlwaysTerminated)
{
    const std::string longName(100, 'n');
    const struct
    {
        const char* given;
        std::string expected;
    } cases[] = {
        {nullptr, ""},
        {"", ""},
        {"tableCellTouched", "tableCellTouched"},
        {longName.c_str(), std::string(63, 'n')},
    };
    for (const auto& testCase : cases)
    {
        tesmo::ScriptCommonRecord record(5, testCase.given, nullptr, testCase.given);
        EXPECT_EQ(record.handler, 5);
        EXPECT_EQ(std::string(record.eventName), testCase.expected);
        EXPECT_EQ(std::string(record.eventSourceClassName), testCase.expected);
        // The whole tail must be zero, not just the terminator: for the 16-character name the
        // check starts at index 16. The bound also indexes eventSourceClassName, which therefore
        // must be at least as long as eventName.
        for (size_t i = testCase.expected.size(); i < sizeof(record.eventName); ++i)
        {
            EXPECT_EQ(record.eventName[i], '\0');
            EXPECT_EQ(record.eventSourceClassName[i], '\0');
        }
    }
}

} // namespace
