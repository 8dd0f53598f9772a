// Script handlers of nodes, layers and the scheduler: Lua functions that the engine calls back
// for node life-cycle steps, layer touches, keys and accelerometer samples, per-frame node
// updates and scheduled functions.
//
// A layer keeps its script switches (touch mode, priority, swallowing, keyboard, accelerometer)
// in its own fields, and its listeners forward to the script engine itself; these functions set
// the switches and attach the Lua functions that the forwarded events reach.

#include "core/Layer.h"
#include "core/Node.h"
#include "core/NumericConversions.h"
#include "core/Scheduler.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaManualAdditions.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace tesmo::bindings
{

namespace
{

using HandlerType = ScriptHandlerMgr::HandlerType;

// Each name serves both the check of self and the registration at the end, so the class tested and
// the class extended stay the same.
constexpr const char* kNode = "cc.Node";
constexpr const char* kLayer = "cc.Layer";
constexpr const char* kScheduler = "cc.Scheduler";

int argumentCount(lua_State* L)
{
    // Self sits at index 1, so the script's own arguments start at 2: node:f(a, b) has a top of 3
    // and a count of 2.
    return lua_gettop(L) - 1;
}

// Attaches the function in position 2 (id 0 when it is none) under the type.
void attachFunction(lua_State* L, Ref* object, HandlerType type)
{
    ScriptHandlerMgr::getInstance()->addObjectHandler(object, toluafix_ref_function(L, 2, 0), type);
}

int tolua_tesmo_Node_registerScriptHandler(lua_State* L)
{
    // With a wrong self or argument count attachFunction is not reached, so no function is
    // referenced and a handler already attached stays.
    if (auto* node = selfObject<Node>(L, kNode); node != nullptr && argumentCount(L) == 1)
        attachFunction(L, node, HandlerType::Node);
    return 0;
}

int tolua_tesmo_Node_unregisterScriptHandler(lua_State* L)
{
    // Names one type only, so handlers attached to the same object under other types are left in
    // place.
    if (auto* node = selfObject<Node>(L, kNode); node != nullptr && argumentCount(L) == 0)
        ScriptHandlerMgr::getInstance()->removeObjectHandler(node, HandlerType::Node);
    return 0;
}

int tolua_tesmo_Node_scheduleUpdateWithPriorityLua(lua_State* L)
{
    // The script passes the function first and the priority second, at indexes 2 and 3. A priority
    // that cannot be read cancels the whole call.
    auto* node = selfObject<Node>(L, kNode);
    int priority = 0;
    // The function is only referenced once the call is known to go through.
    if (node != nullptr && argumentCount(L) == 2 && luaval_to_int32(L, 3, &priority))
        node->scheduleUpdateWithPriorityLua(toluafix_ref_function(L, 2, 0), priority);
    return 0;
}

int tolua_tesmo_Node_unscheduleUpdate(lua_State* L)
{
    if (auto* node = selfObject<Node>(L, kNode); node != nullptr && argumentCount(L) == 0)
        node->unscheduleUpdate();
    return 0;
}

// ---- Layers ----

int tolua_tesmo_Layer_registerScriptTouchHandler(lua_State* L)
{
    // After the function come up to three options: all touches at once, priority and swallowing.
    // The function alone gives ONE_BY_ONE, priority 0 and swallowing on; (f, true, 5) gives
    // ALL_AT_ONCE, priority 5 and swallowing still on.
    auto* layer = selfObject<Layer>(L, kLayer);
    const int argc = argumentCount(L);
    if (layer == nullptr || argc < 1 || argc > 4)
        return 0;
    const bool multiTouches = argc >= 2 && lua_toboolean(L, 3) != 0;
    const int priority = argc >= 3 ? truncateToInt(tolua_tonumber(L, 4, 0)) : 0;
    // Swallowing is on only while the fourth argument is absent. An explicit nil there counts as
    // an argument and turns it off.
    const bool swallowsTouches = argc < 4 || lua_toboolean(L, 5) != 0;
    // The getters below answer only for a layer that has script settings, so each function that
    // changes a switch calls this first.
    layer->noteScriptSettings();
    // Each change rebuilds the layer's listener when touches are on.
    layer->setTouchMode(multiTouches ? Touch::DispatchMode::ALL_AT_ONCE : Touch::DispatchMode::ONE_BY_ONE);
    layer->setTouchPriority(priority);
    layer->setSwallowsTouches(swallowsTouches);
    // Attached after the switches are set. Nothing here calls setTouchEnabled, so the script turns
    // touches on separately.
    attachFunction(L, layer, HandlerType::LayerTouches);
    return 0;
}

// The type is a template argument because a Lua C function receives nothing but the state; each
// instance is thus a plain function that can go into the registration list. Removing the handler
// does not touch the layer's switches.
template<HandlerType Type>
int unregisterLayerHandler(lua_State* L)
{
    if (auto* layer = selfObject<Layer>(L, kLayer); layer != nullptr && argumentCount(L) == 0)
        ScriptHandlerMgr::getInstance()->removeObjectHandler(layer, Type);
    return 0;
}

// Serves the handlers that take nothing but a function. The touch handler has options as well and
// so needs a function of its own.
template<HandlerType Type>
int registerLayerHandler(lua_State* L)
{
    if (auto* layer = selfObject<Layer>(L, kLayer); layer != nullptr && argumentCount(L) == 1)
        attachFunction(L, layer, Type);
    return 0;
}

// Setters of one boolean; nil reads as false.
template<void (Layer::*Setter)(bool)>
int setLayerFlag(lua_State* L)
{
    // A call without an argument changes nothing, whereas an explicit nil counts as one argument
    // and switches the flag off.
    auto* layer = selfObject<Layer>(L, kLayer);
    bool value = false;
    if (layer != nullptr && argumentCount(L) == 1 && luaval_to_boolean(L, 2, &value))
    {
        layer->noteScriptSettings();
        (layer->*Setter)(value);
    }
    return 0;
}

// The layer whose switch a getter reads, when a script has set one.
Layer* layerWithSettings(lua_State* L)
{
    // Null stands for three cases: a self that is no layer, unexpected arguments, or no script
    // settings yet. The getters then return no value at all, which a script reads as nil and can
    // tell from false.
    auto* layer = selfObject<Layer>(L, kLayer);
    if (layer == nullptr || argumentCount(L) != 0 || !layer->hasScriptSettings())
        return nullptr;
    return layer;
}

// Pushes a boolean only once layerWithSettings has accepted the layer, so the script gets either
// one result or none.
template<bool (Layer::*Getter)() const>
int getLayerFlag(lua_State* L)
{
    auto* layer = layerWithSettings(L);
    if (layer == nullptr)
        return 0;
    lua_pushboolean(L, (layer->*Getter)());
    return 1;
}

int lua_tesmo_Layer_setAccelerometerInterval(lua_State* L)
{
    // Unlike the switch setters, this does not call noteScriptSettings; no getter registered here
    // reads the interval back.
    auto* layer = selfObject<Layer>(L, kLayer);
    double interval = 0.0;
    if (layer != nullptr && argumentCount(L) == 1 && luaval_to_number(L, 2, &interval))
        layer->setAccelerometerInterval(interval);
    return 0;
}

int lua_tesmo_Layer_setTouchMode(lua_State* L)
{
    auto* layer = selfObject<Layer>(L, kLayer);
    int mode = 0;
    if (layer != nullptr && argumentCount(L) == 1 && luaval_to_int32(L, 2, &mode))
    {
        layer->noteScriptSettings();
        // Zero means all at once and any other number one by one, the reverse of the boolean that
        // registerScriptTouchHandler takes, where true means all at once.
        layer->setTouchMode(mode != 0 ? Touch::DispatchMode::ONE_BY_ONE : Touch::DispatchMode::ALL_AT_ONCE);
    }
    return 0;
}

int lua_tesmo_Layer_getTouchMode(lua_State* L)
{
    auto* layer = layerWithSettings(L);
    if (layer == nullptr)
        return 0;
    // Uses the same numbers as setTouchMode, but only 0 and 1 come back: a mode set as 5 is read
    // as 1.
    lua_pushnumber(L, layer->getTouchMode() == Touch::DispatchMode::ONE_BY_ONE ? 1 : 0);
    return 1;
}

// ---- Scheduler ----

int tolua_tesmo_Scheduler_scheduleScriptFunc(lua_State* L)
{
    auto* scheduler = selfObject<Scheduler>(L, kScheduler);
    // The function, interval and paused flag must all be given. The test stands before
    // toluafix_ref_function, so a refused call takes no reference.
    if (scheduler == nullptr || argumentCount(L) != 3)
        return 0;
    // An interval that is not a number reads as 0 and does not cancel the call, unlike the
    // priority of scheduleUpdateWithPriorityLua.
    const auto interval = static_cast<float>(tolua_tonumber(L, 3, 0));
    const bool paused = tolua_toboolean(L, 4, 0) != 0;
    const unsigned int entry =
        scheduler->scheduleScriptFunc(toluafix_ref_function(L, 2, 0), interval, paused);
    // The script must keep this number, since unscheduleScriptEntry needs it to stop the function.
    // A Lua number is a double and holds any 32-bit entry exactly.
    lua_pushnumber(L, entry);
    return 1;
}

int tolua_tesmo_Scheduler_unscheduleScriptEntry(lua_State* L)
{
    auto* scheduler = selfObject<Scheduler>(L, kScheduler);
    unsigned int entry = 0;
    // An entry that cannot be read leaves the scheduler untouched, so the initial 0 is never
    // passed on in its place.
    if (scheduler != nullptr && argumentCount(L) == 1 && luaval_to_uint32(L, 2, &entry))
        scheduler->unscheduleScriptEntry(entry);
    return 0;
}

} // namespace

// The two pairs are independent. Event handlers go through ScriptHandlerMgr and frame updates
// through the node itself, so each has to be undone by its own counterpart.
void addNodeScriptHandlers(lua_State* L)
{
    addInstanceFunctions(L, kNode,
                         {{"registerScriptHandler", guarded<tolua_tesmo_Node_registerScriptHandler>},
                          {"unregisterScriptHandler", guarded<tolua_tesmo_Node_unregisterScriptHandler>},
                          {"scheduleUpdateWithPriorityLua", guarded<tolua_tesmo_Node_scheduleUpdateWithPriorityLua>},
                          {"unscheduleUpdate", guarded<tolua_tesmo_Node_unscheduleUpdate>}});
}

// The register and unregister functions of a pair must name the same HandlerType, or unregistering
// would miss the function that was attached. For touches, that type is written inside
// tolua_tesmo_Layer_registerScriptTouchHandler, not in this list.
void addLayerScriptHandlers(lua_State* L)
{
    addInstanceFunctions(
        L, kLayer,
        {{"registerScriptTouchHandler", guarded<tolua_tesmo_Layer_registerScriptTouchHandler>},
         {"unregisterScriptTouchHandler", guarded<unregisterLayerHandler<HandlerType::LayerTouches>>},
         {"registerScriptKeypadHandler", guarded<registerLayerHandler<HandlerType::Keypad>>},
         {"unregisterScriptKeypadHandler", guarded<unregisterLayerHandler<HandlerType::Keypad>>},
         {"registerScriptAccelerateHandler", guarded<registerLayerHandler<HandlerType::Accelerometer>>},
         {"unregisterScriptAccelerateHandler", guarded<unregisterLayerHandler<HandlerType::Accelerometer>>},
         {"setTouchEnabled", guarded<setLayerFlag<&Layer::setTouchEnabled>>},
         {"isTouchEnabled", guarded<getLayerFlag<&Layer::isTouchEnabled>>},
         {"setTouchMode", guarded<lua_tesmo_Layer_setTouchMode>},
         {"getTouchMode", guarded<lua_tesmo_Layer_getTouchMode>},
         {"setSwallowsTouches", guarded<setLayerFlag<&Layer::setSwallowsTouches>>},
         {"isSwallowsTouches", guarded<getLayerFlag<&Layer::isSwallowsTouches>>},
         {"setKeyboardEnabled", guarded<setLayerFlag<&Layer::setKeyboardEnabled>>},
         {"isKeyboardEnabled", guarded<getLayerFlag<&Layer::isKeyboardEnabled>>},
         {"setAccelerometerEnabled", guarded<setLayerFlag<&Layer::setAccelerometerEnabled>>},
         {"isAccelerometerEnabled", guarded<getLayerFlag<&Layer::isAccelerometerEnabled>>},
         {"setAccelerometerInterval", guarded<lua_tesmo_Layer_setAccelerometerInterval>}});
}

// The two belong together through the entry number: what scheduleScriptFunc returns is the only
// argument unscheduleScriptEntry takes.
void addSchedulerScriptHandlers(lua_State* L)
{
    addInstanceFunctions(L, kScheduler,
                         {{"scheduleScriptFunc", guarded<tolua_tesmo_Scheduler_scheduleScriptFunc>},
                          {"unscheduleScriptEntry", guarded<tolua_tesmo_Scheduler_unscheduleScriptEntry>}});
}

} // namespace tesmo::bindings
