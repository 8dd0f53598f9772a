#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

namespace tesmo
{

class Ref;

// The Lua functions that scripts attached to native objects, as handler ids (function ids of
// the reference registry) per object address and handler type. Replacing or removing an
// attachment releases its function; an object's death drops all of its attachments.
// Main thread only.
class ScriptHandlerMgr
{
public:
    enum class HandlerType : int
    {
        Node = 0,
        MenuClicked = 1,
        CallFunc = 2,
        LayerTouches = 4, // layer touch and layer touches
        Keypad = 5,
        Accelerometer = 6,

        ControlTouchDown = 7, // control events: 7 + i for bit i of the control event mask
        ControlDragInside = 8,
        ControlDragOutside = 9,
        ControlDragEnter = 10,
        ControlDragExit = 11,
        ControlTouchUpInside = 12,
        ControlTouchUpOutside = 13,
        ControlTouchCancel = 14,
        ControlValueChanged = 15,

        WebSocketOpen = 16,
        WebSocketMessage = 17,
        WebSocketClose = 18,
        WebSocketError = 19,

        GLNodeDraw = 20,

        ScrollViewScroll = 21,
        ScrollViewZoom = 22,

        TableCellTouched = 23,
        TableCellHighlight = 24,
        TableCellUnhighlight = 25,
        TableCellWillRecycle = 26,
        TableCellSizeForIndex = 27,
        TableCellAtIndex = 28,
        TableViewNumberOfCells = 29,

        XmlHttpRequestReadyStateChange = 30,

        AssetsManagerProgress = 31,
        AssetsManagerSuccess = 32,
        AssetsManagerError = 33,

        ArmatureEvent = 35,

        EventAcceleration = 36,
        EventCustom = 37,
        EventKeyboardPressed = 38,
        EventKeyboardReleased = 39,
        EventTouchBegan = 40,
        EventTouchMoved = 41,
        EventTouchEnded = 42,
        EventTouchCancelled = 43,
        EventTouchesBegan = 44,
        EventTouchesMoved = 45,
        EventTouchesEnded = 46,
        EventTouchesCancelled = 47,
        EventMouseDown = 48,
        EventMouseUp = 49,
        EventMouseMove = 50,
        EventMouseScroll = 51,

        EventFocus = 57,

        // Types made by addCustomHandler count up from here.
        CustomFirst = 10000,
    };

    // The registry, created empty on first use.
    static ScriptHandlerMgr* getInstance();
    // Forgets every attachment without releasing functions: for the end of the Lua state
    // that owns them.
    static void destroyInstance();

    ScriptHandlerMgr(const ScriptHandlerMgr&) = delete;
    ScriptHandlerMgr& operator=(const ScriptHandlerMgr&) = delete;

    // The handler id of the object's attachment of that type; 0 when there is none.
    int getObjectHandler(const void* object, HandlerType handlerType) const;

    // Attaches the handler, replacing (and releasing) one of the same type. A Ref also gets a
    // Lua id when it has none, so that its death always drops its attachments; any other
    // object must call removeObjectAllHandlers itself before it dies.
    void addObjectHandler(Ref* object, int handler, HandlerType handlerType);
    void addObjectHandler(void* object, int handler, HandlerType handlerType);

    // Detaches and releases the handler of that type, keeping the order of the others.
    void removeObjectHandler(const void* object, HandlerType handlerType);
    // Detaches and releases every handler of the object, in attachment order.
    void removeObjectAllHandlers(const void* object);

    // Attaches the handler under a new custom type and returns it: 10000 for an object
    // without custom handlers, else one more than its highest custom type. Nothing is replaced.
    // A null object gets nothing and type 0.
    HandlerType addCustomHandler(Ref* object, int handler);
    HandlerType addCustomHandler(void* object, int handler);

private:
    using HandlerPair = std::pair<HandlerType, int>;
    using HandlerList = std::vector<HandlerPair>;

    ScriptHandlerMgr() = default;
    ~ScriptHandlerMgr() = default;

    static void releaseHandler(int handler);
    static void recordForScripts(Ref* object);

    static ScriptHandlerMgr* s_instance;

    std::unordered_map<const void*, HandlerList> _mapObjectHandlers;
};

} // namespace tesmo
