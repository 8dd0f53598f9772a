/*
 * Checks how a dispatcher shares out batches of touches between one-by-one listeners, which claim
 * a touch by returning true from their began callback, and all-at-once listeners, which get the
 * unswallowed touches as one list. The fixture helpers register listeners whose callbacks append
 * to a shared log, and send() pushes one phase of a batch through the dispatcher. Most checks then
 * compare the log with the exact expected call order. Claims are also checked through the touches'
 * reference counts, because a claim holds a reference until its touch ends or is cancelled.
 */
#include "core/AutoreleasePool.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerTouchAllAtOnce.h"
#include "core/EventListenerTouchOneByOne.h"
#include "core/EventTouch.h"
#include "core/PoolManager.h"
#include "core/Touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace tesmo;
using Code = EventTouch::EventCode;
using Log = std::vector<std::string>;

// Joins the ids without a separator, so touches 0 and 1 give "01". This stays unambiguous only
// while ids have one digit.
std::string idsOf(const std::vector<Touch*>& touches)
{
    std::string ids;
    for (Touch* touch : touches)
        ids += std::to_string(touch->getID());
    return ids;
}

// A standalone, enabled dispatcher with fixed-priority touch listeners that log
// "<name> <phase> <touch ids>".
class EventDispatcherTouchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dispatcher = new EventDispatcher();
        dispatcher->setEnabled(true);
        // Each touch's id equals its index in the vector, which send() relies on when it turns ids
        // into touches.
        for (int id = 0; id < 3; ++id)
        {
            touches.push_back(new Touch());
            touches.back()->setTouchInfo(id, 10.0f * static_cast<float>(id), 0.0f);
        }
    }

    void TearDown() override
    {
        // The dispatcher goes first and the pool is cleared next, so that listeners kept alive by
        // either are gone before the counts are read. What remains must be the single reference
        // taken by new in SetUp.
        dispatcher->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
        for (Touch* touch : touches)
        {
            EXPECT_EQ(touch->getReferenceCount(), 1u) << "a claim outlived its touch";
            touch->release();
        }
    }

    // Claims the touches whose ids are in `claims` ("*" claims all).
    EventListenerTouchOneByOne* addOneByOne(const std::string& name, int priority, const std::string& claims,
                                            bool swallow)
    {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // The attempt is logged before the claim is decided, so a refused touch still shows up as
        // "began". The claim test is a substring search on the id, which again needs one-digit
        // ids: "12" would claim touches 1 and 2. The strings are captured by value because the
        // callback outlives this call.
        listener->onTouchBegan = [this, name, claims](Touch* t, Event*)
        {
            log.push_back(name + " began " + std::to_string(t->getID()));
            return claims == "*" || claims.find(std::to_string(t->getID())) != std::string::npos;
        };
        // Builds one logging callback per phase. Keeping the bare phase pointer is fine because
        // the callers pass string literals.
        auto record = [this, name](const char* phase)
        {
            return [this, name, phase](Touch* t, Event*)
            { log.push_back(name + " " + phase + " " + std::to_string(t->getID())); };
        };
        listener->onTouchMoved = record("moved");
        listener->onTouchEnded = record("ended");
        listener->onTouchCancelled = record("cancelled");
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    // Logs one line per callback with the ids of the whole list, unlike the one-by-one helper,
    // which logs one line per touch.
    EventListenerTouchAllAtOnce* addAllAtOnce(const std::string& name, int priority)
    {
        auto* listener = EventListenerTouchAllAtOnce::create();
        auto record = [this, name](const char* phase)
        {
            return [this, name, phase](const std::vector<Touch*>& ts, Event*)
            { log.push_back(name + " " + phase + " " + idsOf(ts)); };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesMoved = record("moved");
        listener->onTouchesEnded = record("ended");
        listener->onTouchesCancelled = record("cancelled");
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    // The ids are used as unchecked indexes into the fixture's touches, so they must be 0, 1 or 2.
    // The event lives on the stack, so a listener must not keep its pointer after the dispatch.
    void send(Code code, const std::vector<int>& ids)
    {
        std::vector<Touch*> batch;
        for (int id : ids)
            batch.push_back(touches[static_cast<size_t>(id)]);
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(batch);
        dispatcher->dispatchEvent(&event);
    }

    EventDispatcher* dispatcher = nullptr;
    std::vector<Touch*> touches;
    Log log;
};

// One row of the routing table. A is registered in every row at priority -1; the flags decide
// whether it swallows and whether B (priority 1) and ALL (priority 2) join it. The same ids are
// sent as began, moved and ended.
struct TouchCase
{
    const char* name;
    bool aSwallows;
    bool withB;
    bool withAll;
    std::vector<int> ids;
    Log expected;
};

// In the first row A is offered both touches but claims only 0 and swallows it, so ALL gets the
// list "1". In the later phases A hears about 0 alone, since it refused 1. Without swallowing, ALL
// gets "01" although A still holds touch 0.
TEST_F(EventDispatcherTouchTest, OneByOneListenersClaimAndSwallowBeforeAllAtOnceListeners)
{
    // A claims touch 0, B (after A) claims everything, ALL comes last.
    const std::vector<TouchCase> cases = {
        {"swallowed touch missing from all-at-once",
         true,
         false,
         true,
         {0, 1},
         {"A began 0", "A began 1", "ALL began 1", "A moved 0", "ALL moved 1", "A ended 0", "ALL ended 1"}},
        {"only touch swallowed: all-at-once not called",
         true,
         false,
         true,
         {0},
         {"A began 0", "A moved 0", "A ended 0"}},
        {"swallowing without all-at-once keeps the touch from later one-by-one listeners",
         true,
         true,
         false,
         {0, 1},
         {"A began 0", "A began 1", "B began 1", "A moved 0", "B moved 1", "A ended 0", "B ended 1"}},
        {"non-swallowing: all-at-once gets every touch",
         false,
         false,
         true,
         {0, 1},
         {"A began 0", "A began 1", "ALL began 01", "A moved 0", "ALL moved 01", "A ended 0",
          "ALL ended 01"}},
        {"two non-swallowing listeners both hold the claimed touch",
         false,
         true,
         false,
         {0},
         {"A began 0", "B began 0", "A moved 0", "B moved 0", "A ended 0", "B ended 0"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Rows share the fixture, so the log and the previous row's listeners must go before new
        // ones are added.
        log.clear();
        dispatcher->removeAllEventListeners();
        addOneByOne("A", -1, "0", c.aSwallows);
        if (c.withB)
            addOneByOne("B", 1, "*", false);
        if (c.withAll)
            addAllAtOnce("ALL", 2);

        send(Code::BEGAN, c.ids);
        send(Code::MOVED, c.ids);
        send(Code::ENDED, c.ids);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(EventDispatcherTouchTest, StopPropagationInBeganEndsTheWholeEvent)
{
    auto* a = addOneByOne("A", -1, "*", false);
    addOneByOne("B", 1, "*", false);
    addAllAtOnce("ALL", 2);
    // Takes a copy of the logging callback before it is replaced; the wrapper calls that copy
    // rather than itself.
    auto began = a->onTouchBegan;
    a->onTouchBegan = [began](Touch* t, Event* e)
    {
        e->stopPropagation();
        return began(t, e);
    };

    send(Code::BEGAN, {0, 1});
    EXPECT_EQ(log, Log{"A began 0"});

    // The next event starts unstopped.
    log.clear();
    // A returned true for touch 0 despite stopping the event, so it hears the move. B was never
    // offered the touch and stays silent, while ALL needs no claim.
    send(Code::MOVED, {0});
    EXPECT_EQ(log, (Log{"A moved 0", "ALL moved 0"}));
    // Ends touch 0 so that A's claim is dropped before TearDown counts references.
    send(Code::CANCELLED, {0});
}

// A would claim only touch 1, and touch 0 is sent without a began phase, so no claim exists
// through which its later phases could reach A.
TEST_F(EventDispatcherTouchTest, UnclaimedTouchesAndUnknownCodesReachNoOneByOneCallback)
{
    addOneByOne("A", 1, "1", false);
    send(Code::MOVED, {0});
    send(Code::ENDED, {0});
    send(static_cast<Code>(7), {0});
    EXPECT_TRUE(log.empty());
}

TEST_F(EventDispatcherTouchTest, ClaimsAreRetainedAndDroppedWhenTheTouchEnds)
{
    auto* a = addOneByOne("A", 1, "*", false);
    auto* paused = addOneByOne("P", 2, "*", false);
    send(Code::BEGAN, {0, 1});
    EXPECT_TRUE(a->hasClaimed(touches[0]));
    // One reference from the fixture plus one claim each from A and P.
    EXPECT_EQ(touches[0]->getReferenceCount(), 3u);

    // A clone made now, registered during a dispatch, holds the claims too.
    EventListenerTouchOneByOne* pendingClone = nullptr;
    // The registrar returns false, so it adds no claim of its own and serves only to run code in
    // the middle of a dispatch.
    auto* registrar = EventListenerTouchOneByOne::create();
    registrar->onTouchBegan = [&](Touch*, Event*)
    {
        pendingClone = a->clone();
        dispatcher->addEventListenerWithFixedPriority(pendingClone, 5);
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(registrar, 3);
    send(Code::BEGAN, {2});
    ASSERT_NE(pendingClone, nullptr);
    EXPECT_TRUE(pendingClone->hasClaimed(touches[0]));

    // A listener that misses the end phase (paused) still lets go of the touch.
    paused->setPaused(true);
    // Touch 0 is held four times here: by the fixture, A, P and the clone. Ending it must bring
    // the count back to 1.
    send(Code::ENDED, {0});
    send(Code::CANCELLED, {1, 2});
    for (EventListenerTouchOneByOne* listener : {a, paused, pendingClone})
        EXPECT_TRUE(listener->getClaimedTouches().empty());
    EXPECT_EQ(touches[0]->getReferenceCount(), 1u);
}

// A disabled dispatcher calls no callback, so the log stops at "A began 0", yet the cancelled
// touch must still leave A's claims.
TEST_F(EventDispatcherTouchTest, TouchesEndOnADisabledDispatcherToo)
{
    auto* a = addOneByOne("A", 1, "*", false);
    send(Code::BEGAN, {0});
    dispatcher->setEnabled(false);
    send(Code::CANCELLED, {0});
    EXPECT_FALSE(a->hasClaimed(touches[0]));
    EXPECT_EQ(log, Log{"A began 0"});
}

TEST_F(EventDispatcherTouchTest, SwallowingListenerRemovedInItsCallbackNoLongerSwallows)
{
    EventListenerTouchOneByOne* a = nullptr;
    a = addOneByOne("A", -1, "*", true);
    auto began = a->onTouchBegan;
    // A removes itself and then still returns true. That result must neither claim nor swallow the
    // touch, so B gets both began and ended while A hears nothing more.
    a->onTouchBegan = [this, &a, began](Touch* t, Event* e)
    {
        dispatcher->removeEventListener(a);
        return began(t, e);
    };
    addOneByOne("B", 1, "*", false);
    send(Code::BEGAN, {0});
    send(Code::ENDED, {0});
    EXPECT_EQ(log, (Log{"A began 0", "B began 0", "B ended 0"}));
}

} // namespace
