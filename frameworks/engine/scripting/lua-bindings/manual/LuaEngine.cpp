/*
 * Carries engine events into Lua through one shared LuaStack. An event arrives as an untyped
 * record in sendEvent or handleEvent, whose type tag decides how the record is read. The chosen
 * method finds the handler id, either in the record or in ScriptHandlerMgr by object address and
 * handler type, then pushes the arguments in the order the script receives them and calls through
 * callHandler or executeFunction. A handler id of 0 means that nothing listens. Checks come before
 * the first push wherever possible, so that a dropped event leaves no values on the stack.
 */
#include "scripting/lua-bindings/manual/LuaEngine.h"

#include "core/Ref.h"
#include "core/__NotificationCenter.h"
#include "scripting/lua-bindings/manual/ExtensionScriptObjects.h"
#include "scripting/lua-bindings/manual/LuaEventAccess.h"
#include "scripting/lua-bindings/manual/LuaEventReaders.h"
#include "scripting/lua-bindings/manual/LuaScriptLoader.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/LuaStackAhead.h"

namespace tesmo
{

namespace
{

using HandlerType = ScriptHandlerMgr::HandlerType;

constexpr int kKeyBack = 7;
constexpr int kKeyMenu = 15;
// Bits 0 to 8 of a control event mask are examined, one for each of nine consecutive HandlerType
// values starting at ControlTouchDown.
constexpr int kControlEventBits = 9;

// Gives the string a node handler receives for an action code. An unknown code yields null, on
// which handleNodeEvent drops the event before pushing anything.
const char* nodeActionName(int action)
{
    switch (action)
    {
    case 0:
        return "enter";
    case 1:
        return "exit";
    case 2:
        return "enterTransitionFinish";
    case 3:
        return "exitTransitionStart";
    case 4:
        return "cleanup";
    default:
        return nullptr;
    }
}

// Shared by the single-touch and multi-touch layer events, so both report the same phase names.
// Null for an unknown code makes the caller drop the event.
const char* touchPhaseName(int code)
{
    switch (code)
    {
    case 0:
        return "began";
    case 1:
        return "moved";
    case 2:
        return "ended";
    case 3:
        return "cancelled";
    default:
        return nullptr;
    }
}

// The Ref part of an engine object known here only by declaration; it sits at the object's
// own address in every class that crosses into Lua.
template<class T>
Ref* refAt(T* object)
{
    // Casting through void* applies no base-class offset. A class whose Ref part lay elsewhere in
    // the object would give a wrong pointer here, with no complaint from the compiler.
    return static_cast<Ref*>(static_cast<void*>(object));
}

// The lookup key is the object's address together with the type, so the caller must pass the same
// pointer under which the handler was registered.
int handlerOf(const void* object, HandlerType type)
{
    return ScriptHandlerMgr::getInstance()->getObjectHandler(object, type);
}

// Both ends are included. The test compares the enum's numeric values, so reordering HandlerType
// or inserting a value inside a range changes which events the callers route.
bool inRange(HandlerType type, HandlerType first, HandlerType last)
{
    return static_cast<int>(type) >= static_cast<int>(first) &&
           static_cast<int>(type) <= static_cast<int>(last);
}

} // namespace

LuaEngine* LuaEngine::s_engine = nullptr;

LuaEngine* LuaEngine::getInstance()
{
    if (s_engine == nullptr)
    {
        // Set first: the scripts run while initialising may already ask for the engine.
        s_engine = new LuaEngine();
        s_engine->init();
    }
    return s_engine;
}

// Lets a caller look for the engine without starting Lua; the result is null before the first
// getInstance and after the engine's destruction.
LuaEngine* LuaEngine::getInstanceIfCreated()
{
    return s_engine;
}

void LuaEngine::init()
{
    // Done before the stack starts and the compatibility scripts run.
    installLuaEventReaders();
    // A stack started beside the program's start is already owned; otherwise one starts now.
    _stack = LuaStackAhead::take();
    if (_stack == nullptr)
    {
        _stack = LuaStack::create();
        // This reference pairs with the release in the destructor. The stack from LuaStackAhead
        // comes with its reference already held, so only this branch retains.
        _stack->retain();
    }
    // A game that ships without these starts without them: their absence is no script error.
    for (const char* compatibilityScript : {"DeprecatedEnum.lua", "DeprecatedClass.lua", "Deprecated.lua"})
    {
        if (luaScriptExists(_stack->getLuaState(), compatibilityScript))
            executeScriptFile(compatibilityScript);
    }
}

LuaEngine::~LuaEngine()
{
    // The pointer is cleared before the teardown below, so getInstanceIfCreated no longer hands
    // out an engine that is being destroyed.
    if (s_engine == this)
        s_engine = nullptr;
    // The handler ids belong to this engine's Lua state.
    ScriptHandlerMgr::destroyInstance();
    // Released last, after the handler registry that refers to its Lua state is gone.
    if (_stack != nullptr)
        _stack->release();
}

// An object is known in three places, and all must let go of it together. Handler lookup goes by
// address alone, so an entry left behind could be found again by a new object created at the same
// address.
void LuaEngine::removeScriptObjectByObject(Ref* object)
{
    _stack->removeScriptObjectByObject(object);
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(object);
    ExtensionScriptObjects::forget(object);
}

void LuaEngine::removeScriptHandler(int handler)
{
    _stack->removeScriptHandler(handler);
}

int LuaEngine::reallocateScriptHandler(int handler)
{
    // The result is saved before the stack is cleaned; the execute methods below keep the same
    // order.
    const int result = _stack->reallocateScriptHandler(handler);
    _stack->clean();
    return result;
}

int LuaEngine::executeString(const char* codes)
{
    const int result = _stack->executeString(codes);
    _stack->clean();
    return result;
}

int LuaEngine::executeScriptFile(const char* filename)
{
    const int result = _stack->executeScriptFile(filename);
    _stack->clean();
    return result;
}

int LuaEngine::executeGlobalFunction(const char* functionName)
{
    const int result = _stack->executeGlobalFunction(functionName);
    _stack->clean();
    return result;
}

bool LuaEngine::handleAssert(const char* msg)
{
    const bool result = _stack->handleAssert(msg);
    _stack->clean();
    return result;
}

bool LuaEngine::parseConfig(ConfigType type, const std::string& str)
{
    lua_State* L = _stack->getLuaState();
    lua_pushstring(L, "__onParseConfig");
    // A raw read of the globals table, so a metatable that guards undefined globals is not
    // triggered when the script defines no such function.
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1))
    {
        // The value that is not a function must come off again, or each call without a handler
        // would leave one more entry on the stack.
        lua_pop(L, 1);
        return false;
    }
    _stack->pushInt(static_cast<int>(type));
    // The length is passed along with the text, so the string's size does not depend on finding a
    // terminator. The script function gets the type first and the text second.
    _stack->pushString(str.c_str(), static_cast<int>(str.size()));
    // The function pushed above lies beneath its two arguments. Any non-zero result counts as
    // success.
    return _stack->executeFunction(2) != 0;
}

void LuaEngine::addSearchPath(const char* path)
{
    _stack->addSearchPath(path);
}

void LuaEngine::addLuaLoader(lua_CFunction func)
{
    _stack->addLuaLoader(func);
}

int LuaEngine::reload(const char* moduleFileName)
{
    return _stack->reload(moduleFileName);
}

// Calls no handler and reports 0. Node events reach scripts through sendEvent, which finds the
// handler in handleNodeEvent.
int LuaEngine::executeNodeEvent(Node* /*node*/, int /*action*/)
{
    return 0;
}

// Clicks are delivered by handleMenuClickedEvent by way of sendEvent; this entry point does
// nothing.
int LuaEngine::executeMenuItemEvent(MenuItem* /*menuItem*/)
{
    return 0;
}

int LuaEngine::executeNotificationEvent(__NotificationCenter* notificationCenter, const char* name)
{
    if (notificationCenter == nullptr || name == nullptr)
        return 0;
    // The handler belongs to the observer registered under this name, so the notification center
    // is asked rather than ScriptHandlerMgr. The script receives the name as its only argument.
    const int handler = notificationCenter->getObserverHandlerByName(name);
    if (handler == 0)
        return 0;
    _stack->pushString(name);
    return callHandler(handler, 1);
}

// The action's callback is run by handleCallFuncActionEvent, reached through sendEvent.
int LuaEngine::executeCallFuncActionEvent(CallFunc* /*func*/, Ref* /*target*/)
{
    return 0;
}

// The handler id comes from the caller and the node is not used, so the script receives nothing
// but the elapsed time.
int LuaEngine::executeSchedule(int handler, float dt, Node* /*node*/)
{
    if (handler == 0)
        return 0;
    _stack->pushFloat(dt);
    return callHandler(handler, 1);
}

// This and the three layer methods after it return 0 without calling a script. Touch, keypad and
// accelerometer events for layers go through sendEvent instead.
int LuaEngine::executeLayerTouchesEvent(Layer* /*layer*/, int /*eventType*/,
                                        const std::vector<Touch*>& /*touches*/)
{
    return 0;
}

int LuaEngine::executeLayerTouchEvent(Layer* /*layer*/, int /*eventType*/, Touch* /*touch*/)
{
    return 0;
}

int LuaEngine::executeLayerKeypadEvent(Layer* /*layer*/, int /*keyCode*/)
{
    return 0;
}

int LuaEngine::executeAccelerometerEvent(Layer* /*layer*/, Acceleration* /*accelerationValue*/)
{
    return 0;
}

int LuaEngine::executeEvent(int handler, const char* eventName, Ref* eventSource,
                            const char* eventSourceClassName)
{
    _stack->pushString(eventName);
    if (eventSource == nullptr)
        return callHandler(handler, 1);
    // A null or empty class name falls back to "cc.Ref", so the script still receives the source
    // object, typed as the base class.
    const bool named = eventSourceClassName != nullptr && eventSourceClassName[0] != '\0';
    _stack->pushObject(eventSource, named ? eventSourceClassName : "cc.Ref");
    return callHandler(handler, 2);
}

// The last step of most event methods. Exactly numArgs values must already have been pushed, first
// argument first, because the count alone tells the stack which values belong to the call.
int LuaEngine::callHandler(int handler, int numArgs)
{
    return _stack->executeFunctionByHandler(handler, numArgs);
}

// The tag is the only description of what data points to. A sender that pairs a type with another
// record's layout would have its memory misread, since the methods below cast without a check.
int LuaEngine::sendEvent(ScriptEvent* event)
{
    if (event == nullptr)
        return 0;
    switch (event->type)
    {
    case ScriptEventType::Node:
        return handleNodeEvent(event->data);
    case ScriptEventType::MenuItemClicked:
        return handleMenuClickedEvent(event->data);
    case ScriptEventType::CallFunc:
        return handleCallFuncActionEvent(event->data);
    case ScriptEventType::Schedule:
        return handleScheduler(event->data);
    case ScriptEventType::LayerTouch:
        return handleTouchEvent(event->data);
    case ScriptEventType::LayerTouches:
        return handleTouchesEvent(event->data);
    case ScriptEventType::Keypad:
        return handleKeypadEvent(event->data);
    case ScriptEventType::Accelerometer:
        return handleAccelerometerEvent(event->data);
    case ScriptEventType::Control:
        return handleControlEvent(event->data);
    case ScriptEventType::Common:
        return handleCommonEvent(event->data);
    default:
        return 0;
    }
}

int LuaEngine::handleNodeEvent(void* data)
{
    const auto* record = static_cast<const ObjectEventData*>(data);
    if (record == nullptr || record->nativeObject == nullptr || record->value == nullptr)
        return 0;
    const int handler = handlerOf(record->nativeObject, HandlerType::Node);
    if (handler == 0)
        return 0;
    // For a node event, value points to an int action code: 2 becomes "enterTransitionFinish",
    // while 5 gives null and the event is dropped.
    const char* action = nodeActionName(*static_cast<const int*>(record->value));
    if (action == nullptr)
        return 0;
    _stack->pushString(action);
    return callHandler(handler, 1);
}

int LuaEngine::handleMenuClickedEvent(void* data)
{
    const auto* record = static_cast<const ObjectEventData*>(data);
    // The tag is read through a function from luaEventAccess, because the node class is known here
    // only by declaration. Without that function the click is dropped.
    const auto nodeTag = luaEventAccess().nodeTag;
    if (record == nullptr || record->nativeObject == nullptr || nodeTag == nullptr)
        return 0;
    const int handler = handlerOf(record->nativeObject, HandlerType::MenuClicked);
    if (handler == 0)
        return 0;
    // The script receives the item's tag first and the item second.
    _stack->pushInt(nodeTag(record->nativeObject));
    _stack->pushObject(refAt(record->nativeObject), "cc.MenuItem");
    return callHandler(handler, 2);
}

int LuaEngine::handleCallFuncActionEvent(void* data)
{
    const auto* record = static_cast<const ObjectEventData*>(data);
    if (record == nullptr || record->nativeObject == nullptr)
        return 0;
    const int handler = handlerOf(record->nativeObject, HandlerType::CallFunc);
    if (handler == 0)
        return 0;
    // Without a target node the handler is called with no arguments, rather than with nil.
    if (record->value == nullptr)
        return callHandler(handler, 0);
    _stack->pushObject(refAt(record->value), "cc.Node");
    return callHandler(handler, 1);
}

int LuaEngine::handleScheduler(void* data)
{
    // A schedule record carries its own handler id, so no object is involved and ScriptHandlerMgr
    // is not asked.
    const auto* record = static_cast<const ScheduleEventData*>(data);
    if (record == nullptr || record->handler == 0)
        return 0;
    _stack->pushFloat(record->elapse);
    return callHandler(record->handler, 1);
}

int LuaEngine::handleTouchEvent(void* data)
{
    const auto* record = static_cast<const LayerTouchEventData*>(data);
    const auto touchPoint = luaEventAccess().touchPoint;
    if (record == nullptr || record->nativeObject == nullptr || record->touch == nullptr ||
        touchPoint == nullptr)
        return 0;
    // Single touches use the LayerTouches handler type too, the same one as handleTouchesEvent.
    // Which of the two events was sent decides the arguments: here a phase and two coordinates,
    // there a phase and a table.
    const int handler = handlerOf(record->nativeObject, HandlerType::LayerTouches);
    const char* phase = touchPhaseName(record->actionType);
    if (handler == 0 || phase == nullptr)
        return 0;
    const LuaTouchPoint point = touchPoint(record->touch);
    _stack->pushString(phase);
    _stack->pushFloat(point.x);
    _stack->pushFloat(point.y);
    return callHandler(handler, 3);
}

int LuaEngine::handleTouchesEvent(void* data)
{
    const auto* record = static_cast<const LayerTouchesEventData*>(data);
    const auto touchPoint = luaEventAccess().touchPoint;
    if (record == nullptr || record->nativeObject == nullptr || record->touches.empty() ||
        touchPoint == nullptr)
        return 0;
    const int handler = handlerOf(record->nativeObject, HandlerType::LayerTouches);
    const char* phase = touchPhaseName(record->actionType);
    if (handler == 0 || phase == nullptr)
        return 0;
    lua_State* L = _stack->getLuaState();
    _stack->pushString(phase);
    // The table is flat, with three slots for each touch: two touches fill indices 1 to 6 as x, y,
    // id, x, y, id. The size given here only reserves room.
    lua_createtable(L, static_cast<int>(record->touches.size() * 3), 0);
    int index = 1;
    for (Touch* touch : record->touches)
    {
        // A null touch is skipped without advancing index, so the triples stay adjacent and the
        // script can step through them by three.
        if (touch == nullptr)
            continue;
        const LuaTouchPoint point = touchPoint(touch);
        lua_pushnumber(L, point.x);
        // The number on top is popped by the store, which brings the table back to the top. That
        // is why -2 is right for each of the three stores.
        lua_rawseti(L, -2, index++);
        lua_pushnumber(L, point.y);
        lua_rawseti(L, -2, index++);
        lua_pushinteger(L, point.id);
        lua_rawseti(L, -2, index++);
    }
    // The two arguments are the phase and the finished table, however many touches it holds.
    return callHandler(handler, 2);
}

int LuaEngine::handleKeypadEvent(void* data)
{
    const auto* record = static_cast<const KeypadEventData*>(data);
    if (record == nullptr || record->nativeObject == nullptr)
        return 0;
    const int handler = handlerOf(record->nativeObject, HandlerType::Keypad);
    if (handler == 0)
        return 0;
    // Only these two keys have a name for the script. Any other key still calls the handler, but
    // with no arguments, and the script sees nil.
    if (record->keyCode == kKeyBack)
        _stack->pushString("backClicked");
    else if (record->keyCode == kKeyMenu)
        _stack->pushString("menuClicked");
    else
        return callHandler(handler, 0);
    return callHandler(handler, 1);
}

int LuaEngine::handleAccelerometerEvent(void* data)
{
    const auto* record = static_cast<const ObjectEventData*>(data);
    // Acceleration is read through a function from luaEventAccess. As with the other accessors, a
    // missing one drops the event before anything is pushed.
    const auto accelerationSample = luaEventAccess().accelerationSample;
    if (record == nullptr || record->nativeObject == nullptr || record->value == nullptr ||
        accelerationSample == nullptr)
        return 0;
    const int handler = handlerOf(record->nativeObject, HandlerType::Accelerometer);
    if (handler == 0)
        return 0;
    const LuaAccelerationSample sample = accelerationSample(static_cast<const Acceleration*>(record->value));
    // Four separate numbers go to the script, in the order x, y, z, timestamp, each converted to
    // float on the way.
    _stack->pushFloat(static_cast<float>(sample.x));
    _stack->pushFloat(static_cast<float>(sample.y));
    _stack->pushFloat(static_cast<float>(sample.z));
    _stack->pushFloat(static_cast<float>(sample.timestamp));
    return callHandler(handler, 4);
}

int LuaEngine::handleControlEvent(void* data)
{
    const auto* record = static_cast<const ObjectEventData*>(data);
    if (record == nullptr || record->nativeObject == nullptr || record->value == nullptr)
        return 0;
    // One record can report several control events at once. A mask of 5 has bits 0 and 2 set, so
    // the handlers for ControlTouchDown and for the type two places after it are called, in that
    // order.
    const int mask = *static_cast<const int*>(record->value);
    int result = 0;
    for (int bit = 0; bit < kControlEventBits; ++bit)
    {
        if ((mask & (1 << bit)) == 0)
            continue;
        // The bit number is used as an offset into HandlerType, so the control types must stay
        // consecutive and in the same order as the mask's bits.
        const auto type = static_cast<HandlerType>(static_cast<int>(HandlerType::ControlTouchDown) + bit);
        // Looked up anew each time: an earlier handler may have removed the control.
        const int handler = handlerOf(record->nativeObject, type);
        if (handler == 0)
            continue;
        _stack->pushObject(refAt(record->nativeObject), "cc.Ref");
        // Each handler receives the whole mask, not just the bit that selected it.
        _stack->pushInt(mask);
        // Each call overwrites the result, so the caller gets that of the last handler called, or
        // 0 when no set bit had a handler.
        result = callHandler(handler, 2);
    }
    return result;
}

int LuaEngine::handleCommonEvent(void* data)
{
    const auto* record = static_cast<const CommonEventData*>(data);
    if (record == nullptr || record->handler == 0)
        return 0;
    _stack->pushString(record->eventName);
    if (record->eventSource == nullptr)
        return callHandler(record->handler, 1);
    // An empty class name in the record selects "cc.Ref", the same fallback as in executeEvent.
    const char* typeName = record->eventSourceClassName[0] != '\0' ? record->eventSourceClassName : "cc.Ref";
    _stack->pushObject(record->eventSource, typeName);
    return callHandler(record->handler, 2);
}

int LuaEngine::handleEvent(ScriptHandlerMgr::HandlerType type, void* data)
{
    const auto* record = static_cast<const ObjectEventData*>(data);
    if (record == nullptr || record->nativeObject == nullptr || record->value == nullptr)
        return 0;
    // Mouse records are checked here, ahead of the lookup, because handleEventMouse uses the event
    // pointer without testing it again.
    if (inRange(type, HandlerType::EventMouseDown, HandlerType::EventMouseScroll) &&
        static_cast<const ListenerMouseData*>(record->value)->event == nullptr)
        return 0;
    const int handler = handlerOf(record->nativeObject, type);
    if (handler == 0)
        return 0;

    // The families are told apart by numeric range, and each range must hold only types whose
    // value has the layout its method casts to.
    if (inRange(type, HandlerType::ScrollViewScroll, HandlerType::TableCellWillRecycle))
        return handleTableViewEvent(type, *record, handler);
    if (inRange(type, HandlerType::AssetsManagerProgress, HandlerType::AssetsManagerError))
        return handleAssetsManagerEvent(type, *record, handler);
    if (inRange(type, HandlerType::EventKeyboardPressed, HandlerType::EventKeyboardReleased))
        return handleEventKeyboard(*record, handler);
    if (inRange(type, HandlerType::EventTouchBegan, HandlerType::EventTouchCancelled))
        return handleEventTouch(*record, handler);
    if (inRange(type, HandlerType::EventTouchesBegan, HandlerType::EventTouchesCancelled))
        return handleEventTouches(*record, handler);
    if (inRange(type, HandlerType::EventMouseDown, HandlerType::EventMouseScroll))
        return handleEventMouse(*record, handler);
    switch (type)
    {
    case HandlerType::ArmatureEvent:
        return handleArmatureEvent(*record, handler);
    case HandlerType::EventAcceleration:
        return handleEventAcceleration(*record, handler);
    case HandlerType::EventCustom:
        return handleEventCustom(*record, handler);
    default:
        // Owners of the other types call their handlers through the stack themselves.
        return 0;
    }
}

// The variant for table view questions, whose handlers return values to the engine. It accepts
// only the types from TableCellSizeForIndex to TableViewNumberOfCells, and func is handed to the
// stack along with the number of results wanted.
int LuaEngine::handleEvent(ScriptHandlerMgr::HandlerType type, void* data, int numResults,
                           const std::function<void(lua_State*, int)>& func)
{
    const auto* record = static_cast<const ObjectEventData*>(data);
    if (!inRange(type, HandlerType::TableCellSizeForIndex, HandlerType::TableViewNumberOfCells) ||
        numResults <= 0 || record == nullptr || record->nativeObject == nullptr || record->value == nullptr)
        return 0;
    const int handler = handlerOf(record->nativeObject, type);
    if (handler == 0)
        return 0;
    int numArgs = 1;
    // Asking for the number of cells needs only the view. The other questions concern one cell, so
    // the record must also hold a pointer to its index.
    if (type != HandlerType::TableViewNumberOfCells)
    {
        const auto* index =
            static_cast<const long*>(static_cast<const TableViewEventData*>(record->value)->value);
        // Tested before the view is pushed, so this return leaves the stack as it was.
        if (index == nullptr)
            return 0;
        _stack->pushObject(refAt(record->nativeObject), "cc.TableView");
        _stack->pushLong(*index);
        numArgs = 2;
    }
    else
        _stack->pushObject(refAt(record->nativeObject), "cc.TableView");
    // The arguments must match numArgs: the view and an index make 2, the view alone makes 1.
    const int result = _stack->executeFunction(handler, numArgs, numResults, func);
    _stack->clean();
    return result;
}

// The view is pushed first because every handler in this range receives it. Scroll and zoom
// handlers get nothing else, the remaining ones also get the cell.
int LuaEngine::handleTableViewEvent(ScriptHandlerMgr::HandlerType type, const ObjectEventData& data,
                                    int handler)
{
    _stack->pushObject(refAt(data.nativeObject), "cc.TableView");
    if (inRange(type, HandlerType::ScrollViewScroll, HandlerType::ScrollViewZoom))
        return callHandler(handler, 1);
    void* cell = static_cast<const TableViewEventData*>(data.value)->value;
    if (cell == nullptr)
    {
        // The view is already on the stack and no call will consume it, so it has to be cleared
        // before leaving.
        _stack->clean();
        return 0;
    }
    _stack->pushObject(refAt(cell), "cc.TableViewCell");
    return callHandler(handler, 2);
}

int LuaEngine::handleAssetsManagerEvent(ScriptHandlerMgr::HandlerType type, const ObjectEventData& data,
                                        int handler)
{
    // Success carries no details, so its handler takes no arguments. Progress and error both pass
    // the integer from the record.
    if (type == HandlerType::AssetsManagerSuccess)
        return callHandler(handler, 0);
    _stack->pushInt(static_cast<const AssetsManagerEventData*>(data.value)->value);
    return callHandler(handler, 1);
}

// The event kind decides what the inner data pointer refers to. Whatever the script returns is
// ignored, and the result is 0 for each kind.
int LuaEngine::handleArmatureEvent(const ObjectEventData& data, int handler)
{
    const auto* event = static_cast<const ArmatureEventData*>(data.value);
    if (event->data == nullptr)
        return 0;
    switch (event->eventType)
    {
    case ArmatureEventKind::Movement:
    {
        const auto* movement = static_cast<const ArmatureMovementData*>(event->data);
        // A movement handler receives the armature, the movement type and the movement's id, in
        // that order.
        _stack->pushObject(refAt(movement->armature), "ccs.Armature");
        _stack->pushInt(movement->movementType);
        _stack->pushString(movement->movementID.c_str(), static_cast<int>(movement->movementID.size()));
        callHandler(handler, 3);
        break;
    }
    case ArmatureEventKind::Frame:
    {
        const auto* frame = static_cast<const ArmatureFrameData*>(event->data);
        // A frame handler receives the bone, the event name, the original frame index and the
        // current one.
        _stack->pushObject(refAt(frame->bone), "ccs.Bone");
        _stack->pushString(frame->frameEventName.c_str(), static_cast<int>(frame->frameEventName.size()));
        _stack->pushInt(frame->originFrameIndex);
        _stack->pushInt(frame->currentFrameIndex);
        callHandler(handler, 4);
        break;
    }
    case ArmatureEventKind::AsyncLoad:
        // For asynchronous loading, data points straight at a float instead of a record, and that
        // number is the only argument.
        _stack->pushFloat(*static_cast<const float*>(event->data));
        callHandler(handler, 1);
        break;
    }
    return 0;
}

int LuaEngine::handleEventAcceleration(const ObjectEventData& data, int handler)
{
    const auto* event = static_cast<const ListenerAccelerationData*>(data.value);
    const auto accelerationSample = luaEventAccess().accelerationSample;
    if (event->acc == nullptr || accelerationSample == nullptr)
        return 0;
    const LuaAccelerationSample sample = accelerationSample(event->acc);
    lua_State* L = _stack->getLuaState();
    // The event object comes before the four numbers, unlike in handleAccelerometerEvent, where
    // the numbers are all the script gets.
    _stack->pushObject(refAt(event->event), "cc.Event");
    lua_pushnumber(L, sample.x);
    lua_pushnumber(L, sample.y);
    lua_pushnumber(L, sample.z);
    lua_pushnumber(L, sample.timestamp);
    return callHandler(handler, 5);
}

int LuaEngine::handleEventCustom(const ObjectEventData& data, int handler)
{
    // Here value is the event object itself, not a record that holds one, so it is passed on
    // without unpacking.
    _stack->pushObject(refAt(data.value), "cc.EventCustom");
    return callHandler(handler, 1);
}

int LuaEngine::handleEventKeyboard(const ObjectEventData& data, int handler)
{
    const auto* event = static_cast<const ListenerKeyboardData*>(data.value);
    // The key code goes to the script as a plain integer, with no names as in handleKeypadEvent,
    // and the event follows it.
    _stack->pushInt(event->keyCode);
    _stack->pushObject(refAt(event->event), "cc.Event");
    return callHandler(handler, 2);
}

int LuaEngine::handleEventTouch(const ObjectEventData& data, int handler)
{
    const auto* event = static_cast<const ListenerTouchData*>(data.value);
    // Both objects are required, since the handler is called with exactly two arguments. The test
    // precedes the pushes, so a refused event leaves nothing behind.
    if (event->touch == nullptr || event->event == nullptr)
        return 0;
    _stack->pushObject(refAt(event->touch), "cc.Touch");
    _stack->pushObject(refAt(event->event), "cc.Event");
    return callHandler(handler, 2);
}

int LuaEngine::handleEventTouches(const ObjectEventData& data, int handler)
{
    const auto* event = static_cast<const ListenerTouchesData*>(data.value);
    if (event->touches.empty())
        return 0;
    lua_State* L = _stack->getLuaState();
    // The script gets one table of touch objects, indexed from 1, in place of the flat numbers of
    // handleTouchesEvent. The table stays beneath each pushed touch, which lua_rawseti stores and
    // pops.
    lua_createtable(L, static_cast<int>(event->touches.size()), 0);
    int index = 1;
    for (Touch* touch : event->touches)
    {
        _stack->pushObject(refAt(touch), "cc.Touch");
        lua_rawseti(L, -2, index++);
    }
    // Pushed once the table is complete, making it the second argument after the touches.
    _stack->pushObject(refAt(event->event), "cc.Event");
    return callHandler(handler, 2);
}

int LuaEngine::handleEventMouse(const ObjectEventData& data, int handler)
{
    // The event pointer was already found non-null in handleEvent, which is the reason this method
    // should be reached only from there.
    _stack->pushObject(refAt(static_cast<const ListenerMouseData*>(data.value)->event), "cc.Event");
    return callHandler(handler, 1);
}

} // namespace tesmo
