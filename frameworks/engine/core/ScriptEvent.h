#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace studio
{
class Armature;
class Bone;
} // namespace studio

namespace tesmo
{

class Event;
class Ref;
class Touch;
class Acceleration;

// Every record below is a plain structure owned by its sender and alive only for the one
// sendEvent or handleEvent call. Object pointers are the objects' own addresses, the same
// ones the script side holds: a Ref travels as the address of its Ref part.

// Kinds of script events; each names the record its data points at.
enum class ScriptEventType : int32_t
{
    Node = 0,            // ObjectEventData: the node, pointer to an int ScriptNodeAction
    MenuItemClicked = 1, // ObjectEventData: the menu item, null
    CallFunc = 2,        // ObjectEventData: the action, the target node or null
    Schedule = 3,        // ScheduleEventData
    LayerTouch = 4,      // LayerTouchEventData
    LayerTouches = 5,    // LayerTouchesEventData
    Keypad = 6,          // KeypadEventData
    Accelerometer = 7,   // ObjectEventData: the layer, pointer to the Acceleration
    Control = 8,         // ObjectEventData: the control, pointer to the int event mask
    Common = 9,          // CommonEventData
    Component = 10,      // ObjectEventData: the component, pointer to the action code; JavaScript only
};

// Node life-cycle steps reported with a node event.
enum class ScriptNodeAction : int
{
    Enter = 0,
    Exit = 1,
    EnterTransitionDidFinish = 2,
    ExitTransitionDidStart = 3,
    Cleanup = 4,
};

// One script event: the kind and the kind's record.
struct ScriptEvent
{
    ScriptEventType type;
    void* data;
};

// Also the record of every handler event: the listener or owner, and the event's value
// record (one of the Listener*, TableView*, AssetsManager* and Armature* records below).
struct ObjectEventData
{
    void* nativeObject;
    void* value;
};

struct ScheduleEventData
{
    int handler;
    float elapse;
    void* node;
};

struct LayerTouchEventData
{
    int actionType; // EventTouch::EventCode: began 0, moved 1, ended 2, cancelled 3
    void* nativeObject;
    Touch* touch;
    Event* event;
};

struct LayerTouchesEventData
{
    int actionType; // EventTouch::EventCode
    void* nativeObject;
    const std::vector<Touch*>& touches;
    Event* event;
};

struct KeypadEventData
{
    int keyCode; // EventKeyboard::KeyCode
    void* nativeObject;
};

// A named event for a script function. Both names are cut to fit and always
// terminated; the unused rest of each array is zero.
struct CommonEventData
{
    static constexpr size_t kNameCapacity = 64;

    CommonEventData(int handler, const char* eventName, Ref* eventSource = nullptr,
                    const char* eventSourceClassName = nullptr);

    int handler;
    char eventName[kNameCapacity];
    Ref* eventSource;
    char eventSourceClassName[kNameCapacity]; // the source's Lua type name, may be empty
};

// The names the engine core's senders use for the same records.
using ScriptObjectRecord = ObjectEventData;
using ScriptTimerRecord = ScheduleEventData;
using ScriptTouchRecord = LayerTouchEventData;
using ScriptTouchesRecord = LayerTouchesEventData;
using ScriptKeyRecord = KeypadEventData;
using ScriptCommonRecord = CommonEventData;

// Value records of handler events.

// Touch listener, one touch (handler types 40 to 43).
struct ListenerTouchData
{
    Touch* touch;
    Event* event;
};

// Touch listener, all touches at once (handler types 44 to 47).
struct ListenerTouchesData
{
    std::vector<Touch*> touches;
    Event* event;
};

// Keyboard listener (handler types 38 and 39).
struct ListenerKeyboardData
{
    int keyCode; // EventKeyboard::KeyCode
    Event* event;
};

// Mouse listener (handler types 48 to 51).
struct ListenerMouseData
{
    Event* event;
};

// Acceleration listener (handler type 36).
struct ListenerAccelerationData
{
    Acceleration* acc;
    Event* event;
};

// Table view questions and notices: the cell (handler types 23 to 26) or a pointer to the
// cell index, a signed long (types 27 and 28); types 21, 22 and 29 read nothing of it.
struct TableViewEventData
{
    void* value;
};

// Hot-update notices: the percentage (type 31) or the error code (type 33).
struct AssetsManagerEventData
{
    int value;
};

enum class ArmatureEventKind : int
{
    Movement = 0,
    Frame = 1,
    AsyncLoad = 2,
};

// Armature notices (handler type 35); data points at the kind's record: an
// ArmatureMovementData, an ArmatureFrameData or the loaded percentage (float).
struct ArmatureEventData
{
    ArmatureEventKind eventType;
    void* data;
};

struct ArmatureMovementData
{
    studio::Armature* armature;
    int movementType;
    std::string movementID;
};

struct ArmatureFrameData
{
    studio::Bone* bone;
    std::string frameEventName;
    int originFrameIndex;
    int currentFrameIndex;
};

} // namespace tesmo
