/*
 * Adds hand-written Lua functions to the studio classes: asynchronous armature loading, access to
 * the shared timeline cache and node reader, and the frame-event listener of an action timeline.
 * register_all_tesmo_studio_manual() installs them in the class tables, and those defined here are
 * wrapped in guarded. A Lua function passed in becomes an integer reference first: for armature
 * loading ScriptHandlerMgr files it under a wrapper object, for frame events a shared
 * LuaFunctionHold keeps it. A frame event later arrives in handleFrameEvent(), which runs that
 * reference on the engine's Lua stack.
 */
#include "scripting/lua-bindings/manual/LuaStudioManual.h"

#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "editor-support/studio/timeline/NodeReader.h"
#include "scripting/lua-bindings/manual/LuaArmatureCallbacks.h"
#include "scripting/lua-bindings/manual/LuaArmatureWrapper.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaFunctionHold.h"
#include "scripting/lua-bindings/manual/LuaOwnedObjects.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/LuaTypeNames.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

#include <memory>
#include <string>

namespace tesmo::bindings
{

namespace
{

constexpr const char* kArmatureDataManager = "ccs.ArmatureDataManager";

std::string fileNameAt(lua_State* L, int index)
{
    // A missing argument gives the default "", but a value that has no text, such as a table,
    // gives null, and a std::string must not be built from null.
    const char* text = tolua_tostring(L, index, "");
    return text != nullptr ? std::string(text) : std::string();
}

// A wrapper (autoreleased) holding the function at the index as its armature handler.
LuaArmatureWrapper* wrapperFor(lua_State* L, int functionIndex)
{
    auto* wrapper = new LuaArmatureWrapper();
    // The creation reference goes to the autorelease pool, so the wrapper lasts beyond the pool's
    // next drain only if the manager retains it.
    wrapper->autorelease();
    ScriptHandlerMgr::getInstance()->addObjectHandler(wrapper, toluafix_ref_function(L, functionIndex, 0),
                                                      ScriptHandlerMgr::HandlerType::ArmatureEvent);
    return wrapper;
}

// (configuration file, function) or (image file, plist file, configuration file, function): the
// function hears the progress once the load is done; the manager holds the wrapper until then.
int lua_tesmo_ArmatureDataManager_addArmatureFileInfoAsyncCallFunc(lua_State* L)
{
    auto* manager = selfObject<studio::ArmatureDataManager>(L, kArmatureDataManager);
    if (manager == nullptr)
        return 0;
    // The cast turns a member of LuaArmatureWrapper into the general selector type, so it may only
    // be called on such a wrapper; both calls below therefore pass it with a target from
    // wrapperFor().
    const auto selector = static_cast<ScheduleSelector>(&LuaArmatureWrapper::addArmatureFileInfoAsyncCallback);
    // Slot 1 is the manager itself, so four arguments fill slots 2 to 5 with the function last,
    // and two fill slots 2 and 3. With another count nothing is loaded and no function is
    // referenced.
    const int argc = lua_gettop(L) - 1;
    if (argc == 4)
    {
        const std::string imagePath = fileNameAt(L, 2);
        const std::string plistPath = fileNameAt(L, 3);
        const std::string configFilePath = fileNameAt(L, 4);
        manager->addArmatureFileInfoAsync(imagePath, plistPath, configFilePath, wrapperFor(L, 5), selector);
    }
    else if (argc == 2)
    {
        const std::string configFilePath = fileNameAt(L, 2);
        manager->addArmatureFileInfoAsync(configFilePath, wrapperFor(L, 3), selector);
    }
    return 0;
}

constexpr const char* kActionTimeline = "ccs.ActionTimeline";
constexpr const char* kActionTimelineCache = "ccs.ActionTimelineCache";
constexpr const char* kNodeReader = "ccs.NodeReader";

// getInstance(): the shared cache, as a handle that reaches whichever cache is shared when it
// is used.
int lua_tesmo_studio_ActionTimelineCache_getInstance(lua_State* L)
{
    studio::timeline::ActionTimelineCache::getInstance();
    pushSharedInstance<studio::timeline::ActionTimelineCache>(L, kActionTimelineCache);
    return 1;
}

// getInstance(): the shared reader, likewise.
int lua_tesmo_studio_NodeReader_getInstance(lua_State* L)
{
    studio::timeline::NodeReader::getInstance();
    pushSharedInstance<studio::timeline::NodeReader>(L, kNodeReader);
    return 1;
}

void handleFrameEvent(int handler, studio::timeline::Frame* frame)
{
    // A handler of 0 stands for no function, so there is nothing to run.
    if (handler == 0)
        return;
    // The engine is looked up on each event and may be absent; the event is then dropped.
    LuaEngine* engine = LuaEngine::getInstanceIfCreated();
    if (engine == nullptr)
        return;
    LuaStack* stack = engine->getLuaStack();
    // The frame is pushed as the single argument the next call announces, under the type name
    // found for it, with "ccs.Frame" as the fallback. clean() comes last because the arguments
    // must stay on the stack until the function has run.
    stack->pushObject(frame, getLuaTypeName(frame, "ccs.Frame"));
    stack->executeFunctionByHandler(handler, 1);
    stack->clean();
}

// setFrameEventCallFunc(function): the function gets each event frame the action reaches.
// Copies of the listener share the function, released when the last copy goes.
int lua_tesmo_ActionTimeline_setFrameEventCallFunc(lua_State* L)
{
    auto* action = selfObject<studio::timeline::ActionTimeline>(L, kActionTimeline);
    // Checked before the function is referenced, so a refused call leaves no reference behind.
    if (action == nullptr || lua_gettop(L) - 1 != 1)
        return 0;
    auto hold = std::make_shared<LuaFunctionHold>(toluafix_ref_function(L, 2, 0));
    action->setFrameEventCallFunc([hold](studio::timeline::Frame* frame) { handleFrameEvent(hold->handler(), frame); });
    return 0;
}

} // namespace

void addArmatureDataManagerAdditions(lua_State* L)
{
    addInstanceFunctions(L, kArmatureDataManager,
                         {{"addArmatureFileInfoAsync", guarded<lua_tesmo_ArmatureDataManager_addArmatureFileInfoAsyncCallFunc>}});
}

} // namespace tesmo::bindings

int register_all_tesmo_studio_manual(lua_State* L)
{
    using namespace tesmo::bindings;
    addArmatureDataManagerAdditions(L);
    addArmatureRuntimeAdditions(L);
    addStaticFunctions(L, kActionTimelineCache,
                       {{"getInstance", guarded<lua_tesmo_studio_ActionTimelineCache_getInstance>}});
    addStaticFunctions(L, kNodeReader, {{"getInstance", guarded<lua_tesmo_studio_NodeReader_getInstance>}});
    addInstanceFunctions(L, kActionTimeline,
                         {{"setFrameEventCallFunc", guarded<lua_tesmo_ActionTimeline_setFrameEventCallFunc>}});
    return 0;
}
