#pragma once

#include "core/ScriptEngineProtocol.h"
#include "core/ScriptEvent.h"

#include <atomic>

namespace tesmo
{

class Node;

// Holds the one installed script engine and owns it.
class ScriptEngineManager
{
public:
    static ScriptEngineManager* getInstance();
    // The manager if one exists, without making one.
    static ScriptEngineManager* getInstanceIfCreated() { return s_pSharedScriptEngineManager; }
    static void destroyInstance();
    // Whether the installed engine is a JavaScript one, which hears of every object's death.
    // Readable from any thread: worker threads drop objects too.
    static bool isJavaScriptInstalled() { return s_javaScriptInstalled.load(std::memory_order_relaxed); }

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
    static std::atomic<bool> s_javaScriptInstalled;

    ScriptEngineProtocol* _scriptEngine = nullptr;
    ScriptType _scriptType = ScriptType::None;
};

} // namespace tesmo
