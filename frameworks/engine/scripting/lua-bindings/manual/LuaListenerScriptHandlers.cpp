// Script handlers of event listeners: "create", "registerScriptHandler" and "clone" of the
// listener classes. A listener's Lua functions live in ScriptHandlerMgr under the listener and
// a handler type; the callbacks installed here hold only the listener and the type, and find
// the function through LuaEngine::handleEvent at each event.

#include "core/Event.h"
#include "core/EventListenerAcceleration.h"
#include "core/EventListenerCustom.h"
#include "core/EventListenerFocus.h"
#include "core/EventListenerKeyboard.h"
#include "core/EventListenerMouse.h"
#include "core/EventListenerTouchAllAtOnce.h"
#include "core/EventListenerTouchOneByOne.h"
#include "core/ScriptEngineManager.h"
#include "core/ScriptEvent.h"
#include "core/Touch.h"
#include "scripting/lua-bindings/manual/HandlerNumberRules.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaEventListenerAcceleration.h"
#include "scripting/lua-bindings/manual/LuaEventListenerCustom.h"
#include "scripting/lua-bindings/manual/LuaListenerForwarding.h"
#include "scripting/lua-bindings/manual/LuaManualAdditions.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "ui/Widget.h"

#include <initializer_list>
#include <string>

namespace tesmo::bindings
{

namespace
{

using HandlerType = ScriptHandlerMgr::HandlerType;

// Position 1 holds the class or the listener the method is called on, so it is not counted:
// listener:registerScriptHandler(f, n) has a top of 3 and counts 2. A call with nothing on the
// stack counts -1, which fails the argument checks below just as a wrong count does.
int argumentCount(lua_State* L)
{
    return lua_gettop(L) - 1;
}

// ---- The forwarding callbacks, one installer per listener kind ----

void installForwarding(EventListenerTouchOneByOne* listener, HandlerType type)
{
    // The listener is captured as a plain pointer because the callback is stored in that same
    // listener; a retaining capture would make the listener keep itself alive.
    auto forward = [listener, type](Touch* touch, Event* event)
    {
        // The record sits on this call's stack and is handed on by address, so it is valid only
        // until forwardListenerEvent returns.
        ListenerTouchData record{touch, event};
        return forwardListenerEvent(listener, type, &record);
    };
    // Just the callback of the given type is set, so a listener with a function for one phase
    // keeps its other callbacks as they were. A type outside these four changes nothing.
    switch (type)
    {
    case HandlerType::EventTouchBegan:
        // A non-zero result claims the touch.
        listener->onTouchBegan = [forward](Touch* touch, Event* event) { return forward(touch, event) != 0; };
        break;
    case HandlerType::EventTouchMoved:
        listener->onTouchMoved = forward;
        break;
    case HandlerType::EventTouchEnded:
        listener->onTouchEnded = forward;
        break;
    case HandlerType::EventTouchCancelled:
        listener->onTouchCancelled = forward;
        break;
    default:
        break;
    }
}

// Works as the single-touch installer does, except that the record carries the whole vector of
// touches and the function's integer result is dropped: no phase can claim touches here.
void installForwarding(EventListenerTouchAllAtOnce* listener, HandlerType type)
{
    auto forward = [listener, type](const std::vector<Touch*>& touches, Event* event)
    {
        ListenerTouchesData record{touches, event};
        forwardListenerEvent(listener, type, &record);
    };
    switch (type)
    {
    case HandlerType::EventTouchesBegan:
        listener->onTouchesBegan = forward;
        break;
    case HandlerType::EventTouchesMoved:
        listener->onTouchesMoved = forward;
        break;
    case HandlerType::EventTouchesEnded:
        listener->onTouchesEnded = forward;
        break;
    case HandlerType::EventTouchesCancelled:
        listener->onTouchesCancelled = forward;
        break;
    default:
        break;
    }
}

void installForwarding(EventListenerKeyboard* listener, HandlerType type)
{
    auto forward = [listener, type](EventKeyboard::KeyCode keyCode, Event* event)
    {
        // The record takes the key as a plain integer, hence the cast from the enumeration.
        ListenerKeyboardData record{static_cast<int>(keyCode), event};
        forwardListenerEvent(listener, type, &record);
    };
    // Pressed and released are separate types with separate functions, so a script that wants both
    // registers twice. Any other type leaves both callbacks alone.
    if (type == HandlerType::EventKeyboardPressed)
        listener->onKeyPressed = forward;
    else if (type == HandlerType::EventKeyboardReleased)
        listener->onKeyReleased = forward;
}

// One forwarding callback serves all four mouse events, since each passes just the Event; the
// captured type is what later selects the Lua function.
void installForwarding(EventListenerMouse* listener, HandlerType type)
{
    auto forward = [listener, type](Event* event)
    {
        ListenerMouseData record{event};
        forwardListenerEvent(listener, type, &record);
    };
    switch (type)
    {
    case HandlerType::EventMouseDown:
        listener->onMouseDown = forward;
        break;
    case HandlerType::EventMouseUp:
        listener->onMouseUp = forward;
        break;
    case HandlerType::EventMouseMove:
        listener->onMouseMove = forward;
        break;
    case HandlerType::EventMouseScroll:
        listener->onMouseScroll = forward;
        break;
    default:
        break;
    }
}

// The focus callback calls its function by id. No module registers the widgets' Lua type yet,
// so both widgets reach the function as nil.
void installFocusCallback(EventListenerFocus* listener, int handler)
{
    // Unlike the forwarding callbacks, this one captures the function's id itself, so it must be
    // installed anew whenever the listener gets another id.
    listener->onFocusChanged = [handler](ui::Widget* lost, ui::Widget* gained)
    {
        // The engine is looked up at each focus change, not captured. The cast gives null when
        // there is no script engine or it is not a LuaEngine, and the change then goes unreported.
        auto* engine = dynamic_cast<LuaEngine*>(ScriptEngineManager::getInstance()->getScriptEngine());
        if (engine == nullptr)
            return;
        LuaStack* stack = engine->getLuaStack();
        // Each widget goes as the registered type of its own class.
        for (ui::Widget* widget : {lost, gained})
        {
            // A missing widget still has to take its place on the stack: the call below announces
            // two arguments, and leaving one out would shift the other and make the count wrong.
            if (widget != nullptr)
                stack->pushObject(widget, "ccui.Widget");
            else
                stack->pushNil();
        }
        stack->executeFunctionByHandler(handler, 2);
    };
}

// ---- What each listener kind answers to ----

struct TouchOneByOneKind
{
    using Listener = EventListenerTouchOneByOne;
    static constexpr const char* type = "cc.EventListenerTouchOneByOne";
    static constexpr HandlerNumberCall registers = HandlerNumberCall::TouchOneByOneRegister;
    static Listener* create() { return Listener::create(); }
    // A copy swallows as its source does.
    static void copySettings(const Listener* source, Listener* copy)
    {
        // The source is null when clone was called without a listener as self; the copy then keeps
        // the setting it was created with.
        if (source != nullptr)
            copy->setSwallowTouches(source->isSwallowTouches());
    }
};

struct TouchAllAtOnceKind
{
    using Listener = EventListenerTouchAllAtOnce;
    static constexpr const char* type = "cc.EventListenerTouchAllAtOnce";
    static constexpr HandlerNumberCall registers = HandlerNumberCall::TouchAllAtOnceRegister;
    static Listener* create() { return Listener::create(); }
    // Empty, but needed: cloneListener calls copySettings for whichever kind it is built with.
    static void copySettings(const Listener*, Listener*) {}
};

struct KeyboardKind
{
    using Listener = EventListenerKeyboard;
    static constexpr const char* type = "cc.EventListenerKeyboard";
    static constexpr HandlerNumberCall registers = HandlerNumberCall::KeyboardRegister;
    static Listener* create() { return Listener::create(); }
    static void copySettings(const Listener*, Listener*) {}
};

struct MouseKind
{
    using Listener = EventListenerMouse;
    static constexpr const char* type = "cc.EventListenerMouse";
    static constexpr HandlerNumberCall registers = HandlerNumberCall::MouseRegister;
    static Listener* create() { return Listener::create(); }
    static void copySettings(const Listener*, Listener*) {}
};

// A second id for the source's function of that type, registered on the copy: the copy keeps
// its function when the source goes. 0 when the source has none.
int copyHandler(const EventListener* source, EventListener* copy, HandlerType type)
{
    // An id of 0 means that no function is held under this listener and type, which is the usual
    // case for most types during a clone.
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(source, type);
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (handler == 0 || engine == nullptr)
        return 0;
    // The copy gets an id of its own instead of sharing the source's, so that letting go of one id
    // does not take the function from the other listener.
    const int copied = engine->reallocateScriptHandler(handler);
    ScriptHandlerMgr::getInstance()->addObjectHandler(copy, copied, type);
    return copied;
}

// Backs the "create" of the listener kinds described by a Kind struct. With an argument too many,
// or when no listener could be made, it returns no values, which a script reads as nil.
template<class Kind>
int createListener(lua_State* L)
{
    if (argumentCount(L) != 0)
        return 0;
    auto* listener = Kind::create();
    if (listener == nullptr)
        return 0;
    object_to_luaval(L, Kind::type, listener);
    return 1;
}

// Expects the function at position 2 and the handler number at position 3. The number is turned
// into a handler type through the rules of the kind, the function is stored under listener and
// type, and the matching native callback is installed. Nothing is returned to the script.
template<class Kind>
int registerListenerHandler(lua_State* L)
{
    auto* listener = selfObject<typename Kind::Listener>(L, Kind::type);
    if (listener == nullptr || argumentCount(L) != 2)
        return 0;
    int number = 0;
    // The number is checked before the function is referenced: a refused number returns here, and
    // no reference is left behind that nobody would release.
    if (!HandlerNumberRules::read(L, Kind::registers, &number))
        return 0;
    const HandlerType handlerType = HandlerNumberRules::typeOf(Kind::registers, number);
    // The id goes to ScriptHandlerMgr alone; the callback installed next does not know it and has
    // the function looked up at each event.
    ScriptHandlerMgr::getInstance()->addObjectHandler(listener, toluafix_ref_function(L, 2, 0), handlerType);
    installForwarding(listener, handlerType);
    return 0;
}

// Makes a new listener of the same kind and gives it second ids for the source's functions, then
// copies the kind's settings. It does not use a native clone: copied callbacks would still hold
// the source's pointer, while installForwarding captures the copy.
template<class Kind>
int cloneListener(lua_State* L)
{
    if (argumentCount(L) != 0)
        return 0;
    // Without a listener in place of self, the copy is a new listener without functions.
    const auto* source = selfObject<typename Kind::Listener>(L, Kind::type);
    auto* copy = Kind::create();
    if (copy == nullptr)
        return 0;
    if (source != nullptr)
    {
        // Goes through each number the kind accepts and installs a callback only where a function
        // was found. A touch listener with just a "began" function thus yields a copy with one id
        // and one callback; the other types return 0 and are skipped.
        for (const HandlerNumber& taken : HandlerNumberRules::of(Kind::registers).numbers)
        {
            const HandlerType type = HandlerNumberRules::typeOf(Kind::registers, taken.number);
            if (copyHandler(source, copy, type) != 0)
                installForwarding(copy, type);
        }
    }
    // Runs without a source as well, so each copySettings has to cope with a null one.
    Kind::copySettings(source, copy);
    object_to_luaval(L, Kind::type, copy);
    return 1;
}

// The mouse listener's "create" takes one argument of any kind, and ignores it.
int tolua_tesmo_EventListenerMouse_create(lua_State* L)
{
    if (argumentCount(L) != 1)
        return 0;
    // Drops the ignored argument, since createListener accepts none: listener:create(x) arrives
    // with a top of 2, and cutting it to 1 makes the count there 0.
    lua_settop(L, 1);
    return createListener<MouseKind>(L);
}

// ---- Focus ----

constexpr const char* kFocus = "cc.EventListenerFocus";

int tolua_tesmo_EventListenerFocus_create(lua_State* L)
{
    if (argumentCount(L) != 0)
        return 0;
    auto* listener = EventListenerFocus::create();
    if (listener == nullptr)
        return 0;
    object_to_luaval(L, kFocus, listener);
    return 1;
}

// Takes the function alone, without a handler number, because a focus listener has a single
// handler type.
int tolua_tesmo_EventListenerFocus_registerScriptHandler(lua_State* L)
{
    auto* listener = selfObject<EventListenerFocus>(L, kFocus);
    if (listener == nullptr || argumentCount(L) != 1)
        return 0;
    const int handler = toluafix_ref_function(L, 2, 0);
    ScriptHandlerMgr::getInstance()->addObjectHandler(listener, handler, HandlerType::EventFocus);
    // The same id goes to ScriptHandlerMgr and into the callback: the first lets clone find the
    // function, the second is what a focus change calls.
    installFocusCallback(listener, handler);
    return 0;
}

int tolua_tesmo_EventListenerFocus_clone(lua_State* L)
{
    if (argumentCount(L) != 0)
        return 0;
    const auto* source = selfObject<EventListenerFocus>(L, kFocus);
    auto* copy = EventListenerFocus::create();
    if (copy == nullptr)
        return 0;
    if (source != nullptr)
    {
        // The callback must receive the copied id, not the source's, because it calls by id. With
        // no function on the source, the copy is left without a callback.
        if (const int copied = copyHandler(source, copy, HandlerType::EventFocus); copied != 0)
            installFocusCallback(copy, copied);
    }
    object_to_luaval(L, kFocus, copy);
    return 1;
}

// ---- Custom and acceleration listeners ----

// Gives the listener the function's id, or lets the id go when there is no listener.
void attachOrRelease(lua_State* L, EventListener* listener, int handler, HandlerType type,
                     const char* luaType)
{
    // Both branches leave exactly one value on the stack, the listener or nil, so the callers can
    // return 1 in either case.
    if (listener == nullptr)
    {
        // The function was referenced before the listener was created, and without a listener
        // nothing else would hold the id, so it is given back here.
        toluafix_remove_function_by_refid(L, handler);
        lua_pushnil(L);
        return;
    }
    ScriptHandlerMgr::getInstance()->addObjectHandler(listener, handler, type);
    object_to_luaval(L, luaType, listener);
}

// Takes the event name at position 2 and the function at position 3. The function is bound at
// creation, so this listener needs no separate registration call.
int tolua_tesmo_LuaEventListenerCustom_create(lua_State* L)
{
    if (argumentCount(L) != 2)
        return 0;
    // A number names the event by its text; any other value that is no string, by "".
    const bool named = lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER;
    // Stays empty unless the argument is a string or a number, so create(true, f) listens under
    // the name "".
    std::string name;
    if (named)
        luaval_to_std_string(L, 2, &name);
    const int handler = toluafix_ref_function(L, 3, 0);
    attachOrRelease(L, LuaEventListenerCustom::create(name), handler, HandlerType::EventCustom,
                    "cc.EventListenerCustom");
    return 1;
}

// Same course as the custom listener, but with no event name, so the function is at position 2.
int tolua_tesmo_LuaEventListenerAcceleration_create(lua_State* L)
{
    if (argumentCount(L) != 1)
        return 0;
    const int handler = toluafix_ref_function(L, 2, 0);
    attachOrRelease(L, LuaEventListenerAcceleration::create(), handler, HandlerType::EventAcceleration,
                    "cc.EventListenerAcceleration");
    return 1;
}

// The creator is a separate template parameter because a kind may need other argument rules than
// createListener has, as the mouse listener does.
template<class Kind, lua_CFunction create>
void addListenerKind(lua_State* L)
{
    addStaticFunctions(L, Kind::type, {{"create", guarded<create>}});
    addInstanceFunctions(
        L, Kind::type,
        {{"registerScriptHandler", guarded<registerListenerHandler<Kind>>}, {"clone", guarded<cloneListener<Kind>>}});
}

} // namespace

void addKeyboardListenerHandlers(lua_State* L)
{
    addListenerKind<KeyboardKind, createListener<KeyboardKind>>(L);
}

// Both touch kinds are installed together; they differ in their Kind struct and their
// installForwarding overload.
void addTouchListenerHandlers(lua_State* L)
{
    addListenerKind<TouchOneByOneKind, createListener<TouchOneByOneKind>>(L);
    addListenerKind<TouchAllAtOnceKind, createListener<TouchAllAtOnceKind>>(L);
}

void addMouseListenerHandlers(lua_State* L)
{
    // Passes the creator that expects one argument; registerScriptHandler and clone remain the
    // shared templates.
    addListenerKind<MouseKind, tolua_tesmo_EventListenerMouse_create>(L);
}

// Adds nothing but the creators, as these two kinds receive their function there.
void addCustomAndAccelerationListenerCreators(lua_State* L)
{
    addStaticFunctions(L, "cc.EventListenerCustom", {{"create", guarded<tolua_tesmo_LuaEventListenerCustom_create>}});
    addStaticFunctions(L, "cc.EventListenerAcceleration",
                       {{"create", guarded<tolua_tesmo_LuaEventListenerAcceleration_create>}});
}

// Focus does not go through addListenerKind: its registration has no handler number, and its
// callback works by id, so it brings its own three functions.
void addFocusListenerHandlers(lua_State* L)
{
    addStaticFunctions(L, kFocus, {{"create", guarded<tolua_tesmo_EventListenerFocus_create>}});
    addInstanceFunctions(L, kFocus,
                         {{"registerScriptHandler", guarded<tolua_tesmo_EventListenerFocus_registerScriptHandler>},
                          {"clone", guarded<tolua_tesmo_EventListenerFocus_clone>}});
}

} // namespace tesmo::bindings
