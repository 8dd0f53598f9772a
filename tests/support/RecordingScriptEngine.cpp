/*
 * Stands in for a real script engine: each overridden operation first appends its own name to
 * calls, keeps its arguments where they matter, and answers with a fixed or preset value without
 * running any script. Events take a longer path, through sendEvent, which flattens the typed
 * record behind the event into a SentEvent before the test's hook sees it. Nothing here locks, so
 * the calls and the test's reads of the vectors belong on one thread.
 */
#include "support/RecordingScriptEngine.h"

#include "core/ScriptEngineManager.h"

namespace tesmo::test
{

RecordingScriptEngine::RecordingScriptEngine(ScriptType type) : _scriptType(type) {}

RecordingScriptEngine::~RecordingScriptEngine()
{
    // The flag is the test's own variable and must outlive the engine, which the manager deletes
    // at a time of its choosing.
    if (destroyedFlag != nullptr)
        *destroyedFlag = true;
}

RecordingScriptEngine* RecordingScriptEngine::install(ScriptType type)
{
    auto* engine = new RecordingScriptEngine(type);
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    engine->calls.clear(); // the manager's one look at the script type is not the test's concern
    // The pointer returned does not own the engine; it dangles once uninstall() or another
    // install() has deleted it.
    return engine;
}

void RecordingScriptEngine::uninstall()
{
    ScriptEngineManager::getInstance()->removeScriptEngine();
}

ScriptType RecordingScriptEngine::getScriptType()
{
    calls.emplace_back("getScriptType");
    return _scriptType;
}

void RecordingScriptEngine::removeScriptObjectByObject(Ref* object)
{
    calls.emplace_back("removeScriptObjectByObject");
    // Kept as a bare address for comparison only, since the object may be gone by the time a test
    // reads the list.
    removedObjects.push_back(object);
    if (onRemoveObject)
        onRemoveObject(object);
}

void RecordingScriptEngine::removeScriptHandler(int handler)
{
    calls.emplace_back("removeScriptHandler");
    removedHandlers.push_back(handler);
}

int RecordingScriptEngine::reallocateScriptHandler(int handler)
{
    calls.emplace_back("reallocateScriptHandler");
    return handler;
}

int RecordingScriptEngine::executeString(const char* codes)
{
    calls.emplace_back("executeString");
    // A null argument is stored as "", because a std::string must not be built from null; the
    // entry still lines up with its call.
    texts.emplace_back(codes != nullptr ? codes : "");
    return 0;
}

int RecordingScriptEngine::executeScriptFile(const char* filename)
{
    calls.emplace_back("executeScriptFile");
    texts.emplace_back(filename != nullptr ? filename : "");
    return 0;
}

int RecordingScriptEngine::executeGlobalFunction(const char* functionName)
{
    calls.emplace_back("executeGlobalFunction");
    texts.emplace_back(functionName != nullptr ? functionName : "");
    return 0;
}

// Reads the record by the type the event claims, so event.data must be non-null and point at the
// record belonging to that type.
RecordingScriptEngine::SentEvent RecordingScriptEngine::describe(const ScriptEvent& event)
{
    // Starts with a null nativeObject and code -1; a field that the matching case does not set
    // keeps that default.
    SentEvent sent{event.type};
    switch (event.type)
    {
    case ScriptEventType::Node:
    case ScriptEventType::Component:
    {
        const auto* record = static_cast<const ScriptObjectRecord*>(event.data);
        sent.nativeObject = record->nativeObject;
        // The value is optional here: without one, code stays -1, while an action of 0 is recorded
        // as 0.
        if (record->value != nullptr)
            sent.code = *static_cast<const int*>(record->value);
        break;
    }
    case ScriptEventType::MenuItemClicked:
    case ScriptEventType::CallFunc:
    case ScriptEventType::Accelerometer:
    case ScriptEventType::Control:
        sent.nativeObject = static_cast<const ScriptObjectRecord*>(event.data)->nativeObject;
        break;
    case ScriptEventType::Schedule:
        sent.code = static_cast<const ScriptTimerRecord*>(event.data)->handler;
        break;
    case ScriptEventType::LayerTouch:
    {
        const auto* record = static_cast<const ScriptTouchRecord*>(event.data);
        sent.nativeObject = record->nativeObject;
        sent.code = record->actionType;
        break;
    }
    case ScriptEventType::LayerTouches:
    {
        const auto* record = static_cast<const ScriptTouchesRecord*>(event.data);
        sent.nativeObject = record->nativeObject;
        sent.code = record->actionType;
        break;
    }
    case ScriptEventType::Keypad:
    {
        const auto* record = static_cast<const ScriptKeyRecord*>(event.data);
        sent.nativeObject = record->nativeObject;
        sent.code = record->keyCode;
        break;
    }
    case ScriptEventType::Common:
        sent.code = static_cast<const ScriptCommonRecord*>(event.data)->handler;
        break;
    }
    return sent;
}

int RecordingScriptEngine::sendEvent(ScriptEvent* event)
{
    calls.emplace_back("sendEvent");
    // Such a call shows up in calls but not in sentEvents, runs no hook and returns 0 whatever
    // result was preset.
    if (event == nullptr || event->data == nullptr)
        return 0;
    sentEvents.push_back(describe(*event));
    if (onSendEvent)
        onSendEvent(sentEvents.back());
    // Read after the hook has run, so a hook can choose this call's answer through
    // setSendEventResult().
    return _sendEventResult;
}

bool RecordingScriptEngine::handleAssert(const char* message)
{
    calls.emplace_back("handleAssert");
    texts.emplace_back(message != nullptr ? message : "");
    return true;
}

void RecordingScriptEngine::setCalledFromScript(bool calledFromScript)
{
    calls.emplace_back("setCalledFromScript");
    _calledFromScript = calledFromScript;
}

bool RecordingScriptEngine::isCalledFromScript()
{
    calls.emplace_back("isCalledFromScript");
    return _calledFromScript;
}

bool RecordingScriptEngine::parseConfig(ConfigType /*type*/, const std::string& text)
{
    calls.emplace_back("parseConfig");
    texts.push_back(text);
    return true;
}

} // namespace tesmo::test
