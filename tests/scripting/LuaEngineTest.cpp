#include "scripting/lua-bindings/manual/LuaEngine.h"

#include "core/Director.h"
#include "core/Node.h"
#include "core/Scene.h"
#include "core/__NotificationCenter.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaEventAccess.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "support/SteppedClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using HandlerType = ScriptHandlerMgr::HandlerType;

// What a touch or an accelerometer sample tells scripts, until the real classes exist.
struct FakeTouch
{
    float x;
    float y;
    int id;
};

// Read back by the accelerationSample accessor, so its layout need not match the engine's
// Acceleration.
struct FakeAcceleration
{
    double x, y, z, timestamp;
};

// Changes the pointer's type and nothing else. The result must not be used as a Touch; the
// touchPoint accessor casts it back to FakeTouch before reading.
Touch* asTouch(FakeTouch& touch)
{
    return reinterpret_cast<Touch*>(&touch);
}

// Fixture that installs accessors for the fake structs, defines the call recorder and gives each
// test one node, known to scripts as the global "node".
class LuaEngineDispatchTest : public LuaEngineTest
{
protected:
    void SetUp() override
    {
        LuaEngineTest::SetUp();
        LuaEventAccess access;
        // The accessors must undo exactly the cast made when the record was built: a real Touch or
        // Acceleration sent through them would be read with the wrong layout.
        access.touchPoint = [](Touch* touch)
        {
            const auto* fake = reinterpret_cast<const FakeTouch*>(touch);
            return LuaTouchPoint{fake->x, fake->y, fake->id};
        };
        access.accelerationSample = [](const Acceleration* sample)
        {
            const auto* fake = reinterpret_cast<const FakeAcceleration*>(sample);
            return LuaAccelerationSample{fake->x, fake->y, fake->z, fake->timestamp};
        };
        // The same tag for whatever object is asked about; it shows up as 77 in the menu
        // expectation.
        access.nodeTag = [](const void*) { return 77; };
        setLuaEventAccess(access);
        // User data is logged by its class name, a table as its items in braces, other values
        // through tostring. Counting with select('#', ...) keeps nil arguments, so a handler
        // called with nil logs "nil" after its name, while one called without arguments logs the
        // bare name. For example, record('touches') called with 'moved' and {1.5, 2, 0} logs
        // "touches moved {1.5 2 0}". The returned 9 tells a handler's result from the engine's own
        // 0.
        runLua(L, "calls = {} "
                  "local function show(v) "
                  "  if type(v) == 'userdata' then return tolua.type(v) end "
                  "  if type(v) ~= 'table' then return tostring(v) end "
                  "  local items = {} for i, item in ipairs(v) do items[i] = show(item) end "
                  "  return '{' .. table.concat(items, ' ') .. '}' "
                  "end "
                  "function record(name) "
                  "  return function(...) "
                  "    local parts = {name} "
                  "    for i = 1, select('#', ...) do parts[#parts + 1] = show((select(i, ...))) end "
                  "    calls[#calls + 1] = table.concat(parts, ' ') "
                  "    return 9 "
                  "  end "
                  "end");
        _node = newNode("node");
        setGlobalObject("node", _node, "cc.Node");
        runLua(L, "mgr = ScriptHandlerMgr:getInstance()");
    }

    void TearDown() override
    {
        // Takes the fake accessors out again before the base class tears down, so they do not
        // outlast the test that relies on them.
        setLuaEventAccess({});
        // Null when a test has already given up the node itself.
        if (_node != nullptr)
            _node->release();
        LuaEngineTest::TearDown();
    }

    // Registers record(name) for the global object under the handler type.
    void handle(const std::string& name, int type, const char* object = "node")
    {
        // The name is pasted between single quotes in Lua source, so it must not contain a quote
        // or a backslash.
        runLua(L, ("mgr:registerScriptHandler(" + std::string(object) + ", record('" + name + "'), " +
                   std::to_string(type) + ")")
                      .c_str());
    }

    // Puts a fresh table in place of the log after joining it, so an expectation covers only what
    // happened since the previous read. The recorders look calls up as a global when they run and
    // therefore follow the replacement. Two entries come back as "a; b", none as an empty string.
    std::string calls() { return evalString(L, "local c = table.concat(calls, '; ') calls = {} return c"); }

    // Returns the engine's result for one event and checks that the stack is empty afterwards. A
    // test must therefore clear its own leftovers from L before calling this.
    int send(ScriptEventType type, void* data)
    {
        ScriptEvent event{type, data};
        const int result = _engine->sendEvent(&event);
        EXPECT_EQ(lua_gettop(L), 0);
        return result;
    }

    // The fixture holds one reference, dropped in TearDown. A test that releases it early must set
    // it to null.
    StandInNode* _node = nullptr;
};

// Actions 0 to 4 map to the names scripts compare against. Action 5 has no name and must give 0
// with no call, even though a handler is registered.
TEST_F(LuaEngineDispatchTest, NodeEventsNameTheAction)
{
    handle("node", 0);
    const struct
    {
        int action;
        int result;
        const char* call;
    } cases[] = {
        {0, 9, "node enter"},
        {1, 9, "node exit"},
        {2, 9, "node enterTransitionFinish"},
        {3, 9, "node exitTransitionStart"},
        {4, 9, "node cleanup"},
        {5, 0, ""},
    };
    for (const auto& c : cases)
    {
        // The record takes the address of a writable int and the cases are const, so each round
        // works on a copy.
        int action = c.action;
        ObjectEventData record{_node, &action};
        EXPECT_EQ(send(ScriptEventType::Node, &record), c.result) << c.action;
        EXPECT_EQ(calls(), c.call);
    }
}

// No event is built by hand here: entering and leaving a running scene has to produce them, in the
// order the two expectations give.
TEST_F(LuaEngineDispatchTest, NodeInARunningSceneReportsItsLifeToItsHandler)
{
    g_luaType[typeid(Node).name()] = "cc.Node";
    Director* director = Director::getInstance();
    useSteppedClock(director);
    Scene* scene = Scene::create();
    Node* node = Node::create(); // made after the engine is installed: it reports to Lua
    scene->addChild(node);
    setGlobalObject("real", node, "cc.Node");
    handle("real", 0, "real");

    director->runWithScene(scene);
    director->mainLoop(); // the first pass after runWithScene is skipped
    director->mainLoop();
    EXPECT_EQ(calls(), "real enter; real enterTransitionFinish");

    node->removeFromParentAndCleanup(true);
    EXPECT_EQ(calls(), "real exitTransitionStart; real exit; real cleanup");

    // The extra pass lets the director carry out the requested end within this test, before the
    // fixture goes away.
    director->end();
    director->mainLoop();
}

// The first three sends run before a handler exists, and two of them also pass null for the record
// or for the event itself. Each must give 0.
TEST_F(LuaEngineDispatchTest, EventsWithoutHandlerOrRecordCallNothing)
{
    int action = 0;
    ObjectEventData record{_node, &action};
    EXPECT_EQ(send(ScriptEventType::Node, &record), 0);
    EXPECT_EQ(send(ScriptEventType::Node, nullptr), 0);
    EXPECT_EQ(_engine->sendEvent(nullptr), 0);
    // From here on a handler exists, so the zeros that follow come from the event type: neither
    // Component nor the undefined value 42 may lead to the node handler.
    handle("node", 0);
    EXPECT_EQ(send(ScriptEventType::Component, &record), 0);
    EXPECT_EQ(send(static_cast<ScriptEventType>(42), &record), 0);
    EXPECT_EQ(calls(), "");
}

// The mask is (1 << 0) | (1 << 6) = 1 + 64 = 65; bit 0 leads to handler type 7 and bit 6 to type
// 13. With just 13 registered, bit 0 is passed over without spoiling the result. Once both exist,
// 7 runs first although it was registered last, so the order follows the bits and not the
// registration. Both handlers receive the whole mask.
TEST_F(LuaEngineDispatchTest, ControlEventsCallEveryHandlerOfTheMaskInOrder)
{
    handle("13", 13);
    int mask = (1 << 0) | (1 << 6);
    ObjectEventData record{_node, &mask};
    EXPECT_EQ(send(ScriptEventType::Control, &record), 9);
    EXPECT_EQ(calls(), "13 cc.Node 65");

    handle("7", 7);
    EXPECT_EQ(send(ScriptEventType::Control, &record), 9);
    EXPECT_EQ(calls(), "7 cc.Node 65; 13 cc.Node 65");
}

// Each touch adds x, y and id to a single table, so two touches make six numbers and scripts step
// through it in threes. Code 1 becomes the phase "moved".
TEST_F(LuaEngineDispatchTest, LayerTouchesArriveAsPhaseAndOneFlatTable)
{
    handle("touches", 4);
    FakeTouch first{1.5f, 2, 0};
    FakeTouch second{3, 4, 1};
    const std::vector<Touch*> touches{asTouch(first), asTouch(second)};
    LayerTouchesEventData record{1, _node, touches, nullptr};
    EXPECT_EQ(send(ScriptEventType::LayerTouches, &record), 9);
    EXPECT_EQ(calls(), "touches moved {1.5 2 0 3 4 1}");

    // Without touches the handler is not called at all, rather than called with an empty table.
    const std::vector<Touch*> none;
    LayerTouchesEventData empty{1, _node, none, nullptr};
    EXPECT_EQ(send(ScriptEventType::LayerTouches, &empty), 0);
    EXPECT_EQ(calls(), "");
}

// A single touch arrives as separate x and y arguments and its id, 3 here, is not passed on. Code
// 4 has no phase name, so the handler stays silent.
TEST_F(LuaEngineDispatchTest, LayerTouch)
{
    handle("touch", 4);
    FakeTouch touch{10, 20, 3};
    const struct
    {
        int code;
        const char* call;
    } cases[] = {{0, "touch began 10 20"}, {3, "touch cancelled 10 20"}, {4, ""}};
    for (const auto& c : cases)
    {
        LayerTouchEventData record{c.code, _node, asTouch(touch), nullptr};
        send(ScriptEventType::LayerTouch, &record);
        EXPECT_EQ(calls(), c.call);
    }
}

// Codes 7 and 15 are passed on as names. Code 3 still calls the handler but without an argument,
// which is why the last entry is the bare "key" and not "key nil".
TEST_F(LuaEngineDispatchTest, KeypadNamesOnlyTheBackAndMenuKeys)
{
    handle("key", 5);
    for (int key : {7, 15, 3})
    {
        KeypadEventData record{key, _node};
        send(ScriptEventType::Keypad, &record);
    }
    EXPECT_EQ(calls(), "key backClicked; key menuClicked; key");
}

TEST_F(LuaEngineDispatchTest, AccelerometerMenuScheduleCallFuncAndCommonEvents)
{
    handle("acc", 6);
    FakeAcceleration sample{0.5, -1, 2, 100};
    ObjectEventData accelerometer{_node, &sample};
    send(ScriptEventType::Accelerometer, &accelerometer);

    g_luaType.erase(typeid(StandInNode).name()); // pushed under the name the event gives
    handle("menu", 1);
    ObjectEventData menu{_node, nullptr};
    send(ScriptEventType::MenuItemClicked, &menu);

    handle("callfunc", 2);
    ObjectEventData callFunc{_node, nullptr};
    send(ScriptEventType::CallFunc, &callFunc);
    // The record's second field serves as the optional target: null gives a call without
    // arguments, an object gives one argument.
    ObjectEventData callFuncWithTarget{_node, _node};
    send(ScriptEventType::CallFunc, &callFuncWithTarget);
    // "cc.MenuItem" is a registered class, so the stand-in reaches the tap handler as one, and scripts
    // keep knowing it as one when it comes back as a call-function target.
    EXPECT_EQ(calls(), "acc 0.5 -1 2 100; menu 77 cc.MenuItem; callfunc; callfunc cc.MenuItem");

    runLua(L, "timer = record('timer') common = record('common')");
    lua_getglobal(L, "timer");
    // Schedule and Common events carry a function reference instead of being looked up by object,
    // so the test makes the references itself.
    const int timer = toluafix_ref_function(L, -1, 0);
    lua_getglobal(L, "common");
    const int common = toluafix_ref_function(L, -1, 0);
    // The two functions are still on the stack, and send() expects to find it empty afterwards.
    lua_settop(L, 0);
    ScheduleEventData schedule{timer, 0.25f, nullptr};
    send(ScriptEventType::Schedule, &schedule);
    // The source is pushed as cc.Ref, and the event without a source passes its name alone.
    StandInNode* source = newNode();
    CommonEventData named(common, "clicked", source, "");
    send(ScriptEventType::Common, &named);
    source->release();
    CommonEventData unnamed(common, "plain");
    send(ScriptEventType::Common, &unnamed);
    EXPECT_EQ(calls(), "timer 0.25; common clicked cc.Ref; common plain");
}

// handleEvent takes the handler type directly, and the type decides how the record's untyped value
// is read. Value and type must therefore always be paired as they are here.
TEST_F(LuaEngineDispatchTest, HandlerEvents)
{
    auto* event = newNode("event");
    auto* touch = newNode("touch");
    handle("touchBegan", 40);
    handle("keyPressed", 38);
    handle("custom", 37);
    handle("table", 23);

    ListenerTouchData touchData{reinterpret_cast<Touch*>(static_cast<Ref*>(touch)),
                                reinterpret_cast<Event*>(static_cast<Ref*>(event))};
    ObjectEventData touchRecord{_node, &touchData};
    EXPECT_EQ(_engine->handleEvent(HandlerType::EventTouchBegan, &touchRecord), 9);
    ListenerKeyboardData keyData{12, reinterpret_cast<Event*>(static_cast<Ref*>(event))};
    ObjectEventData keyRecord{_node, &keyData};
    _engine->handleEvent(HandlerType::EventKeyboardPressed, &keyRecord);
    ObjectEventData customRecord{_node, static_cast<Ref*>(event)};
    _engine->handleEvent(HandlerType::EventCustom, &customRecord);
    // With no cell to report, the registered handler is left uncalled and the result is 0.
    TableViewEventData noCell{nullptr};
    ObjectEventData tableRecord{_node, &noCell};
    EXPECT_EQ(_engine->handleEvent(HandlerType::TableCellTouched, &tableRecord), 0);
    // Names that no class is registered under push nil.
    EXPECT_EQ(calls(), "touchBegan cc.Node cc.Node; keyPressed 12 cc.Node; custom cc.Node");

    handle("focus", 57);
    handle("xhr", 30);
    EXPECT_EQ(_engine->handleEvent(HandlerType::EventFocus, &customRecord), 0);
    EXPECT_EQ(_engine->handleEvent(HandlerType::XmlHttpRequestReadyStateChange, &customRecord), 0);
    // A custom event without an event object is dropped, even though its handler is still
    // registered.
    ObjectEventData noValue{_node, nullptr};
    EXPECT_EQ(_engine->handleEvent(HandlerType::EventCustom, &noValue), 0);
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(lua_gettop(L), 0);
    event->release();
    touch->release();
}

// One row per handler type, with the exact arguments its handler gets. Type 36 puts the event
// before the four sample values, and 31 and 32 share a record although just 31 passes the number
// on. The three rows of type 35 expect 0 although the handler returns 9, so its result is not
// handed back.
TEST_F(LuaEngineDispatchTest, HandlerEventArgumentsByType)
{
    StandInNode* event = newNode("event");
    StandInNode* cell = newNode("cell");
    Event* asEvent = reinterpret_cast<Event*>(static_cast<Ref*>(event));
    Touch* asTouchObject = reinterpret_cast<Touch*>(static_cast<Ref*>(cell));
    FakeAcceleration sample{1, 2, 3, 4};
    ListenerTouchesData touches{{asTouchObject, asTouchObject}, asEvent};
    ListenerMouseData mouse{asEvent};
    ListenerAccelerationData acceleration{reinterpret_cast<Acceleration*>(&sample), asEvent};
    TableViewEventData tableCell{static_cast<Ref*>(cell)};
    AssetsManagerEventData progress{42};
    float loaded = 0.5f;
    ArmatureMovementData movement{reinterpret_cast<studio::Armature*>(static_cast<Ref*>(cell)), 1, "walk"};
    ArmatureFrameData frame{reinterpret_cast<studio::Bone*>(static_cast<Ref*>(cell)), "hit", 3, 4};
    // The kind tells the engine what the untyped pointer beside it refers to: a movement, a frame
    // or a plain float. A mismatch would read the wrong struct.
    ArmatureEventData movementEvent{ArmatureEventKind::Movement, &movement};
    ArmatureEventData frameEvent{ArmatureEventKind::Frame, &frame};
    ArmatureEventData loadEvent{ArmatureEventKind::AsyncLoad, &loaded};
    const struct
    {
        int type;
        void* value;
        int result;
        const char* call;
    } cases[] = {
        {44, &touches, 9, "h {cc.Node cc.Node} cc.Node"},
        {48, &mouse, 9, "h cc.Node"},
        {36, &acceleration, 9, "h cc.Node 1 2 3 4"},
        {21, &tableCell, 9, "h cc.Node"},
        {26, &tableCell, 9, "h cc.Node cc.Node"},
        {31, &progress, 9, "h 42"},
        {32, &progress, 9, "h"},
        {35, &movementEvent, 0, "h cc.Node 1 walk"},
        {35, &frameEvent, 0, "h cc.Node hit 3 4"},
        {35, &loadEvent, 0, "h 0.5"},
    };
    for (const auto& c : cases)
    {
        // All rows use the same node, and type 35 is registered three times. One logged call per
        // round means that a new handler takes the place of the old one.
        handle("h", c.type);
        ObjectEventData record{_node, c.value};
        EXPECT_EQ(_engine->handleEvent(static_cast<HandlerType>(c.type), &record), c.result) << c.type;
        EXPECT_EQ(calls(), c.call) << c.type;
        EXPECT_EQ(lua_gettop(L), 0);
    }
    event->release();
    cell->release();
}

// For handlers with several return values the engine returns 1 for a handled event, not the
// handler's value, and passes the values to a callback. It returns 0 when the type has no handler
// or when no results are asked for.
TEST_F(LuaEngineDispatchTest, HandlerEventWithResults)
{
    runLua(L, "mgr:registerScriptHandler(node, function(view, index) return index * 10, index + 1 end, 27)");
    // The record keeps just an address, so the variable's type has to be the one the engine reads
    // there.
    long index = 4;
    TableViewEventData data{&index};
    ObjectEventData record{_node, &data};
    std::vector<double> results;
    // The results lie on top of the stack with the first one deepest: for count 2, index -2 holds
    // 4 * 10 = 40 and -1 holds 4 + 1 = 5. The callback has to pop them itself, as the final stack
    // check confirms.
    const auto readResults = [&](lua_State* state, int count)
    {
        for (int i = count; i >= 1; --i)
            results.push_back(lua_tonumber(state, -i));
        lua_pop(state, count);
    };
    EXPECT_EQ(_engine->handleEvent(HandlerType::TableCellSizeForIndex, &record, 2, readResults), 1);
    EXPECT_EQ(results, (std::vector<double>{40, 5}));
    EXPECT_EQ(_engine->handleEvent(HandlerType::TableCellTouched, &record, 2, readResults), 0);
    EXPECT_EQ(_engine->handleEvent(HandlerType::TableCellSizeForIndex, &record, 0, readResults), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaEngineDispatchTest, NestedEventsFromAHandler)
{
    // A handler whose native call sends another event: each call empties the shared stack,
    // so the outer call's arguments must already be consumed.
    lua_pushlightuserdata(L, _engine);
    // Order matters: the engine becomes upvalue 1 and the node upvalue 2 of the closure below.
    lua_pushlightuserdata(L, _node);
    lua_pushcclosure(
        L,
        [](lua_State* state)
        {
            auto* engine = static_cast<LuaEngine*>(lua_touserdata(state, lua_upvalueindex(1)));
            int action = 1;
            ObjectEventData record{lua_touserdata(state, lua_upvalueindex(2)), &action};
            ScriptEvent event{ScriptEventType::Node, &record};
            lua_pushinteger(state, engine->sendEvent(&event));
            return 1;
        },
        2);
    lua_setglobal(L, "sendExit");
    // The outer "enter" call triggers "exit", which returns 3; sendExit hands that 3 back to Lua,
    // and the outer handler returns 3 + 1 = 4. A nested call that disturbed the outer one would
    // change this number.
    runLua(L, "mgr:registerScriptHandler(node, function(a) "
              "calls[#calls + 1] = a if a == 'enter' then return sendExit() + 1 end return 3 end, 0)");
    int action = 0;
    ObjectEventData record{_node, &action};
    EXPECT_EQ(send(ScriptEventType::Node, &record), 4);
    EXPECT_EQ(calls(), "enter; exit");
}

TEST_F(LuaEngineDispatchTest, DestroyingAnObjectDropsEveryHandler)
{
    handle("node", 0);
    handle("menu", 1);
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    // The references are fetched while the node is alive, since they are looked up through it.
    const int nodeHandler = handlers->getObjectHandler(_node, HandlerType::Node);
    const int menuHandler = handlers->getObjectHandler(_node, HandlerType::MenuClicked);
    _node->release();
    // Keeps TearDown from releasing the node a second time.
    _node = nullptr;
    EXPECT_FALSE(_stack->pushFunctionByHandler(nodeHandler));
    EXPECT_FALSE(_stack->pushFunctionByHandler(menuHandler));
    // The script's variable outlives the node, but the object behind it must read as null instead
    // of a stale address.
    lua_getglobal(L, "node");
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), nullptr);
    lua_settop(L, 0);
}

TEST_F(LuaEngineDispatchTest, ExecuteEventScheduleAndNotification)
{
    runLua(L, "f = record('f')");
    lua_getglobal(L, "f");
    const int handler = toluafix_ref_function(L, -1, 0);
    lua_settop(L, 0);
    // No class name is given here, yet the node still arrives as cc.Node.
    EXPECT_EQ(_engine->executeEvent(handler, "named", _node, nullptr), 9);
    EXPECT_EQ(_engine->executeSchedule(handler, 0.5f), 9);
    EXPECT_EQ(_engine->executeSchedule(0, 0.5f), 0);

    __NotificationCenter* center = __NotificationCenter::getInstance();
    center->registerScriptObserver(_node, handler, "ping");
    EXPECT_EQ(_engine->executeNotificationEvent(center, "ping"), 9);
    EXPECT_EQ(_engine->executeNotificationEvent(center, "other"), 0);
    // The center is a shared instance, so the observer is removed rather than left pointing at
    // this test's node and handler.
    center->unregisterScriptObserver(_node, "ping");
    EXPECT_EQ(calls(), "f named cc.Node; f 0.5; f ping");
    EXPECT_EQ(lua_gettop(L), 0);
}

// Without a global __onParseConfig the answer is false. Once it is defined, its boolean is the
// answer: Studio arrives as kind 1 and matches, None does not.
TEST_F(LuaEngineDispatchTest, ParseConfigAndDirectForms)
{
    EXPECT_FALSE(_engine->parseConfig(ScriptEngineProtocol::ConfigType::Studio, "{}"));
    runLua(L, "function __onParseConfig(kind, text) return kind == 1 and text == '{}' end");
    EXPECT_TRUE(_engine->parseConfig(ScriptEngineProtocol::ConfigType::Studio, "{}"));
    EXPECT_FALSE(_engine->parseConfig(ScriptEngineProtocol::ConfigType::None, "{}"));
    EXPECT_EQ(_engine->executeNodeEvent(nullptr, 0), 0);
    EXPECT_EQ(_engine->getScriptType(), ScriptType::Lua);
    EXPECT_EQ(lua_gettop(L), 0);
}

} // namespace
} // namespace tesmo::test
