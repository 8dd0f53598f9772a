#pragma once

#include "core/ScriptEngineProtocol.h"
#include "core/ScriptEvent.h"

#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{

// A script engine that records what the engine core asks of it. Install it with
// install(), which hands ownership to ScriptEngineManager; uninstall() deletes it.
class RecordingScriptEngine : public ScriptEngineProtocol
{
public:
    // One sendEvent call, with the parts of its record that outlive the call.
    struct SentEvent
    {
        ScriptEventType type;
        void* nativeObject = nullptr; // of object, touch, touches and key records
        int code = -1;                // node action, touch phase, key code or timer handler
    };

    // The script type is fixed for the engine's life, as ScriptEngineManager expects.
    explicit RecordingScriptEngine(ScriptType type = ScriptType::Lua);
    ~RecordingScriptEngine() override;

    // Creates an engine and installs it in ScriptEngineManager, replacing any other.
    static RecordingScriptEngine* install(ScriptType type = ScriptType::Lua);
    // Deletes whatever engine is installed.
    static void uninstall();

    void setSendEventResult(int result) { _sendEventResult = result; }

    ScriptType getScriptType() override;
    void removeScriptObjectByObject(Ref* object) override;
    void removeScriptHandler(int handler) override;
    int reallocateScriptHandler(int handler) override;
    int executeString(const char* codes) override;
    int executeScriptFile(const char* filename) override;
    int executeGlobalFunction(const char* functionName) override;
    int sendEvent(ScriptEvent* event) override;
    bool handleAssert(const char* message) override;
    void setCalledFromScript(bool calledFromScript) override;
    bool isCalledFromScript() override;
    bool parseConfig(ConfigType type, const std::string& text) override;

    // Every call, by operation name, in call order (getScriptType included).
    std::vector<std::string> calls;
    std::vector<const void*> removedObjects;
    std::vector<int> removedHandlers;
    std::vector<SentEvent> sentEvents;
    std::vector<std::string> texts; // arguments of the execute, assert and config calls

    // Runs inside sendEvent, after the event is recorded, as a script handler would.
    std::function<void(const SentEvent&)> onSendEvent;
    // Runs inside removeScriptObjectByObject, while the object is being destroyed.
    std::function<void(Ref*)> onRemoveObject;
    // Set to true when this engine is deleted.
    bool* destroyedFlag = nullptr;

private:
    static SentEvent describe(const ScriptEvent& event);

    const ScriptType _scriptType;
    int _sendEventResult = 0;
    bool _calledFromScript = false;
};

} // namespace tesmo::test
