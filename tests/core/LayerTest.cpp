/*
 * Checks that a Layer installs, replaces and removes its event listeners as its switches change,
 * and that events sent through the dispatcher reach its handlers and the script engine. Tests
 * build layers, put them on stage with runWith(), send touches, keys or samples, and compare plain
 * text logs. LoggingLayer records what the native handlers see, and LayerHandlerRecorder what a
 * script would be handed. The dispatcher and the installed engine are shared state, so tests that
 * loop over cases clear both as needed before the next row starts.
 */
#include "core/Layer.h"

#include "SceneGraphProbes.h"
#include "core/Acceleration.h"
#include "core/AutoreleasePool.h"
#include "core/EventAcceleration.h"
#include "core/EventDispatcher.h"
#include "core/EventKeyboard.h"
#include "core/EventListenerAcceleration.h"
#include "core/EventListenerKeyboard.h"
#include "core/EventListenerTouchAllAtOnce.h"
#include "core/EventListenerTouchOneByOne.h"
#include "core/EventTouch.h"
#include "core/PoolManager.h"
#include "core/ScriptEngineManager.h"
#include "core/Touch.h"
#include "platform/ios/CCAccelerometerDispatcher.h"
#include "platform/linux/Accelerometer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/time.h>
#include <vector>

namespace tesmo::test
{
namespace
{

using Calls = std::vector<std::string>;
using Code = EventTouch::EventCode;

// Touches are set in view points with y running down, while the logs hold GL points with y running
// up: a touch at y 20 is logged at 320 - 20 = 300.
constexpr float kWinWidth = 480.0f;
constexpr float kWinHeight = 320.0f;

// Rounds to three decimals and lets %g drop trailing zeros, so float noise stays out of the
// expected strings: 300.0 becomes "300" and -0.5 stays "-0.5".
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::round(value * 1000.0) / 1000.0);
    return text;
}

// A recording engine that also writes down what the script runtime hands a
// layer's handlers for each layer event: the phase name and GL location of a
// touch, one flat x, y, id list for a batch of touches, the key name of the back
// and menu keys, and the four numbers of an acceleration sample.
class LayerHandlerRecorder : public RecordingScriptEngine
{
public:
    // Puts the recorder in place as the current engine before events are sent; the tests read
    // their results through the returned pointer and do not delete it.
    static LayerHandlerRecorder* install(ScriptType type = ScriptType::Lua)
    {
        auto* engine = new LayerHandlerRecorder(type);
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        return engine;
    }

    // The base class runs first and its result is returned untouched, so setSendEventResult()
    // still decides what the layer is told. The switch adds the written record, and the event type
    // decides what event->data may be cast to.
    int sendEvent(ScriptEvent* event) override
    {
        const int result = RecordingScriptEngine::sendEvent(event);
        switch (event->type)
        {
        case ScriptEventType::LayerTouch:
        {
            const auto* record = static_cast<const ScriptTouchRecord*>(event->data);
            const Vec2 at = record->touch->getLocation();
            handlerCalls.push_back("touch " + phase(record->actionType) + " " + number(at.x) + "," +
                                   number(at.y));
            break;
        }
        // Appends " x,y,id" for each touch in the order of the batch, so touches 0 and 1 as
        // SetUp() places them give "touches began 10,300,0 40,300,1".
        case ScriptEventType::LayerTouches:
        {
            const auto* record = static_cast<const ScriptTouchesRecord*>(event->data);
            std::string flat;
            for (Touch* touch : record->touches)
            {
                const Vec2 at = touch->getLocation();
                flat += " " + number(at.x) + "," + number(at.y) + "," + std::to_string(touch->getID());
            }
            handlerCalls.push_back("touches " + phase(record->actionType) + flat);
            break;
        }
        case ScriptEventType::Keypad:
        {
            const int key = static_cast<const ScriptKeyRecord*>(event->data)->keyCode;
            // Codes 7 and 15 are written as names and any other code as its number, such as
            // "keypad 20".
            const char* name = key == 7 ? "backClicked" : key == 15 ? "menuClicked" : nullptr;
            handlerCalls.push_back(std::string("keypad ") + (name != nullptr ? name : std::to_string(key)));
            break;
        }
        case ScriptEventType::Accelerometer:
        {
            // The sample lies one step deeper than the other records: data points to an object
            // record, whose value points to the Acceleration.
            const auto* sample =
                static_cast<const Acceleration*>(static_cast<const ScriptObjectRecord*>(event->data)->value);
            handlerCalls.push_back("accelerometer " + number(sample->x) + "," + number(sample->y) + "," +
                                   number(sample->z) + "," + number(sample->timestamp));
            break;
        }
        default:
            break;
        }
        return result;
    }

    // The layer events' native objects, in order.
    std::vector<void*> layerEventObjects() const
    {
        std::vector<void*> objects;
        for (const SentEvent& sent : sentEvents)
        {
            // Node events are skipped, so that tests can compare what remains with the layer that
            // received the touch, key or sample.
            if (sent.type != ScriptEventType::Node)
                objects.push_back(sent.nativeObject);
        }
        return objects;
    }

    Calls handlerCalls;

private:
    explicit LayerHandlerRecorder(ScriptType type) : RecordingScriptEngine(type) {}

    // The code is an index into the names, 0 for "began" to 3 for "cancelled". A code outside that
    // range is written as "code" and its number, which shows up in a failed comparison instead of
    // reading past the array.
    static std::string phase(int code)
    {
        static const char* const kNames[] = {"began", "moved", "ended", "cancelled"};
        return code >= 0 && code < 4 ? kNames[code] : "code " + std::to_string(code);
    }
};

// A native layer that logs its handlers, then lets the base class forward them.
class LoggingLayer : public Layer
{
public:
    static LoggingLayer* create(std::string name, Calls* log)
    {
        auto* layer = new LoggingLayer(std::move(name), log);
        layer->init();
        layer->autorelease();
        return layer;
    }

    // Logs before asking the base class, so "began" appears even when the layer turns the touch
    // down. The base class's answer is passed on, as it decides whether the touch is claimed.
    bool onTouchBegan(Touch* touch, Event* event) override
    {
        _log->push_back(_name + " began");
        return Layer::onTouchBegan(touch, event);
    }
    void onTouchEnded(Touch* touch, Event* event) override
    {
        _log->push_back(_name + " ended");
        Layer::onTouchEnded(touch, event);
    }
    void onAcceleration(Acceleration* acceleration, Event* event) override
    {
        _log->push_back(_name + " acceleration " + number(acceleration->y));
        Layer::onAcceleration(acceleration, event);
    }

    // Opens the inherited listener to the tests; it is null until touch is switched on. A change
    // of mode or swallowing can replace the listener, so ask again after one.
    EventListener* touchListener() const { return _touchListener; }

private:
    LoggingLayer(std::string name, Calls* log) : _name(std::move(name)), _log(log) {}

    std::string _name;
    // Points at a list of the test, so no event may reach the layer once that list has gone out of
    // scope.
    Calls* _log;
};

// A running scene in a 480 x 320 window with a flat projection, so that view
// points turn into GL points exactly (y flipped).
class LayerTest : public SceneGraphTest
{
protected:
    void SetUp() override
    {
        SceneGraphTest::SetUp();
        // Stands in for the system clock so that frames do not depend on real time: each reading
        // moves on by 16667 microseconds, about a sixtieth of a second. After 60 readings the
        // count is 1000020, reported as 1 second and 20 microseconds. The lambda uses the fixture,
        // so the clock must not be read after the fixture is gone.
        director->setClock(
            [this](timeval* now)
            {
                _microseconds += 16667;
                now->tv_sec = static_cast<time_t>(_microseconds / 1000000);
                now->tv_usec = static_cast<suseconds_t>(_microseconds % 1000000);
                return true;
            });
        director->setWinSize(Size(kWinWidth, kWinHeight));
        director->setProjection(Director::Projection::_2D);
        dispatcher = director->getEventDispatcher();
        dispatcher->setEnabled(true);
        // Touch 0 lies at view point 10,20 and touch 1 at 40,20, which the logs show as 10,300 and
        // 40,300. Each id equals its index in touches, which sendTouch() relies on.
        for (int id = 0; id < 2; ++id)
        {
            touches.push_back(new Touch());
            touches.back()->setTouchInfo(id, 10.0f + 30.0f * static_cast<float>(id), 20.0f);
        }
    }

    void TearDown() override
    {
        // Listeners go first, while the objects their callbacks use still exist. The fallback
        // listener belongs to no layer, so no layer would take it along.
        dispatcher->removeAllEventListeners();
        for (Touch* touch : touches)
            touch->release();
        SceneGraphTest::TearDown();
    }

    // Runs a scene holding the layers, first one at the back, and draws a frame so
    // that the children are sorted.
    void runWith(const std::vector<Layer*>& layers)
    {
        Scene* scene = Scene::create();
        for (Layer* layer : layers)
            scene->addChild(layer);
        // The first scene of a test starts the director; later rows of a loop replace the scene of
        // the row before.
        if (director->getRunningScene() == nullptr)
            director->runWithScene(scene);
        else
            director->replaceScene(scene);
        director->mainLoop();
        director->mainLoop();
        // A failed ASSERT here leaves this helper but not the test that called it, which goes on
        // with its own checks.
        ASSERT_EQ(scene, director->getRunningScene());
    }

    void sendTouches(Code code, const std::vector<Touch*>& batch)
    {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(batch);
        dispatcher->dispatchEvent(&event);
    }

    // Looks the touch up by its id, so the id must be 0 or 1.
    void sendTouch(Code code, int id = 0) { sendTouches(code, {touches[static_cast<size_t>(id)]}); }

    // A one-by-one listener behind every layer that logs the touches reaching it.
    void addFallbackListener(Calls* log)
    {
        // Fixed priority 1 places it after the layers' scene graph listeners, so "fallback began"
        // in a log means that no layer claimed and swallowed the touch. It has no handler for the
        // end of a touch and so logs none.
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [log](Touch*, Event*)
        {
            log->push_back("fallback began");
            return true;
        };
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }

    EventDispatcher* dispatcher = nullptr;
    // Holds the one reference made by new for each touch; TearDown() gives them back.
    std::vector<Touch*> touches;

private:
    long long _microseconds = 0;
};

// ---- Creation ----

TEST_F(LayerTest, FillsTheWindowFromItsOriginAndDescribesItself)
{
    Layer* layer = Layer::create();
    EXPECT_EQ(Size(kWinWidth, kWinHeight), layer->getContentSize());
    // The anchor point is the centre, yet the position ignores it, so the layer's lower left
    // corner sits on its position and the content covers the window.
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(Vec2(0.5f, 0.5f), layer->getAnchorPoint());
    layer->setTag(7);
    EXPECT_EQ("<Layer | Tag = 7>", layer->getDescription());
    EXPECT_FALSE(layer->isTouchEnabled());
    // Later tests lean on these defaults: a layer that sets no mode gets its touches in batches,
    // and a one-by-one layer swallows what it claims.
    EXPECT_EQ(Touch::DispatchMode::ALL_AT_ONCE, layer->getTouchMode());
    EXPECT_TRUE(layer->isSwallowsTouches());
}

// ---- Listeners ----

struct SwitchCase
{
    const char* name;
    // Turns the switch on or off, with any mode it needs set first.
    std::function<void(Layer*, bool)> set;
    std::function<bool(const Layer*)> isOn;
    // The kind of listener whose count in the dispatcher must follow the switch.
    std::string listenerID;
};

TEST_F(LayerTest, EachSwitchInstallsOneListenerAndRemovesIt)
{
    // The keyboard and keypad rows share one listener ID, and the counts cover the whole
    // dispatcher, so each row has to leave no listener behind for the next to start from zero.
    const SwitchCase cases[] = {
        {"touch, all at once", [](Layer* l, bool on) { l->setTouchEnabled(on); },
         [](const Layer* l) { return l->isTouchEnabled(); }, EventListenerTouchAllAtOnce::LISTENER_ID},
        {"touch, one by one",
         [](Layer* l, bool on)
         {
             l->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
             l->setTouchEnabled(on);
         },
         [](const Layer* l) { return l->isTouchEnabled(); }, EventListenerTouchOneByOne::LISTENER_ID},
        {"keyboard", [](Layer* l, bool on) { l->setKeyboardEnabled(on); },
         [](const Layer* l) { return l->isKeyboardEnabled(); }, EventListenerKeyboard::LISTENER_ID},
        {"keypad", [](Layer* l, bool on) { l->setKeypadEnabled(on); },
         [](const Layer* l) { return l->isKeypadEnabled(); }, EventListenerKeyboard::LISTENER_ID},
        {"accelerometer", [](Layer* l, bool on) { l->setAccelerometerEnabled(on); },
         [](const Layer* l) { return l->isAccelerometerEnabled(); }, EventListenerAcceleration::LISTENER_ID},
    };
    for (const SwitchCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Layer* layer = Layer::create();
        c.set(layer, true);
        // Switching on twice must not install a second listener, which would deliver each event
        // twice.
        c.set(layer, true);
        EXPECT_TRUE(c.isOn(layer));
        // The layer is on no stage here, so the listener is installed by the switch itself and not
        // on entering a scene.
        EXPECT_EQ(1u, dispatcher->getListenerCount(c.listenerID));
        c.set(layer, false);
        EXPECT_FALSE(c.isOn(layer));
        EXPECT_EQ(0u, dispatcher->getListenerCount(c.listenerID));
        c.set(layer, false);
        EXPECT_EQ(0u, dispatcher->getListenerCount(c.listenerID));
    }
}

TEST_F(LayerTest, ModeAndSwallowChangesReplaceTheInstalledTouchListener)
{
    Calls log;
    LoggingLayer* layer = LoggingLayer::create("layer", &log);
    layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    layer->setTouchMode(Touch::DispatchMode::ALL_AT_ONCE);
    EXPECT_EQ(nullptr, layer->touchListener()) << "changes while touch is off install nothing";

    layer->setTouchEnabled(true);
    // With touch on, the new mode has to take effect at once: the batch listener goes and a
    // one-by-one listener takes its place, leaving one in all.
    layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    EXPECT_EQ(0u, dispatcher->getListenerCount(EventListenerTouchAllAtOnce::LISTENER_ID));
    EXPECT_EQ(1u, dispatcher->getListenerCount(EventListenerTouchOneByOne::LISTENER_ID));
    auto* swallowing = dynamic_cast<EventListenerTouchOneByOne*>(layer->touchListener());
    ASSERT_NE(nullptr, swallowing);
    EXPECT_TRUE(swallowing->isSwallowTouches());
    // The associated node ties the listener to the layer's place in the scene graph; a layer with
    // a touch priority of its own has none, as the fixed priority test checks.
    EXPECT_EQ(layer, swallowing->getAssociatedNode());

    layer->setSwallowsTouches(false);
    // Fetched again because the change may have replaced the listener, so the pointer in
    // swallowing must not be used from here on.
    auto* passing = dynamic_cast<EventListenerTouchOneByOne*>(layer->touchListener());
    ASSERT_NE(nullptr, passing);
    EXPECT_FALSE(passing->isSwallowTouches());
    EXPECT_EQ(1u, dispatcher->getListenerCount(EventListenerTouchOneByOne::LISTENER_ID));
}

TEST_F(LayerTest, DestroyedLayerTakesItsListenersAlong)
{
    Layer* layer = Layer::create();
    layer->retain();
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    layer->setAccelerometerEnabled(true);
    // Gives back the test's reference only; the pool still holds one, and clearing it destroys the
    // layer. It was not cleaned up before, so the destructor must be what removes the listeners.
    layer->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(0u, dispatcher->getListenerCount(EventListenerTouchAllAtOnce::LISTENER_ID));
    EXPECT_EQ(0u, dispatcher->getListenerCount(EventListenerKeyboard::LISTENER_ID));
    EXPECT_EQ(0u, dispatcher->getListenerCount(EventListenerAcceleration::LISTENER_ID));
}

TEST_F(LayerTest, AccelerometerSwitchAndIntervalReachTheDevice)
{
    // The device lives inside the shared dispatcher, so this reference ends with destroyInstance()
    // below.
    platform::Accelerometer& device =
        CCAccelerometerDispatcher::sharedAccelerometerDispather()->getMotionManager();
    Layer* layer = Layer::create();

    // Off stage the interval is ignored.
    layer->setAccelerometerEnabled(true);
    EXPECT_TRUE(device.isEnabled());
    const double before = device.getInterval();
    layer->setAccelerometerInterval(0.5);
    EXPECT_EQ(before, device.getInterval());

    runWith({layer});
    layer->setAccelerometerInterval(0.5);
    EXPECT_DOUBLE_EQ(0.5, device.getInterval());

    layer->setAccelerometerEnabled(false);
    EXPECT_FALSE(device.isEnabled());
    layer->setAccelerometerInterval(0.25);
    // With its switch off the layer may not change the device, even on stage, so 0.25 is dropped
    // and 0.5 stays.
    EXPECT_DOUBLE_EQ(0.5, device.getInterval());
    // Drops the shared instance, so that the interval set here does not carry over into another
    // test.
    CCAccelerometerDispatcher::destroyInstance();
}

TEST_F(LayerTest, AccelerometerStaysOnWhileAnyLayerWantsIt)
{
    platform::Accelerometer& device =
        CCAccelerometerDispatcher::sharedAccelerometerDispather()->getMotionManager();
    Layer* first = Layer::create();
    Layer* second = Layer::create();
    second->retain();
    first->setAccelerometerEnabled(true);
    second->setAccelerometerEnabled(true);
    // Two layers want the device and one gives it up, so one is left and the device stays on. The
    // repeated call below must not take the count from 1 to 0.
    first->setAccelerometerEnabled(false);
    EXPECT_TRUE(device.isEnabled());
    first->setAccelerometerEnabled(false);
    EXPECT_TRUE(device.isEnabled()) << "a layer that is already off counts nothing down";

    first->setAccelerometerEnabled(true);
    // The pool still holds both layers, and clearing it destroys them while both are switched on:
    // the count falls from 2 to 0.
    second->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(device.isEnabled()) << "destroyed layers give the accelerometer up";
    CCAccelerometerDispatcher::destroyInstance();
}

TEST_F(LayerTest, FixedPriorityTouchListenerLeavesWithTheLayer)
{
    Calls log;
    LoggingLayer* cleaned = LoggingLayer::create("cleaned", &log);
    cleaned->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    cleaned->setTouchEnabled(true);
    // Set after switching on, so the installed listener has to change over from the layer's place
    // in the scene to the fixed priority -5. The second layer below sets its priority first, which
    // must lead to the same kind of listener.
    cleaned->setTouchPriority(-5);
    ASSERT_NE(nullptr, cleaned->touchListener());
    EXPECT_EQ(-5, cleaned->touchListener()->getFixedPriority());
    EXPECT_EQ(nullptr, cleaned->touchListener()->getAssociatedNode());
    // A fixed priority listener is not tied to a node, so the layer itself has to remove it.
    cleaned->cleanup();
    EXPECT_FALSE(cleaned->isTouchEnabled());
    EXPECT_EQ(0u, dispatcher->getListenerCount(EventListenerTouchOneByOne::LISTENER_ID));

    // A layer destroyed without a cleanup takes its listener along too: the touch after it
    // reaches nobody (the sanitizer watches for calls into the dead layer).
    LoggingLayer* destroyed = LoggingLayer::create("destroyed", &log);
    destroyed->retain();
    destroyed->setTouchPriority(3);
    destroyed->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    destroyed->setTouchEnabled(true);
    // The layer is on no stage, but a fixed priority listener hears touches all the same. This
    // shows that it works before the layer is destroyed, so the silence afterwards proves
    // something.
    sendTouch(Code::BEGAN);
    sendTouch(Code::ENDED);
    destroyed->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(0u, dispatcher->getListenerCount(EventListenerTouchOneByOne::LISTENER_ID));
    sendTouch(Code::BEGAN);
    EXPECT_EQ((Calls{"destroyed began", "destroyed ended"}), log);

    // Listeners that somebody else removed are let go without a second removal.
    Layer* layer = Layer::create();
    layer->setTouchPriority(1);
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    dispatcher->removeAllEventListeners();
    layer->setTouchEnabled(false);
    layer->setKeyboardEnabled(false);
    EXPECT_EQ(0u, dispatcher->getListenerCount(EventListenerTouchAllAtOnce::LISTENER_ID));
}

// ---- Touches ----

TEST_F(LayerTest, LuaLayerSendsEveryPhaseOfAClaimedTouchWithItsGLLocation)
{
    LayerHandlerRecorder* engine = LayerHandlerRecorder::install();
    // An answer of 1 claims the touch; with 0 the layer would get no moved, ended or cancelled
    // phase.
    engine->setSendEventResult(1);
    Layer* layer = Layer::create();
    layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    layer->setTouchEnabled(true);
    runWith({layer});

    sendTouch(Code::BEGAN);
    // The id stays 0, so this is the same touch moved to view point 15,30, which is logged as
    // 15,290.
    touches[0]->setTouchInfo(0, 15.0f, 30.0f);
    sendTouch(Code::MOVED);
    sendTouch(Code::ENDED);
    sendTouch(Code::BEGAN, 1);
    sendTouch(Code::CANCELLED, 1);

    EXPECT_EQ(engine->handlerCalls, (Calls{"touch began 10,300", "touch moved 15,290", "touch ended 15,290",
                                           "touch began 40,300", "touch cancelled 40,300"}));
    for (void* object : engine->layerEventObjects())
        EXPECT_EQ(static_cast<void*>(layer), object);
}

TEST_F(LayerTest, LuaLayerSendsAllTouchesAtOnceAsOneFlatList)
{
    LayerHandlerRecorder* engine = LayerHandlerRecorder::install();
    Layer* layer = Layer::create();
    layer->setTouchEnabled(true);
    runWith({layer});

    sendTouches(Code::BEGAN, touches);
    // Batches need no claim: no answer is set on the engine, and the later phases still arrive.
    sendTouches(Code::MOVED, {touches[1]});
    sendTouches(Code::ENDED, touches);
    sendTouches(Code::CANCELLED, {touches[0]});

    EXPECT_EQ(engine->handlerCalls, (Calls{"touches began 10,300,0 40,300,1", "touches moved 40,300,1",
                                           "touches ended 10,300,0 40,300,1", "touches cancelled 10,300,0"}));
    // The four batches carry 2 + 1 + 2 + 1 = 6 touches, but each batch is one event to the script.
    EXPECT_EQ(4u, engine->layerEventObjects().size());
}

struct ClaimCase
{
    const char* name;
    bool withEngine;
    ScriptType type;
    // What the engine answers to each event; it has no effect in the row without an engine.
    int scriptResult;
    bool claims;
    Calls handlerCalls;
};

TEST_F(LayerTest, WhetherALayerClaimsDependsOnItsScriptType)
{
    // Under Lua the script's answer decides the claim. Without an engine or under JavaScript no
    // touch event is sent and the layer claims the touch by itself, so the expected handler calls
    // are empty.
    const ClaimCase cases[] = {
        {"Lua handler that answers 1",
         true,
         ScriptType::Lua,
         1,
         true,
         {"touch began 10,300", "touch ended 10,300"}},
        {"Lua layer without a handler gets 0", true, ScriptType::Lua, 0, false, {"touch began 10,300"}},
        {"no script engine", false, ScriptType::None, 0, true, {}},
        {"JavaScript sends no touch", true, ScriptType::JavaScript, 0, true, {}},
    };
    for (const ClaimCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        LayerHandlerRecorder* engine = c.withEngine ? LayerHandlerRecorder::install(c.type) : nullptr;
        if (engine != nullptr)
            engine->setSendEventResult(c.scriptResult);
        Calls log;
        LoggingLayer* layer = LoggingLayer::create("layer", &log);
        layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
        layer->setTouchEnabled(true);
        addFallbackListener(&log);
        runWith({layer});

        sendTouch(Code::BEGAN);
        sendTouch(Code::ENDED);

        // A claimed touch is swallowed by default, so the fallback stays silent and the layer
        // hears the end. A touch turned down goes on to the fallback, and the layer is not told
        // that it ended.
        const Calls expected =
            c.claims ? Calls{"layer began", "layer ended"} : Calls{"layer began", "fallback began"};
        EXPECT_EQ(expected, log);
        if (engine != nullptr)
        {
            EXPECT_EQ(c.handlerCalls, engine->handlerCalls);
        }
        // The fallback and the layer write to this row's log, which goes out of scope with the
        // row.
        dispatcher->removeAllEventListeners();
        // Without this, the row that expects no script engine would still find the one before.
        RecordingScriptEngine::uninstall();
    }
}

struct SwallowCase
{
    const char* name;
    bool frontSwallows;
    Calls expected;
};

TEST_F(LayerTest, FrontLayerIsAskedFirstAndSwallowsUnlessToldNotTo)
{
    // Passing on changes only who else is asked: the front layer still comes first in each phase,
    // and both layers then follow the touch to its end.
    const SwallowCase cases[] = {
        {"swallowing", true, {"front began", "front ended"}},
        {"passing on", false, {"front began", "back began", "front ended", "back ended"}},
    };
    for (const SwallowCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Calls log;
        LoggingLayer* back = LoggingLayer::create("back", &log);
        LoggingLayer* front = LoggingLayer::create("front", &log);
        for (LoggingLayer* layer : {back, front})
        {
            layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
            layer->setTouchEnabled(true);
        }
        front->setSwallowsTouches(c.frontSwallows);
        // Later children are drawn on top, so the order of this list decides which layer is asked
        // first.
        runWith({back, front});

        sendTouch(Code::BEGAN);
        sendTouch(Code::ENDED);
        EXPECT_EQ(c.expected, log);
        dispatcher->removeAllEventListeners();
    }
}

TEST_F(LayerTest, LayerOffStageHearsNothing)
{
    Calls log;
    LoggingLayer* layer = LoggingLayer::create("layer", &log);
    layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    layer->setTouchEnabled(true);
    layer->setAccelerometerEnabled(true);
    // An empty scene runs, so the silence comes from the layer being in no scene and not from a
    // stage without one.
    runWith({});

    sendTouch(Code::BEGAN);
    EventAcceleration sample(Acceleration(0.0, 1.0, 0.0, 0.0));
    dispatcher->dispatchEvent(&sample);
    EXPECT_TRUE(log.empty());
}

// ---- Keys and the accelerometer ----

struct KeyCase
{
    const char* name;
    bool withEngine;
    ScriptType type;
    Calls handlerCalls;
};

TEST_F(LayerTest, KeyReleasesAndSamplesReachScriptsOfAnyType)
{
    // Unlike touches, keys and samples are sent to both script types, so the first two rows expect
    // the same calls.
    const KeyCase cases[] = {
        {"Lua",
         true,
         ScriptType::Lua,
         {"keypad backClicked", "keypad menuClicked", "keypad 20", "accelerometer 0.25,-0.5,1,12.5"}},
        {"JavaScript",
         true,
         ScriptType::JavaScript,
         {"keypad backClicked", "keypad menuClicked", "keypad 20", "accelerometer 0.25,-0.5,1,12.5"}},
        {"no script engine", false, ScriptType::None, {}},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        LayerHandlerRecorder* engine = c.withEngine ? LayerHandlerRecorder::install(c.type) : nullptr;
        Calls log;
        LoggingLayer* layer = LoggingLayer::create("layer", &log);
        layer->setKeypadEnabled(true);
        layer->setAccelerometerEnabled(true);
        runWith({layer});

        // Each key is pressed and released but expected once per key, so a handler called on the
        // press as well would double the entries.
        for (auto key : {EventKeyboard::KeyCode::KEY_BACK, EventKeyboard::KeyCode::KEY_MENU,
                         EventKeyboard::KeyCode::KEY_BACKSPACE})
        {
            EventKeyboard pressed(key, true);
            dispatcher->dispatchEvent(&pressed);
            EventKeyboard released(key, false);
            dispatcher->dispatchEvent(&released);
        }
        EventAcceleration sample(Acceleration(0.25, -0.5, 1.0, 12.5));
        dispatcher->dispatchEvent(&sample);

        // The native log holds no keys because LoggingLayer overrides no key handler; -0.5 is the
        // y of the sample.
        EXPECT_EQ(Calls{"layer acceleration -0.5"}, log);
        if (engine != nullptr)
        {
            EXPECT_EQ(c.handlerCalls, engine->handlerCalls);
            for (void* object : engine->layerEventObjects())
                EXPECT_EQ(static_cast<void*>(layer), object);
        }
        // The layer still points at this row's log, so its listeners go before the log does.
        dispatcher->removeAllEventListeners();
        RecordingScriptEngine::uninstall();
    }
}

} // namespace
} // namespace tesmo::test
