/*
 * Drives the event dispatcher through registration, ordering, changes made in the middle of a
 * dispatch, and removal, and reads the outcome mostly from a log that the listeners write their
 * names to. The first fixture owns a dispatcher without a scene and works with fixed priorities.
 * The second borrows the Director's dispatcher, where the order follows the drawn scene graph, so
 * frames must run before that order is settled. Reference counts are a second witness: tests
 * retain a listener, let the autorelease pool drop its share and check which owners remain.
 */
#include "core/EventDispatcher.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/EventAcceleration.h"
#include "core/EventCustom.h"
#include "core/EventKeyboard.h"
#include "core/EventListenerAcceleration.h"
#include "core/EventListenerCustom.h"
#include "core/EventListenerKeyboard.h"
#include "core/EventListenerTouchOneByOne.h"
#include "core/Node.h"
#include "core/PoolManager.h"
#include "core/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/time.h>
#include <vector>

namespace
{

using namespace tesmo;
using Log = std::vector<std::string>;

const std::string kPing = "ping";

// A standalone, enabled dispatcher for listeners at fixed priorities.
class EventDispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reference from new belongs to the fixture and is given back in TearDown.
        dispatcher = new EventDispatcher();
        dispatcher->setEnabled(true);
    }

    void TearDown() override
    {
        // The dispatcher goes first and gives up its listeners; clearing the pool then drops the
        // references that create left there.
        dispatcher->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // The returned pointer carries no reference for the caller. Once the pool is drained the
    // dispatcher alone keeps the listener alive, so a test that looks at it after a removal has to
    // retain it first.
    EventListenerCustom* addLogging(const std::string& name, int priority,
                                    const std::string& eventName = kPing)
    {
        auto* listener =
            EventListenerCustom::create(eventName, [this, name](EventCustom*) { log.push_back(name); });
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    void ping() { dispatcher->dispatchCustomEvent(kPing); }

    // Leaves the dispatcher and the test as the only owners.
    static void drainPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    EventDispatcher* dispatcher = nullptr;
    Log log;
};

TEST_F(EventDispatcherTest, RefusedRegistrationsLeaveNoTrace)
{
    auto* noCallback = EventListenerCustom::create(kPing, nullptr);
    auto* zero = EventListenerCustom::create(kPing, [](EventCustom*) {});
    auto* sceneGraphWithoutNode = EventListenerCustom::create(kPing, [](EventCustom*) {});

    dispatcher->addEventListenerWithFixedPriority(noCallback, 1);
    // Priority 0 is refused as a fixed priority: that place, between the negative and the positive
    // ones, is where scene-graph listeners are served.
    dispatcher->addEventListenerWithFixedPriority(zero, 0);
    dispatcher->addEventListenerWithSceneGraphPriority(sceneGraphWithoutNode, nullptr);
    dispatcher->addEventListenerWithFixedPriority(nullptr, 1);
    dispatcher->addEventListenerWithSceneGraphPriority(nullptr, nullptr);

    EXPECT_EQ(dispatcher->getListenerCount(kPing), 0u);
    for (EventListener* listener :
         {static_cast<EventListener*>(noCallback), static_cast<EventListener*>(zero),
          static_cast<EventListener*>(sceneGraphWithoutNode)})
    {
        EXPECT_FALSE(listener->isRegistered());
        // The one reference is the pool's, so a refused registration has not retained the
        // listener.
        EXPECT_EQ(listener->getReferenceCount(), 1u);
    }
    // Removing what is not registered does nothing.
    dispatcher->removeEventListener(zero);
    dispatcher->removeEventListener(nullptr);
    ping();
}

TEST_F(EventDispatcherTest, AddCustomEventListenerRegistersAtPriorityOne)
{
    // Registered earlier at the same priority 1, so the log at the end also shows that equal
    // priorities keep their order of registration.
    addLogging("first", 1);
    EventListenerCustom* listener =
        dispatcher->addCustomEventListener(kPing, [this](EventCustom*) { log.push_back("custom"); });
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->getFixedPriority(), 1);
    EXPECT_FALSE(listener->isPaused());
    // A null callback still yields a listener object, only one that is not registered, so the
    // result can be dereferenced here.
    EXPECT_FALSE(dispatcher->addCustomEventListener(kPing, nullptr)->isRegistered());
    ping();
    EXPECT_EQ(log, (Log{"first", "custom"}));
}

TEST_F(EventDispatcherTest, FixedPrioritiesAreCalledInAscendingOrder)
{
    // Added as 7, -1, 3, -9, so neither the order of registration nor its reverse could pass for
    // the sorted one.
    addLogging("+7", 7);
    addLogging("-1", -1);
    auto* moved = addLogging("moved", 3);
    addLogging("-9", -9);
    ping();
    EXPECT_EQ(log, (Log{"-9", "-1", "moved", "+7"}));

    log.clear();
    dispatcher->setPriority(moved, -20);
    // The change to 0 is ignored and -20 stays. Had it been taken, "moved" would come between "-1"
    // and "+7" instead of first.
    dispatcher->setPriority(moved, 0);
    dispatcher->setPriority(nullptr, 4);
    ping();
    EXPECT_EQ(log, (Log{"moved", "-9", "-1", "+7"}));
}

TEST_F(EventDispatcherTest, StoppedEventReachesNoFurtherListenerButIsReusable)
{
    auto* first = EventListenerCustom::create(kPing,
                                              [this](EventCustom* e)
                                              {
                                                  log.push_back("first");
                                                  e->stopPropagation();
                                              });
    dispatcher->addEventListenerWithFixedPriority(first, 1);
    addLogging("second", 2);

    EventCustom reused(kPing);
    dispatcher->dispatchEvent(&reused);
    // "second" waits at priority 2, but the stop at priority 1 ends the walk before it.
    EXPECT_EQ(log, Log{"first"});

    // A producer that dispatches the same object again starts unstopped.
    dispatcher->removeEventListener(first);
    log.clear();
    dispatcher->dispatchEvent(&reused);
    EXPECT_EQ(log, Log{"second"});
}

TEST_F(EventDispatcherTest, ListenerAddedDuringADispatchHearsOnlyTheNextEvent)
{
    EventListenerCustom* late = nullptr;
    auto* adder = EventListenerCustom::create(kPing,
                                              [&](EventCustom*)
                                              {
                                                  log.push_back("adder");
                                                  // Adds once only; without the check the second ping
                                                  // would register another "late" and overwrite the
                                                  // pointer.
                                                  if (late == nullptr)
                                                      late = addLogging("late", -5);
                                              });
    dispatcher->addEventListenerWithFixedPriority(adder, 1);

    ping();
    EXPECT_EQ(log, Log{"adder"});
    ASSERT_NE(late, nullptr);
    // Registered at once although it was not called: at -5 it sorts ahead of the adder, yet the
    // running dispatch does not go back for it.
    EXPECT_TRUE(late->isRegistered());

    log.clear();
    ping();
    EXPECT_EQ(log, (Log{"late", "adder"}));
}

TEST_F(EventDispatcherTest, ListenerRemovedInACallbackIsSkippedAndReleasedAfterwards)
{
    auto* victim = addLogging("victim", 2);
    // Keeps the victim alive past its removal, so that its state and count can still be read after
    // the dispatch.
    victim->retain();
    auto* remover = EventListenerCustom::create(kPing,
                                                [&](EventCustom*)
                                                {
                                                    log.push_back("remover");
                                                    dispatcher->removeEventListener(victim);
                                                    // Still held by the list until the dispatch ends.
                                                    EXPECT_EQ(victim->getReferenceCount(), 2u);
                                                });
    dispatcher->addEventListenerWithFixedPriority(remover, 1);
    // Drops the pool's references before counting. The victim then has two owners, the dispatcher
    // and the test, which is the 2 expected in the callback and the 1 expected afterwards.
    drainPool();

    ping();
    EXPECT_EQ(log, Log{"remover"});
    EXPECT_FALSE(victim->isRegistered());
    EXPECT_EQ(victim->getReferenceCount(), 1u);
    // The one listener left is the remover.
    EXPECT_EQ(dispatcher->getListenerCount(kPing), 1u);
    victim->release();
}

TEST_F(EventDispatcherTest, ListenerRemovingItselfIsReleasedWhenTheDispatchEnds)
{
    int countInCallback = -1;
    // Declared before create because the lambda captures the variable by reference; by the time an
    // event arrives it holds the finished listener.
    EventListenerCustom* self = nullptr;
    self = EventListenerCustom::create(kPing,
                                       [&](EventCustom*)
                                       {
                                           log.push_back("self");
                                           dispatcher->removeEventListener(self);
                                           // Read after the removal and still 2, the test's
                                           // reference and the dispatcher's. The dispatcher has to
                                           // keep its own until the callback returns, since the
                                           // function being run belongs to the listener.
                                           countInCallback = static_cast<int>(self->getReferenceCount());
                                       });
    self->retain();
    dispatcher->addEventListenerWithFixedPriority(self, 1);
    drainPool();

    ping();
    // The second ping shows that the removal lasts: "self" is logged once, not twice.
    ping();
    EXPECT_EQ(log, Log{"self"});
    EXPECT_EQ(countInCallback, 2);
    EXPECT_EQ(self->getReferenceCount(), 1u);
    EXPECT_EQ(dispatcher->getListenerCount(kPing), 0u);
    self->release();
}

TEST_F(EventDispatcherTest, RemovingAListenerRegisteredTwiceRemovesBothRegistrations)
{
    auto* twice = EventListenerCustom::create(kPing, [this](EventCustom*) { log.push_back("twice"); });
    twice->retain();
    dispatcher->addEventListenerWithFixedPriority(twice, 1);
    dispatcher->addEventListenerWithFixedPriority(twice, 2);
    ping();
    EXPECT_EQ(log, (Log{"twice", "twice"}));
    EXPECT_EQ(twice->getReferenceCount(), 4u); // pool, test, two registrations

    // Once while idle, once while a dispatch runs (the second registration then pending).
    dispatcher->removeEventListener(twice);
    EXPECT_EQ(dispatcher->getListenerCount(kPing), 0u);
    auto* registrar =
        EventListenerCustom::create(kPing,
                                    [&](EventCustom*)
                                    {
                                        // Each run of this block ends with the listener
                                        // unregistered again, so the condition holds in both pings
                                        // and the add, add, remove sequence is played twice. Both
                                        // registrations are made during the dispatch and must be
                                        // gone before either could be called.
                                        if (!twice->isRegistered())
                                        {
                                            dispatcher->addEventListenerWithFixedPriority(twice, 3);
                                            dispatcher->addEventListenerWithFixedPriority(twice, 4);
                                            dispatcher->removeEventListener(twice);
                                        }
                                    });
    dispatcher->addEventListenerWithFixedPriority(registrar, 1);
    log.clear();
    ping();
    ping();
    EXPECT_TRUE(log.empty());
    // The pool and the test, as the pool was not drained here; all four registrations made in the
    // callback have returned their references.
    EXPECT_EQ(twice->getReferenceCount(), 2u);
    twice->release();
}

TEST_F(EventDispatcherTest, ListenerRemovedAndAddedAgainInOneDispatchIsFiledOnce)
{
    auto* again = addLogging("again", 2);
    again->retain();
    auto* mover = EventListenerCustom::create(kPing,
                                              [&](EventCustom*)
                                              {
                                                  // Priority 2 marks the first run. After the move it
                                                  // reads 3, so later pings leave the listener where
                                                  // it is.
                                                  if (again->getFixedPriority() == 2)
                                                  {
                                                      dispatcher->removeEventListener(again);
                                                      dispatcher->addEventListenerWithFixedPriority(again, 3);
                                                  }
                                              });
    dispatcher->addEventListenerWithFixedPriority(mover, 1);
    drainPool();

    ping();
    // Nothing is heard in this dispatch: the old registration is skipped as removed, and the new
    // one waits for the next event.
    EXPECT_TRUE(log.empty());
    ping();
    EXPECT_EQ(log, Log{"again"});
    // The mover and one entry for "again". A stale entry from priority 2 would make this 3, and
    // would raise the reference count below as well.
    EXPECT_EQ(dispatcher->getListenerCount(kPing), 2u);
    EXPECT_EQ(again->getReferenceCount(), 2u);
    again->release();
}

TEST_F(EventDispatcherTest, NestedDispatchOfOneIDKeepsTheOuterWalkIntact)
{
    int depth = 0;
    // Captured by reference and filled in only after the nester exists; it is set before the first
    // ping, which is when the callback reads it.
    EventListenerCustom* later = nullptr;
    auto* nester = EventListenerCustom::create(kPing,
                                               [&](EventCustom*)
                                               {
                                                   log.push_back("nester " + std::to_string(depth));
                                                   // Only the outermost call takes this branch. The
                                                   // post-increment makes the inner call log "nester 1"
                                                   // and then skip it, which ends the recursion at two
                                                   // levels.
                                                   if (depth++ == 0)
                                                   {
                                                       dispatcher->removeEventListener(later);
                                                       // Registrations and removals of the inner dispatch
                                                       // must not touch the lists the outer one is walking.
                                                       for (int i = 0; i < 200; ++i)
                                                           addLogging("filler", 50 + i);
                                                       ping();
                                                   }
                                               });
    dispatcher->addEventListenerWithFixedPriority(nester, 1);
    later = addLogging("later", 2);
    later->retain();
    addLogging("tail", 3);
    // The fillers are created later, during the ping, so this drain settles the count of "later"
    // but leaves them in the pool until TearDown.
    drainPool();

    // tail once from the inner dispatch, once from the outer one.
    ping();
    // The fillers stay silent in the inner dispatch as well, although they were registered before
    // it began; "later" is skipped at both levels.
    EXPECT_EQ(log, (Log{"nester 0", "nester 1", "tail", "tail"}));
    EXPECT_EQ(later->getReferenceCount(), 1u);
    // The nester, "tail" and 200 fillers.
    EXPECT_EQ(dispatcher->getListenerCount(kPing), 202u);
    later->release();
}

TEST_F(EventDispatcherTest, CustomEventNamedLikeATouchListenerReachesNobody)
{
    auto* touch = EventListenerTouchOneByOne::create();
    bool called = false;
    // The assignment is also the return value, so the callback would both record the call and
    // claim the touch.
    touch->onTouchBegan = [&](Touch*, Event*) { return called = true; };
    dispatcher->addEventListenerWithFixedPriority(touch, 1);

    // Custom events find their listeners by name, and this name equals the ID that touch listeners
    // are filed under. A plain match would hand the touch callback an event that carries no touch.
    dispatcher->dispatchCustomEvent(EventListenerTouchOneByOne::LISTENER_ID);
    dispatcher->dispatchCustomEvent("__cc_touch_all_at_once");
    EXPECT_FALSE(called);
    EXPECT_TRUE(touch->isRegistered());
}

TEST_F(EventDispatcherTest, AccelerationListenerWithEmptyCallbackIsSkipped)
{
    // Placed at -1, ahead of the working listener, so an attempt to call the empty callback would
    // come before the one that records the value.
    auto* silent = EventListenerAcceleration::create(nullptr);
    dispatcher->addEventListenerWithFixedPriority(silent, -1);
    double seen = 0.0;
    auto* listener = EventListenerAcceleration::create([&](Acceleration* a, Event*) { seen = a->z; });
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    EventAcceleration event(Acceleration(0.0, 0.0, -1.0, 0.5));
    dispatcher->dispatchEvent(&event);
    EXPECT_DOUBLE_EQ(seen, -1.0);
}

// Tries the two switches one at a time, first the dispatcher's and then the listener's. The final
// log holds a single "a" for three pings: events sent while either is off are dropped, not kept
// for later.
TEST_F(EventDispatcherTest, DisabledOrDisabledListenersHearNothing)
{
    auto* listener = addLogging("a", 1);
    dispatcher->setEnabled(false);
    ping();
    dispatcher->setEnabled(true);
    listener->setEnabled(false);
    ping();
    EXPECT_TRUE(log.empty());
    listener->setEnabled(true);
    ping();
    EXPECT_EQ(log, Log{"a"});
}

TEST_F(EventDispatcherTest, RemovalByKindByNameAndAll)
{
    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyPressed = [this](EventKeyboard::KeyCode, Event* e)
    {
        log.push_back("key");
        // A listener at a fixed priority belongs to no node, so the event has no current target.
        EXPECT_EQ(e->getCurrentTarget(), nullptr);
    };
    dispatcher->addEventListenerWithFixedPriority(keyboard, 1);
    addLogging("ping", 1);
    addLogging("foreground", 1, "event_come_to_foreground");
    addLogging("background", 1, "event_come_to_background");

    // No focus listener exists, and the keyboard listener must survive the removal of another
    // kind. Of the two presses only the first is logged, because the keyboard kind is removed
    // between them.
    dispatcher->removeEventListenersForType(EventListener::Type::FOCUS);
    EventKeyboard press(EventKeyboard::KeyCode::KEY_A, true);
    dispatcher->dispatchEvent(&press);
    dispatcher->removeEventListenersForType(EventListener::Type::KEYBOARD);
    dispatcher->dispatchEvent(&press);
    EXPECT_EQ(log, Log{"key"});

    dispatcher->removeCustomEventListeners("nobody");
    // Takes "ping" away but spares the foreground and background events, as the log below shows.
    // Those two have to be removed by name.
    dispatcher->removeAllEventListeners();
    log.clear();
    ping();
    dispatcher->dispatchCustomEvent("event_come_to_foreground");
    dispatcher->dispatchCustomEvent("event_come_to_background");
    EXPECT_EQ(log, (Log{"foreground", "background"}));

    dispatcher->removeCustomEventListeners("event_come_to_background");
    log.clear();
    dispatcher->dispatchCustomEvent("event_come_to_background");
    EXPECT_TRUE(log.empty());
}

// ----- scene-graph priorities, on the Director's dispatcher and running scene -----

class SceneGraphPriorityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        // Replaces the real time with one that moves 16667 microseconds, about a sixtieth of a
        // second, at each reading, so frame steps do not depend on the machine. The total is split
        // into seconds and the rest: after 60 readings it is 1000020, which gives 1 s and 20
        // microseconds.
        director->setClock(
            [this](timeval* now)
            {
                _microseconds += 16667;
                now->tv_sec = static_cast<time_t>(_microseconds / 1000000);
                now->tv_usec = static_cast<suseconds_t>(_microseconds % 1000000);
                return true;
            });
        dispatcher = director->getEventDispatcher();
        dispatcher->setEnabled(true);
        scene = Scene::create();
    }

    void TearDown() override
    {
        // The Director and its dispatcher outlive the test, while the callbacks refer to this
        // fixture, so the listeners go first. The loop after end() gives the Director a pass to
        // act on it, and the pool is cleared last to catch what that pass let go.
        dispatcher->removeAllEventListeners();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Runs the scene and draws one frame, which also sorts the children.
    void runScene()
    {
        director->runWithScene(scene);
        // The first frame after starting the animation has no time step and draws nothing.
        director->mainLoop();
        director->mainLoop();
        ASSERT_EQ(director->getRunningScene(), scene);
    }

    Node* addNode(Node* parent, const std::string& name, int localZ = 0, float globalZ = 0.0f)
    {
        Node* node = Node::create();
        node->setName(name);
        node->setGlobalZOrder(globalZ);
        parent->addChild(node, localZ);
        return node;
    }

    // Besides logging, each call checks that the dispatcher has set the event's current target to
    // the very node the listener was registered on.
    EventListenerCustom* listenTo(Node* node, const std::string& name)
    {
        auto* listener = EventListenerCustom::create(kPing,
                                                     [this, name, node](EventCustom* e)
                                                     {
                                                         log.push_back(name);
                                                         EXPECT_EQ(e->getCurrentTarget(), node);
                                                     });
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    // Clears first and returns a copy, so the result holds the calls of this one dispatch and
    // earlier pings need no cleaning up.
    Log ping()
    {
        log.clear();
        dispatcher->dispatchCustomEvent(kPing);
        return log;
    }

    Director* director = nullptr;
    EventDispatcher* dispatcher = nullptr;
    Scene* scene = nullptr;
    Log log;

private:
    // Total of the simulated time; it advances only when the clock is read.
    long long _microseconds = 0;
};

TEST_F(SceneGraphPriorityTest, NegativeFixedThenSceneGraphThenPositiveFixed)
{
    Node* node = addNode(scene, "node");
    listenTo(node, "scene graph");
    // The positive priority is registered first and the scene-graph listener before both, so the
    // expected order cannot come from registration.
    for (int priority : {5, -5})
    {
        auto* listener = EventListenerCustom::create(kPing, [this, priority](EventCustom*)
                                                     { log.push_back(std::to_string(priority)); });
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
    }
    runScene();
    EXPECT_EQ(ping(), (Log{"-5", "scene graph", "5"}));
}

TEST_F(SceneGraphPriorityTest, FrontMostNodeIsAskedFirst)
{
    Node* parent = addNode(scene, "parent");
    Node* behindParent = addNode(parent, "child at -1", -1);
    Node* inFront = addNode(parent, "child at 1", 1);
    // Drawn first of all, but in a higher global z-order.
    Node* raised = addNode(parent, "global z 1", -2, 1.0f);
    Node* sibling = addNode(scene, "later sibling");
    for (Node* node : {parent, behindParent, inFront, raised, sibling})
        listenTo(node, node->getName());
    runScene();

    // The reverse of the drawing order. In global z 0 the frame draws "child at -1", "parent",
    // "child at 1" and "later sibling"; "global z 1" is drawn after them despite its local -2, so
    // it is asked first.
    EXPECT_EQ(ping(), (Log{"global z 1", "later sibling", "child at 1", "parent", "child at -1"}));

    // A z-order change takes effect once the frame has re-sorted the children.
    sibling->setLocalZOrder(-1);
    director->mainLoop();
    // At local -1 the sibling is drawn before the parent and its children at global z 0, so it
    // drops from second place to last.
    EXPECT_EQ(ping(), (Log{"global z 1", "child at 1", "parent", "child at -1", "later sibling"}));
}

TEST_F(SceneGraphPriorityTest, ListenersFollowTheirNodesLife)
{
    runScene();
    Node* node = Node::create();
    auto* listener = listenTo(node, "node");
    listener->retain();
    // The node is not on stage yet, so its listener is registered but paused; adding the node to
    // the running scene resumes it.
    EXPECT_TRUE(listener->isPaused());
    EXPECT_TRUE(ping().empty());

    scene->addChild(node);
    EXPECT_FALSE(listener->isPaused());
    EXPECT_EQ(ping(), Log{"node"});

    // Leaving the stage pauses, cleanup alone keeps the listener.
    node->retain();
    // The retain above keeps the node usable while it has no parent.
    node->removeFromParentAndCleanup(false);
    EXPECT_TRUE(ping().empty());
    scene->addChild(node);
    node->cleanup();
    EXPECT_EQ(ping(), Log{"node"});

    // Registering on a running node resumes listeners paused by Node::pause.
    node->pause();
    EXPECT_TRUE(ping().empty());
    listenTo(node, "second");
    // Registering "second" also wakes "node", which pause() had silenced. Listeners of one node
    // are called in the order they were registered.
    EXPECT_EQ(ping(), (Log{"node", "second"}));
    listenTo(node, "third");
    listenTo(node, "fourth");
    EXPECT_EQ(ping(), (Log{"node", "second", "third", "fourth"}));

    // Destroying the node removes all its listeners.
    node->removeFromParent();
    // Three owners have to let go before the node is destroyed: the scene with removeFromParent,
    // the test here, and the pool on the next line.
    node->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->getAssociatedNode(), nullptr);
    // Only the test's reference is left; destroying the node has made the dispatcher drop its own.
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    EXPECT_EQ(dispatcher->getListenerCount(kPing), 0u);
    listener->release();
}

TEST_F(SceneGraphPriorityTest, NodeChangingDispatcherTakesItsListenersAway)
{
    Node* node = addNode(scene, "node");
    auto* listener = listenTo(node, "node");
    // Taken before runScene, because the pool gives up its reference while the frames run; the
    // count of 1 below is this one alone.
    listener->retain();
    runScene();
    auto* other = new EventDispatcher();
    node->setEventDispatcher(other);
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    // The ping goes to the Director's dispatcher, which no longer knows the listener. It is
    // unregistered, not carried over to the new dispatcher.
    EXPECT_TRUE(ping().empty());
    listener->release();
    other->release();
}

TEST_F(SceneGraphPriorityTest, ListenerRegisteredTwiceOnANodeIsRemovedFromTheNodeToo)
{
    Node* node = addNode(scene, "node");
    // Not retained by the test: once the frames have emptied the pool, the two registrations are
    // its only owners.
    auto* listener = listenTo(node, "node");
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    runScene();
    // One listener, two registrations, two calls for a single event.
    EXPECT_EQ(ping(), (Log{"node", "node"}));

    // The listener is freed here: the node must not keep either registration.
    dispatcher->removeEventListener(listener);
    EXPECT_TRUE(ping().empty());
    // Pausing, resuming and leaving the scene act on the listeners on record for the node, so an
    // entry left behind by the removal would be met here.
    dispatcher->pauseEventListenersForTarget(node);
    dispatcher->resumeEventListenersForTarget(node);
    node->removeFromParent();
}

} // namespace
