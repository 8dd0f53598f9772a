/*
 * Checks the listener kinds on their own, with no dispatcher involved. Listeners come from their
 * create() functions, and events built on the stack are handed straight to the function returned
 * by getCallback(), which picks the typed callback to run. Other checks cover the state of a new
 * listener, the ID it is filed under, and what a clone keeps or resets. The tests never release
 * listeners themselves; the fixture clears the current pool after each test.
 */
#include "core/AutoreleasePool.h"
#include "core/EventAcceleration.h"
#include "core/EventCustom.h"
#include "core/EventFocus.h"
#include "core/EventKeyboard.h"
#include "core/EventListenerAcceleration.h"
#include "core/EventListenerCustom.h"
#include "core/EventListenerFocus.h"
#include "core/EventListenerKeyboard.h"
#include "core/EventListenerMouse.h"
#include "core/EventListenerTouchAllAtOnce.h"
#include "core/EventListenerTouchOneByOne.h"
#include "core/EventMouse.h"
#include "core/PoolManager.h"
#include "core/Touch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace tesmo;

class EventListenerTest : public ::testing::Test
{
protected:
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

// Holds a factory instead of a finished listener, so each listener is built inside the loop that
// checks it. The lambdas may return pointers to derived listeners, which convert to the base
// pointer.
struct AvailabilityCase
{
    const char* name;
    std::function<EventListener*()> make;
    bool available;
};

// The kinds differ in what they need. One-by-one listeners need the began callback, and having
// moved and ended set does not make up for it. For all-at-once listeners the cancelled callback
// alone is enough, as the released callback is for keyboard ones. Mouse and acceleration listeners
// report themselves available even with nothing set.
TEST_F(EventListenerTest, AvailabilityFollowsTheCallbacksEachKindNeeds)
{
    // Callbacks that do nothing, used where only their presence matters. The factories capture
    // them by reference, so they must outlive the loop below.
    auto noTouch = [](Touch*, Event*) {};
    auto noTouches = [](const std::vector<Touch*>&, Event*) {};
    const std::vector<AvailabilityCase> cases = {
        {"one-by-one without began",
         [&]
         {
             auto* l = EventListenerTouchOneByOne::create();
             l->onTouchMoved = noTouch;
             l->onTouchEnded = noTouch;
             return l;
         },
         false},
        {"one-by-one with began",
         []
         {
             auto* l = EventListenerTouchOneByOne::create();
             l->onTouchBegan = [](Touch*, Event*) { return true; };
             return l;
         },
         true},
        {"all-at-once without callbacks", [] { return EventListenerTouchAllAtOnce::create(); }, false},
        {"all-at-once with cancelled only",
         [&]
         {
             auto* l = EventListenerTouchAllAtOnce::create();
             l->onTouchesCancelled = noTouches;
             return l;
         },
         true},
        {"keyboard without callbacks", [] { return EventListenerKeyboard::create(); }, false},
        {"keyboard with released only",
         []
         {
             auto* l = EventListenerKeyboard::create();
             l->onKeyReleased = [](EventKeyboard::KeyCode, Event*) {};
             return l;
         },
         true},
        {"mouse without callbacks", [] { return EventListenerMouse::create(); }, true},
        {"acceleration with an empty callback", [] { return EventListenerAcceleration::create(nullptr); },
         true},
        {"focus without callback", [] { return EventListenerFocus::create(); }, false},
        {"focus with callback",
         []
         {
             auto* l = EventListenerFocus::create();
             l->onFocusChanged = [](ui::Widget*, ui::Widget*) {};
             return l;
         },
         true},
        {"custom with an empty callback", [] { return EventListenerCustom::create("x", nullptr); }, false},
        {"custom with a callback", [] { return EventListenerCustom::create("x", [](EventCustom*) {}); },
         true},
    };
    for (const auto& c : cases)
    {
        EventListener* listener = c.make();
        // Stops the test on null, because the checks below dereference the listener. Those checks
        // also pin the starting state shared by all kinds: unregistered, paused and enabled.
        ASSERT_NE(listener, nullptr) << c.name;
        EXPECT_EQ(listener->checkAvailable(), c.available) << c.name;
        EXPECT_FALSE(listener->isRegistered()) << c.name;
        EXPECT_TRUE(listener->isPaused()) << c.name;
        EXPECT_TRUE(listener->isEnabled()) << c.name;
    }
}

// The built-in kinds have a fixed ID each, whereas a custom listener is filed under the event name
// given to create().
TEST_F(EventListenerTest, ListenersAreFiledUnderTheirKindsID)
{
    EXPECT_EQ(EventListenerTouchOneByOne::create()->getListenerID(), "__cc_touch_one_by_one");
    EXPECT_EQ(EventListenerTouchAllAtOnce::create()->getListenerID(), "__cc_touch_all_at_once");
    EXPECT_EQ(EventListenerKeyboard::create()->getListenerID(), "__cc_keyboard");
    EXPECT_EQ(EventListenerMouse::create()->getListenerID(), "__cc_mouse");
    EXPECT_EQ(EventListenerAcceleration::create(nullptr)->getListenerID(), "__cc_acceleration");
    EXPECT_EQ(EventListenerFocus::create()->getListenerID(), "__cc_focus_event");
    auto* custom = EventListenerCustom::create("game_over", [](EventCustom*) {});
    EXPECT_EQ(custom->getListenerID(), "game_over");
    EXPECT_EQ(custom->getType(), EventListener::Type::CUSTOM);
}

TEST_F(EventListenerTest, KeyboardListenerWithOnlyReleaseIgnoresPresses)
{
    std::vector<std::string> calls;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*)
    { calls.push_back("released " + std::to_string(static_cast<int>(code))); };

    // The second argument marks a press when true and a release when false. The press finds no
    // callback set and must be passed over without a call.
    EventKeyboard press(EventKeyboard::KeyCode::KEY_BACK, true);
    EventKeyboard release(EventKeyboard::KeyCode::KEY_BACK, false);
    listener->getCallback()(&press);
    listener->getCallback()(&release);
    // The 7 is the numeric value of KEY_BACK, so renumbering the key codes would break this check.
    EXPECT_EQ(calls, std::vector<std::string>{"released 7"});
}

TEST_F(EventListenerTest, MouseListenerCallsTheCallbackOfTheEventType)
{
    std::vector<std::string> calls;
    auto* listener = EventListenerMouse::create();
    listener->onMouseDown = [&](Event*) { calls.push_back("down"); };
    listener->onMouseScroll = [&](Event*) { calls.push_back("scroll"); };
    listener->onMouseMove = [&](Event*) { calls.push_back("move"); };

    // Five events go in and two calls come out. The up event has no callback set, while the none
    // type and the value 42 match no callback. The move callback is set but no move event is sent,
    // so a "move" entry would mean that another type had been routed to it by mistake.
    for (auto type : {EventMouse::MouseEventType::MOUSE_NONE, EventMouse::MouseEventType::MOUSE_DOWN,
                      EventMouse::MouseEventType::MOUSE_UP, EventMouse::MouseEventType::MOUSE_SCROLL,
                      static_cast<EventMouse::MouseEventType>(42)})
    {
        EventMouse event(type);
        listener->getCallback()(&event);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "scroll"}));
}

TEST_F(EventListenerTest, AccelerationListenerWithoutCallbackHearsNothing)
{
    EventAcceleration event(Acceleration(1.0, 2.0, 3.0, 4.0));
    // Even with a null callback, getCallback() must return something that can be called; this call
    // passes if it does nothing and does not crash.
    auto* silent = EventListenerAcceleration::create(nullptr);
    silent->getCallback()(&event);

    Acceleration* received = nullptr;
    auto* listener = EventListenerAcceleration::create([&](Acceleration* a, Event*) { received = a; });
    listener->getCallback()(&event);
    // Compares addresses, not values: the listener must receive the event's own acceleration
    // object and not a copy.
    EXPECT_EQ(received, event.getAcceleration());

    // Cleared first, so that only the clone's call can make the next check pass.
    received = nullptr;
    listener->clone()->getCallback()(&event);
    EXPECT_EQ(received, event.getAcceleration());
}

TEST_F(EventListenerTest, FocusListenerGetsTheLosingWidgetFirst)
{
    // Made-up addresses that serve as distinct markers. They are only compared, and must never be
    // dereferenced.
    auto* losing = reinterpret_cast<ui::Widget*>(0x10);
    auto* gaining = reinterpret_cast<ui::Widget*>(0x20);
    std::vector<ui::Widget*> received;
    auto* listener = EventListenerFocus::create();
    listener->onFocusChanged = [&](ui::Widget* lose, ui::Widget* get) { received = {lose, get}; };

    EventFocus event(losing, gaining);
    // Going through the clone checks two things at once: that it carries the callback over and
    // that the argument order is kept.
    listener->clone()->getCallback()(&event);
    EXPECT_EQ(received, (std::vector<ui::Widget*>{losing, gaining}));
}

TEST_F(EventListenerTest, CloneOfARegisteredOneByOneListenerIsFreshButKeepsClaims)
{
    auto* touch = new Touch();
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->setSwallowTouches(true);
    // Each of these settings differs from what the clone is expected to report, so a clone that
    // merely copied the state would fail. For example, priority 3 here must read 0 on the clone,
    // and the disabled flag must come back as enabled.
    listener->setRegistered(true);
    listener->setPaused(false);
    listener->setFixedPriority(3);
    listener->setEnabled(false);
    // Claimed before cloning, because the clone takes over the claims that exist at that moment
    // and adds its own reference for each.
    listener->claimTouch(touch);

    auto* clone = listener->clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->checkAvailable());
    EXPECT_TRUE(clone->isSwallowTouches());
    EXPECT_FALSE(clone->isRegistered());
    EXPECT_TRUE(clone->isPaused());
    EXPECT_TRUE(clone->isEnabled());
    EXPECT_EQ(clone->getFixedPriority(), 0);
    EXPECT_TRUE(clone->hasClaimed(touch));
    // The producer's reference plus one per claim.
    EXPECT_EQ(touch->getReferenceCount(), 3u);

    // An ended touch leaves every listener, clones included.
    EventListenerTouchOneByOne::forgetTouchEverywhere(touch);
    // Both claims are gone after the single call above, which takes the count from 3 back to 1.
    // The final release then gives up the test's own reference, so the touch must not be used
    // after it.
    EXPECT_FALSE(listener->hasClaimed(touch));
    EXPECT_FALSE(clone->hasClaimed(touch));
    EXPECT_EQ(touch->getReferenceCount(), 1u);
    touch->release();
}

TEST_F(EventListenerTest, CustomListenerCloneKeepsNameAndCallback)
{
    int calls = 0;
    auto* listener =
        EventListenerCustom::create("ping", [&](EventCustom* e) { calls += e->getEventName() == "ping"; });
    auto* clone = listener->clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getListenerID(), "ping");
    EventCustom event("ping");
    // Only the clone is invoked. It counts into the same variable as the original would, since the
    // callback captured it by reference.
    clone->getCallback()(&event);
    EXPECT_EQ(calls, 1);
}

} // namespace
