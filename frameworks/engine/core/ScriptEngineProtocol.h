#pragma once

#include <cstdint>
#include <string>

namespace tesmo
{

class Ref;
struct ScriptEvent;

// Which script language an engine runs; nodes record it when they are built.
enum class ScriptType : int32_t
{
    None = 0,
    Lua = 1,
    JavaScript = 2,
};

// The engine's only view of a script language. The installed implementation is
// owned by ScriptEngineManager.
class ScriptEngineProtocol
{
public:
    // What a configuration text handed to parseConfig describes.
    enum class ConfigType : int32_t
    {
        None = 0,
        Studio = 1,
    };

    ScriptEngineProtocol() = default;
    virtual ~ScriptEngineProtocol() = default;

    ScriptEngineProtocol(const ScriptEngineProtocol&) = delete;
    ScriptEngineProtocol& operator=(const ScriptEngineProtocol&) = delete;

    virtual ScriptType getScriptType() = 0;
    // A native object is dying: drop its script-side entry and every handler registered for it.
    virtual void removeScriptObjectByObject(Ref* object) = 0;
    virtual void removeScriptHandler(int handler) = 0;
    // Gives the script function behind a handler id a second id.
    virtual int reallocateScriptHandler(int handler) = 0;
    virtual int executeString(const char* codes) = 0;
    virtual int executeScriptFile(const char* filename) = 0;
    virtual int executeGlobalFunction(const char* functionName) = 0;
    // Returns 0 when nothing handled the event.
    virtual int sendEvent(ScriptEvent* event) = 0;
    virtual bool handleAssert(const char* message) = 0;
    virtual void setCalledFromScript(bool /*calledFromScript*/) {}
    virtual bool isCalledFromScript() { return false; }
    virtual bool parseConfig(ConfigType type, const std::string& text) = 0;
};

} // namespace tesmo
