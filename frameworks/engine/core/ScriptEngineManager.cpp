/*
 * Owns the installed script engine and turns node life-cycle steps into script events for it.
 * Installing an engine deletes the previous one and caches the script type and the JavaScript
 * flag, so both can be read without calling the engine. The static senders look the engine up on
 * each call and share one helper that packs the event.
 */
#include "core/ScriptEngineManager.h"

namespace tesmo
{

ScriptEngineManager* ScriptEngineManager::s_pSharedScriptEngineManager = nullptr;
std::atomic<bool> ScriptEngineManager::s_javaScriptInstalled{false};

ScriptEngineManager* ScriptEngineManager::getInstance()
{
    if (s_pSharedScriptEngineManager == nullptr)
        s_pSharedScriptEngineManager = new ScriptEngineManager();
    return s_pSharedScriptEngineManager;
}

void ScriptEngineManager::destroyInstance()
{
    // The pointer is cleared only after the delete, so a getInstance() call made while the engine
    // dies gets this manager, with its engine already null, instead of creating a new one.
    delete s_pSharedScriptEngineManager;
    s_pSharedScriptEngineManager = nullptr;
}

ScriptEngineManager::~ScriptEngineManager()
{
    removeScriptEngine();
}

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* engine)
{
    // Without this check, reinstalling the current engine would delete it and then store the
    // dangling pointer.
    if (engine == _scriptEngine)
        return;
    removeScriptEngine();
    _scriptEngine = engine;
    _scriptType = engine != nullptr ? engine->getScriptType() : ScriptType::None;
    s_javaScriptInstalled = _scriptType == ScriptType::JavaScript;
}

void ScriptEngineManager::removeScriptEngine()
{
    // Cleared before the delete: objects dying inside the engine's destructor must
    // not call back into a half-destroyed engine.
    ScriptEngineProtocol* engine = _scriptEngine;
    _scriptEngine = nullptr;
    _scriptType = ScriptType::None;
    s_javaScriptInstalled = false;
    delete engine;
}

int ScriptEngineManager::sendNodeEvent(ScriptEngineProtocol* engine, Node* node, ScriptNodeAction action)
{
    // The record points at this local, so the event's data is valid only until sendEvent returns.
    int actionCode = static_cast<int>(action);
    ScriptObjectRecord record{node, &actionCode};
    ScriptEvent event{ScriptEventType::Node, &record};
    return engine->sendEvent(&event);
}

int ScriptEngineManager::sendNodeEventToLua(Node* node, ScriptNodeAction action)
{
    ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
    if (engine == nullptr)
        return 0;
    return sendNodeEvent(engine, node, action);
}

bool ScriptEngineManager::sendNodeEventToJS(Node* node, ScriptNodeAction action)
{
    ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
    if (engine == nullptr)
        return false;
    // The script itself started this change, so it already knows: only reset the flag.
    if (engine->isCalledFromScript())
    {
        engine->setCalledFromScript(false);
        return false;
    }
    return sendNodeEvent(engine, node, action) != 0;
}

bool ScriptEngineManager::sendNodeEventToJSExtended(Node* node, ScriptNodeAction action)
{
    ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
    // Unlike sendNodeEventToJS, this leaves the called-from-script flag set, so a later
    // sendNodeEventToJS still sees it and skips its own event.
    if (engine == nullptr || engine->isCalledFromScript())
        return false;
    return sendNodeEvent(engine, node, action) != 0;
}

} // namespace tesmo
