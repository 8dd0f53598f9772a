#pragma once

#include "core/ScriptEngineProtocol.h"
#include "core/ScriptEvent.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

#include <functional>
#include <lua.hpp>
#include <string>
#include <vector>

namespace tesmo
{

class CallFunc;
class Layer;
class LuaStack;
class MenuItem;
class Node;
class __NotificationCenter;

// The script engine: turns script events (sendEvent) and handler events (handleEvent) into
// calls of the Lua functions registered for the sending object in ScriptHandlerMgr, and runs
// script text, files and global functions. Every call runs under the scripts' error handler
// and leaves the Lua stack empty; an event without a handler calls nothing and gives 0.
//
// Engine objects reach this class as untyped addresses (the event records) and go to Lua as
// user data of their class; as everywhere tolua++ carries them, a Ref-derived class that
// crosses into Lua has its Ref part at the object's own address.
class LuaEngine : public ScriptEngineProtocol
{
public:
    // The engine, created on first use with its stack; creation runs "DeprecatedEnum.lua",
    // "DeprecatedClass.lua" and "Deprecated.lua".
    static LuaEngine* getInstance();
    // The engine when it exists; never creates it.
    static LuaEngine* getInstanceIfCreated();

    ~LuaEngine() override;

    LuaStack* getLuaStack() const { return _stack; }

    ScriptType getScriptType() override { return ScriptType::Lua; }
    // Neutralises the object's user data and drops every handler it had.
    void removeScriptObjectByObject(Ref* object) override;
    void removeScriptHandler(int handler) override;
    int reallocateScriptHandler(int handler) override;
    int executeString(const char* codes) override;
    int executeScriptFile(const char* filename) override;
    int executeGlobalFunction(const char* functionName) override;
    int sendEvent(ScriptEvent* event) override;
    bool handleAssert(const char* msg) override;
    // Hands the text to the global __onParseConfig(type, text) when scripts define it; whether
    // that returned a non-zero result.
    bool parseConfig(ConfigType type, const std::string& str) override;

    virtual void addSearchPath(const char* path);
    virtual void addLuaLoader(lua_CFunction func);
    virtual int reload(const char* moduleFileName);

    // These events arrive through sendEvent; the direct forms do nothing and give 0.
    virtual int executeNodeEvent(Node* node, int action);
    virtual int executeMenuItemEvent(MenuItem* menuItem);
    // Calls the centre's script observer of the name with the name.
    virtual int executeNotificationEvent(__NotificationCenter* notificationCenter, const char* name);
    virtual int executeCallFuncActionEvent(CallFunc* func, Ref* target = nullptr);
    // Calls the handler with the elapsed seconds; 0 for handler 0.
    virtual int executeSchedule(int handler, float dt, Node* node = nullptr);
    virtual int executeLayerTouchesEvent(Layer* layer, int eventType, const std::vector<Touch*>& touches);
    virtual int executeLayerTouchEvent(Layer* layer, int eventType, Touch* touch);
    virtual int executeLayerKeypadEvent(Layer* layer, int keyCode);
    virtual int executeAccelerometerEvent(Layer* layer, Acceleration* accelerationValue);
    // Calls the handler with the name and, when given, the source as user data of the type
    // name ("cc.Ref" when there is none).
    virtual int executeEvent(int handler, const char* eventName, Ref* eventSource = nullptr,
                             const char* eventSourceClassName = nullptr);

    // A handler event: data is an ObjectEventData whose value is the event's record.
    virtual int handleEvent(ScriptHandlerMgr::HandlerType type, void* data);
    // A handler event with results (table view sizes, cells and counts): the callback reads
    // the numResults results. 1 after a successful call, else 0.
    virtual int handleEvent(ScriptHandlerMgr::HandlerType type, void* data, int numResults,
                            const std::function<void(lua_State*, int)>& func);

private:
    LuaEngine() = default;
    void init();

    int handleNodeEvent(void* data);
    int handleMenuClickedEvent(void* data);
    int handleCallFuncActionEvent(void* data);
    int handleScheduler(void* data);
    int handleTouchEvent(void* data);
    int handleTouchesEvent(void* data);
    int handleKeypadEvent(void* data);
    int handleAccelerometerEvent(void* data);
    int handleControlEvent(void* data);
    int handleCommonEvent(void* data);

    int handleTableViewEvent(ScriptHandlerMgr::HandlerType type, const ObjectEventData& data, int handler);
    int handleAssetsManagerEvent(ScriptHandlerMgr::HandlerType type, const ObjectEventData& data,
                                 int handler);
    int handleArmatureEvent(const ObjectEventData& data, int handler);
    int handleEventAcceleration(const ObjectEventData& data, int handler);
    int handleEventCustom(const ObjectEventData& data, int handler);
    int handleEventKeyboard(const ObjectEventData& data, int handler);
    int handleEventTouch(const ObjectEventData& data, int handler);
    int handleEventTouches(const ObjectEventData& data, int handler);
    int handleEventMouse(const ObjectEventData& data, int handler);

    // Calls the handler with the arguments pushed and empties the stack.
    int callHandler(int handler, int numArgs);

    static LuaEngine* s_engine;

    LuaStack* _stack = nullptr;
};

} // namespace tesmo
