#pragma once

#include "core/ScriptEngineProtocol.h"
#include "core/ScriptEvent.h"

namespace tesmo
{

class Node;

// Holds the one installed script engine and owns it.
class ScriptEngineManager
{
public:
    static ScriptEngineManager* getInstance();
    static void destroyInstance();

    ScriptEngineManager(const ScriptEngineManager&) = delete;
    ScriptEngineManager& operator=(const ScriptEngineManager&) = delete;

    // Null while no engine is installed.
    ScriptEngineProtocol* getScriptEngine() const { return _scriptEngine; }
    // Installs the engine and deletes the previous one; installing the current one changes nothing.
    // An engine's script type is fixed for its life and is read once, here.
    void setScriptEngine(ScriptEngineProtocol* engine);
    // Deletes the installed engine, leaving none.
    void removeScriptEngine();
    // The installed engine's script type, or None without an engine; asks the engine nothing.
    ScriptType getInstalledScriptType() const { return _scriptType; }

    // Each returns 0 / false without an installed engine.
    static int sendNodeEventToLua(Node* node, ScriptNodeAction action);
    static bool sendNodeEventToJS(Node* node, ScriptNodeAction action);
    static bool sendNodeEventToJSExtended(Node* node, ScriptNodeAction action);

private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager();

    static int sendNodeEvent(ScriptEngineProtocol* engine, Node* node, ScriptNodeAction action);

    static ScriptEngineManager* s_pSharedScriptEngineManager;

    ScriptEngineProtocol* _scriptEngine = nullptr;
    ScriptType _scriptType = ScriptType::None;
};

} // namespace tesmo
