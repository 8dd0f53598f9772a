/*
 * Checks the handler number a script passes to a binding call against a compile-time table of
 * rules, and turns accepted numbers into handler types. The number lists come first and feed
 * kRules, which `of` indexes by the call's enum value. `read` fetches the rule, drops the number's
 * fraction and asks `takes`; on a refusal it logs the list built by `describe`. `firstRefusal`
 * keeps the refused texts in the Lua registry, so they last as long as the Lua state and not the
 * program. `typeOf` does no checking of its own and relies on a number that `read` has accepted.
 */
#include "scripting/lua-bindings/manual/HandlerNumberRules.h"

#include "core/Log.h"

#include <cmath>
#include <cstdio>

namespace tesmo::bindings
{
namespace
{

using Call = HandlerNumberCall;
using Type = ScriptHandlerMgr::HandlerType;

// Constexpr so that the number lists, the bases and the rules below can all be built at compile
// time.
constexpr int typeNumber(Type type)
{
    return static_cast<int>(type);
}

constexpr HandlerNumber kScrollViewNumbers[] = {{0, "scroll"}, {1, "zoom"}};
// Shares its base with the scroll view list, so 0 and 1 mean the same in both; the handler types
// for 2 to 8 have to follow the two scroll view types in this order.
constexpr HandlerNumber kTableViewNumbers[] = {{0, "scroll"},
                                               {1, "zoom"},
                                               {2, "cell touched"},
                                               {3, "cell highlight"},
                                               {4, "cell unhighlight"},
                                               {5, "cell will recycle"},
                                               {6, "cell size for index"},
                                               {7, "cell at index"},
                                               {8, "number of cells"}};
constexpr HandlerNumber kWebSocketNumbers[] = {{0, "open"}, {1, "message"}, {2, "close"}, {3, "error"}};
constexpr HandlerNumber kAssetsManagerNumbers[] = {{0, "progress"}, {1, "success"}, {2, "error"}};
// Each number is one bit, so a script may add them: 33 is 1 + 32, touch down and touch up inside.
// The bit's position, not its value, is the offset from the base: 32 is bit 5.
constexpr HandlerNumber kControlBits[] = {
    {1, "touch down"},        {2, "drag inside"},    {4, "drag outside"},
    {8, "drag enter"},        {16, "drag exit"},     {32, "touch up inside"},
    {64, "touch up outside"}, {128, "touch cancel"}, {256, "value changed"}};
// From here on the numbers are handler types themselves, not offsets, which is why the rules using
// these lists have base 0.
constexpr HandlerNumber kTouchOneByOneNumbers[] = {{typeNumber(Type::EventTouchBegan), "began"},
                                                   {typeNumber(Type::EventTouchMoved), "moved"},
                                                   {typeNumber(Type::EventTouchEnded), "ended"},
                                                   {typeNumber(Type::EventTouchCancelled), "cancelled"}};
constexpr HandlerNumber kTouchAllAtOnceNumbers[] = {{typeNumber(Type::EventTouchesBegan), "began"},
                                                    {typeNumber(Type::EventTouchesMoved), "moved"},
                                                    {typeNumber(Type::EventTouchesEnded), "ended"},
                                                    {typeNumber(Type::EventTouchesCancelled), "cancelled"}};
constexpr HandlerNumber kKeyboardNumbers[] = {{typeNumber(Type::EventKeyboardPressed), "pressed"},
                                              {typeNumber(Type::EventKeyboardReleased), "released"}};
constexpr HandlerNumber kMouseNumbers[] = {{typeNumber(Type::EventMouseDown), "down"},
                                           {typeNumber(Type::EventMouseUp), "up"},
                                           {typeNumber(Type::EventMouseMove), "move"},
                                           {typeNumber(Type::EventMouseScroll), "scroll"}};

// Every handler type there is (the custom ones are made by native code alone).
constexpr Type kEveryType[] = {Type::Node,
                               Type::MenuClicked,
                               Type::CallFunc,
                               Type::LayerTouches,
                               Type::Keypad,
                               Type::Accelerometer,
                               Type::ControlTouchDown,
                               Type::ControlDragInside,
                               Type::ControlDragOutside,
                               Type::ControlDragEnter,
                               Type::ControlDragExit,
                               Type::ControlTouchUpInside,
                               Type::ControlTouchUpOutside,
                               Type::ControlTouchCancel,
                               Type::ControlValueChanged,
                               Type::WebSocketOpen,
                               Type::WebSocketMessage,
                               Type::WebSocketClose,
                               Type::WebSocketError,
                               Type::GLNodeDraw,
                               Type::ScrollViewScroll,
                               Type::ScrollViewZoom,
                               Type::TableCellTouched,
                               Type::TableCellHighlight,
                               Type::TableCellUnhighlight,
                               Type::TableCellWillRecycle,
                               Type::TableCellSizeForIndex,
                               Type::TableCellAtIndex,
                               Type::TableViewNumberOfCells,
                               Type::XmlHttpRequestReadyStateChange,
                               Type::AssetsManagerProgress,
                               Type::AssetsManagerSuccess,
                               Type::AssetsManagerError,
                               Type::ArmatureEvent,
                               Type::EventAcceleration,
                               Type::EventCustom,
                               Type::EventKeyboardPressed,
                               Type::EventKeyboardReleased,
                               Type::EventTouchBegan,
                               Type::EventTouchMoved,
                               Type::EventTouchEnded,
                               Type::EventTouchCancelled,
                               Type::EventTouchesBegan,
                               Type::EventTouchesMoved,
                               Type::EventTouchesEnded,
                               Type::EventTouchesCancelled,
                               Type::EventMouseDown,
                               Type::EventMouseUp,
                               Type::EventMouseMove,
                               Type::EventMouseScroll,
                               Type::EventFocus};

constexpr auto everyTypeNumber()
{
    // An array can't be returned by value, so a struct carries it out.
    struct Numbers
    {
        HandlerNumber values[std::size(kEveryType)];
    } numbers{};
    // The null meaning makes `describe` print these as runs of numbers. The order of kEveryType is
    // kept, and `runsOf` depends on it.
    for (size_t index = 0; index < std::size(kEveryType); ++index)
        numbers.values[index] = {typeNumber(kEveryType[index]), nullptr};
    return numbers;
}

// Kept at namespace scope because two rules hold a span into it, which needs storage that outlives
// them.
constexpr auto kEveryTypeNumbers = everyTypeNumber();

// The handler type that number 0 stands for in each family. The family's types must be consecutive
// and in the order of its list, since `typeOf` only adds: web socket number 2 becomes kSocket + 2.
constexpr int kScroll = typeNumber(Type::ScrollViewScroll);
constexpr int kSocket = typeNumber(Type::WebSocketOpen);
constexpr int kUpdater = typeNumber(Type::AssetsManagerProgress);
constexpr int kControl = typeNumber(Type::ControlTouchDown);

// In the order of HandlerNumberCall.
constexpr HandlerNumberRule kRules[] = {
    {Call::ScrollViewRegister, "cc.ScrollView:registerScriptHandler", 3, 3, false, kScroll, false,
     kScrollViewNumbers},
    {Call::ScrollViewUnregister, "cc.ScrollView:unregisterScriptHandler", 2, 2, false, kScroll, true,
     kScrollViewNumbers},
    {Call::TableViewRegister, "cc.TableView:registerScriptHandler", 3, 3, false, kScroll, false,
     kTableViewNumbers},
    {Call::TableViewUnregister, "cc.TableView:unregisterScriptHandler", 2, 2, false, kScroll, true,
     kTableViewNumbers},
    {Call::WebSocketRegister, "cc.WebSocket:registerScriptHandler", 3, 3, false, kSocket, false,
     kWebSocketNumbers},
    {Call::WebSocketUnregister, "cc.WebSocket:unregisterScriptHandler", 2, 2, false, kSocket, true,
     kWebSocketNumbers},
    {Call::AssetsManagerSetDelegate, "cc.AssetsManager:setDelegate", 3, 3, false, kUpdater, false,
     kAssetsManagerNumbers},
    {Call::ControlRegister, "cc.Control:registerControlEventHandler", 3, 3, true, kControl, false,
     kControlBits},
    {Call::ControlUnregister, "cc.Control:unregisterControlEventHandler", 2, 2, true, kControl, true,
     kControlBits},
    {Call::TouchOneByOneRegister, "cc.EventListenerTouchOneByOne:registerScriptHandler", 3, 3, false, 0,
     false, kTouchOneByOneNumbers},
    {Call::TouchAllAtOnceRegister, "cc.EventListenerTouchAllAtOnce:registerScriptHandler", 3, 3, false, 0,
     false, kTouchAllAtOnceNumbers},
    {Call::KeyboardRegister, "cc.EventListenerKeyboard:registerScriptHandler", 3, 3, false, 0, false,
     kKeyboardNumbers},
    {Call::MouseRegister, "cc.EventListenerMouse:registerScriptHandler", 3, 3, false, 0, false,
     kMouseNumbers},
    {Call::HandlerMgrRegister, "ScriptHandlerMgr:registerScriptHandler", 4, 4, false, 0, false,
     kEveryTypeNumbers.values},
    {Call::HandlerMgrUnregister, "ScriptHandlerMgr:unregisterScriptHandler", 3, 3, false, 0, true,
     kEveryTypeNumbers.values},
};

// The largest mask the rule takes: every bit it lists.
int fullMask(const HandlerNumberRule& rule)
{
    int mask = 0;
    // The nine control bits, 1 to 256, combine to 511.
    for (const HandlerNumber& bit : rule.numbers)
        mask |= bit.number;
    return mask;
}

std::string numberText(double number)
{
    char text[32];
    // Whole numbers print without a decimal point, 7 as "7", and 2.5 stays "2.5". The longest
    // result, with sign, 14 digits, point and exponent, fits the 32 bytes.
    std::snprintf(text, sizeof text, "%.14g", number);
    return text;
}

// Runs of consecutive numbers: "0 to 2, 4 to 33, 57".
std::string runsOf(std::span<const HandlerNumber> numbers)
{
    std::string text;
    for (size_t start = 0; start < numbers.size();)
    {
        size_t end = start;
        // Compares neighbours in the list and doesn't sort, so a list out of ascending order gives
        // more, shorter runs. For 0, 1, 2, 4 the first pass stops at 2 and the text becomes "0 to
        // 2, 4".
        while (end + 1 < numbers.size() && numbers[end + 1].number == numbers[end].number + 1)
            ++end;
        if (!text.empty())
            text += ", ";
        text += std::to_string(numbers[start].number);
        if (end > start)
            text += " to " + std::to_string(numbers[end].number);
        start = end + 1;
    }
    return text;
}

// Needs a meaning on every entry, as a null one can't be appended to a string; `describe` sends
// lists without meanings to `runsOf`.
std::string namedOf(std::span<const HandlerNumber> numbers)
{
    std::string text;
    for (const HandlerNumber& number : numbers)
        text += (text.empty() ? "" : ", ") + std::to_string(number.number) + " " + number.meaning;
    return text;
}

// Whether the call refuses that number for the first time in this Lua state: a script making the
// call in a loop or every frame hears of each number once. The refusals live in the registry.
bool firstRefusal(lua_State* L, const HandlerNumberRule& rule, const std::string& given)
{
    lua_pushliteral(L, "tesmo.refusedHandlerNumbers");
    lua_rawget(L, LUA_REGISTRYINDEX);
    // On the first refusal in this Lua state the registry has no table yet. The copy pushed below
    // goes into the registry while the original stays on the stack, so both paths go on with the
    // table on top.
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushliteral(L, "tesmo.refusedHandlerNumbers");
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    // The call's name is part of the key, so the same number refused by two calls is reported for
    // each.
    const std::string key = std::string(rule.name) + " " + given;
    lua_pushlstring(L, key.data(), key.size());
    lua_rawget(L, -2);
    const bool first = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (first)
    {
        lua_pushlstring(L, key.data(), key.size());
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
    }
    // Takes off the table, leaving the stack as the caller had it.
    lua_pop(L, 1);
    return first;
}

} // namespace

std::span<const HandlerNumberRule> HandlerNumberRules::all()
{
    return kRules;
}

const HandlerNumberRule& HandlerNumberRules::of(HandlerNumberCall call)
{
    // No search and no check: a rule out of step with the enum would be applied to the wrong call.
    return kRules[static_cast<size_t>(call)];
}

std::string HandlerNumberRules::describe(const HandlerNumberRule& rule)
{
    // The first entry decides for the whole list, so a list must not be empty and must have
    // meanings on all its entries or on none.
    const std::string listed =
        rule.numbers.front().meaning != nullptr ? namedOf(rule.numbers) : runsOf(rule.numbers);
    if (rule.mask)
        return "a mask of 1 to " + std::to_string(fullMask(rule)) + " adding " + listed;
    return listed;
}

bool HandlerNumberRules::takes(const HandlerNumberRule& rule, double number)
{
    // The range test comes first because converting a double outside the int range is undefined;
    // NaN fails it too. The last test matters for lists with gaps: with bits 1 and 4 the full mask
    // is 5, and 2 is in range but refused.
    if (rule.mask)
        return number >= 1 && number <= fullMask(rule) && (static_cast<int>(number) & ~fullMask(rule)) == 0;
    for (const HandlerNumber& taken : rule.numbers)
        if (number == taken.number)
            return true;
    return false;
}

bool HandlerNumberRules::read(lua_State* L, HandlerNumberCall call, int* number)
{
    const HandlerNumberRule& rule = of(call);
    // Lua also counts text that converts to a number, so "2" is read as 2.
    const bool isNumber = lua_isnumber(L, rule.position) != 0;
    // 2.7 becomes 2, and -0.5 becomes negative zero, which equals 0 and is taken where 0 is
    // listed.
    const double value = isNumber ? std::trunc(lua_tonumber(L, rule.position)) : 0.0;
    // isNumber must be tested as well, since the 0.0 standing in for a value that isn't a number
    // would otherwise pass as handler number 0.
    if (isNumber && takes(rule, value))
    {
        *number = static_cast<int>(value);
        return true;
    }
    // Uses the number as given, not the truncated one, so 9.5 is logged as 9.5 and remembered
    // apart from 9. Other values are told apart by type only: every nil passed to one call counts
    // as the same refusal.
    const std::string given = isNumber ? numberText(lua_tonumber(L, rule.position))
                                       : std::string("a ") + luaL_typename(L, rule.position);
    // A repeated refusal still returns false and leaves *number untouched; only the log line, and
    // the work of building it, is skipped.
    if (!firstRefusal(L, rule, given))
        return false;
    log("%s: handler number %s is not one it takes (%s); nothing is %s", rule.name, given.c_str(),
        describe(rule).c_str(), rule.removes ? "removed" : "registered");
    return false;
}

ScriptHandlerMgr::HandlerType HandlerNumberRules::typeOf(HandlerNumberCall call, int number)
{
    // Fits offsets only. A control mask may hold several bits, each with a handler type of its
    // own, so it has to be split by bit instead of being added to the base. With base 0 the number
    // passes through unchanged.
    return static_cast<ScriptHandlerMgr::HandlerType>(of(call).base + number);
}

} // namespace tesmo::bindings
