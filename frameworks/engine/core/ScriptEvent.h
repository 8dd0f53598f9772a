#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tesmo
{

class Event;
class Ref;
class Touch;

// Kinds of script events; each names the record its data points at.
enum class ScriptEventType : int32_t
{
    Node = 0,            // ScriptObjectRecord: the node, pointer to an int ScriptNodeAction
    MenuItemClicked = 1, // ScriptObjectRecord: the menu item, null
    CallFunc = 2,        // ScriptObjectRecord: the action, the target node or null
    Schedule = 3,        // ScriptTimerRecord
    LayerTouch = 4,      // ScriptTouchRecord
    LayerTouches = 5,    // ScriptTouchesRecord
    Keypad = 6,          // ScriptKeyRecord
    Accelerometer = 7,   // ScriptObjectRecord: the layer, pointer to the Acceleration
    Control = 8,         // ScriptObjectRecord: the control, pointer to the int event mask
    Common = 9,          // ScriptCommonRecord
    Component = 10,      // ScriptObjectRecord: the component, pointer to the action code; JavaScript only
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

// One script event: the kind and the kind's record. Records are owned by the
// sender and live only for the sendEvent call.
struct ScriptEvent
{
    ScriptEventType type;
    void* data;
};

struct ScriptObjectRecord
{
    void* nativeObject;
    void* value;
};

struct ScriptTimerRecord
{
    int handler;
    float elapse;
    void* node;
};

struct ScriptTouchRecord
{
    int actionType; // EventTouch::EventCode: began 0, moved 1, ended 2, cancelled 3
    void* nativeObject;
    Touch* touch;
    Event* event;
};

struct ScriptTouchesRecord
{
    int actionType; // EventTouch::EventCode
    void* nativeObject;
    const std::vector<Touch*>& touches;
    Event* event;
};

struct ScriptKeyRecord
{
    int keyCode; // EventKeyboard::KeyCode
    void* nativeObject;
};

// A named event for a script function. Both names are cut to fit and always
// terminated; the unused rest of each array is zero.
struct ScriptCommonRecord
{
    static constexpr size_t kNameCapacity = 64;

    ScriptCommonRecord(int handler, const char* eventName, Ref* eventSource = nullptr,
                       const char* eventSourceClassName = nullptr);

    int handler;
    char eventName[kNameCapacity];
    Ref* eventSource;
    char eventSourceClassName[kNameCapacity];
};

} // namespace tesmo
