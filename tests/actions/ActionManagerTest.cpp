#include "actions/ActionManager.h"

#include "actions/ActionProbes.h"
#include "core/AutoreleasePool.h"
#include "core/Scheduler.h"

#include "support/TrackedRef.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{

using tesmo::ActionManager;
using tesmo::test::asNode;
using tesmo::test::EventLog;
using tesmo::test::ProbeInterval;
using tesmo::test::TrackedRef;

// An interval action whose storage is one static slot: like an allocator that hands a freed block
// out again at once, it makes an action at the address of the one freed before it.
class SlotAction : public tesmo::ActionInterval
{
public:
    static void* operator new(std::size_t size)
    {
        if (slotTaken || size > sizeof(slot))
            throw std::bad_alloc();
        slotTaken = true;
        return slot;
    }
    static void operator delete(void* at) noexcept
    {
        if (at == slot)
            slotTaken = false;
    }

    SlotAction(EventLog* log, std::string name) : _log(log), _name(std::move(name)) { initWithDuration(10.0f); }
    ~SlotAction() override { _log->push_back(_name + ".destroyed"); }

    SlotAction* clone() const override { return nullptr; }
    SlotAction* reverse() const override { return nullptr; }
    void step(float dt) override
    {
        _log->push_back(_name + ".step");
        ActionInterval::step(dt);
    }
    void update(float) override {}

private:
    alignas(std::max_align_t) static inline unsigned char slot[1024];
    static inline bool slotTaken = false;

    EventLog* _log;
    std::string _name;
};

class ActionManagerTest : public testing::Test
{
protected:
    // A long-running action logging into the test's log.
    ProbeInterval* run(const char* name, TrackedRef& node, bool paused = false, float duration = 10.0f)
    {
        ProbeInterval* action = ProbeInterval::create(duration, &log, name);
        manager.addAction(action, asNode(&node), paused);
        return action;
    }

    EventLog frame(float dt = 0.1f)
    {
        log.clear();
        manager.update(dt);
        return log;
    }

    EventLog log; // outlives the pool, whose actions log their destruction
    // The nodes outlive the pool too, whose actions hold the nodes they were started on.
    TrackedRef a{"A"};
    TrackedRef b{"B"};
    tesmo::AutoreleasePool pool{"action manager test"};
    ActionManager manager;
};

TEST_F(ActionManagerTest, TargetsStepInTheOrderTheyFirstGotAnAction)
{
    run("a1", a);
    run("b1", b);
    run("a2", a);
    run("b2", b);
    EXPECT_EQ(frame(), (EventLog{"a1.step", "a2.step", "b1.step", "b2.step"}));
}

TEST_F(ActionManagerTest, AddingStartsTheActionAtOnceEvenWhenPaused)
{
    ProbeInterval* action = run("a1", a, true);
    EXPECT_EQ(action->getTarget(), asNode(&a));
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(asNode(&a)), 1);

    // An existing entry keeps its paused flag.
    run("a2", a, false);
    EXPECT_TRUE(manager.isTargetPaused(asNode(&a)));
    EXPECT_TRUE(frame().empty());

    manager.resumeTarget(asNode(&a));
    EXPECT_EQ(frame(), (EventLog{"a1.step", "a2.step"}));
    manager.pauseTarget(asNode(&a));
    EXPECT_TRUE(frame().empty());
}

TEST_F(ActionManagerTest, AFinishedActionIsStoppedAndDropped)
{
    ProbeInterval* action = run("a1", a, false, 0.15f);
    action->retain();
    frame();
    EXPECT_EQ(frame(), (EventLog{"a1.step"}));
    EXPECT_EQ(frame(), (EventLog{"a1.step", "a1.stop"}));
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(asNode(&a)), 0);
    EXPECT_EQ(action->progress, (std::vector<float>{0.0f, 0.1f / 0.15f, 1.0f}));
    EXPECT_EQ(action->getTarget(), nullptr);
    action->release();
}

TEST_F(ActionManagerTest, TheManagerReleasesATargetWhenItsLastActionEnds)
{
    EventLog destroyed;
    auto* node = new TrackedRef("node", &destroyed);
    run("n1", *node, false, 0.0f);
    EXPECT_EQ(node->getReferenceCount(), 4u); // the manager's, and the action's two targets
    node->release();
    frame();
    EXPECT_TRUE(destroyed.empty());
    frame(); // a zero-length action is done after its second step
    EXPECT_EQ(destroyed, EventLog{"node"});
}

TEST_F(ActionManagerTest, AnActionRemovingItselfInItsStepDiesAfterTheStepAndTheNextStillSteps)
{
    ProbeInterval* first = run("a1", a);
    run("a2", a);
    first->onStep = [this, first]
    {
        manager.removeAction(first);
        log.push_back("a1.removed");
    };
    pool.clear(); // the manager owns the actions now
    EXPECT_EQ(frame(), (EventLog{"a1.step", "a1.removed", "a1.destroyed", "a2.step"}));
    EXPECT_EQ(frame(), EventLog{"a2.step"});
}

TEST_F(ActionManagerTest, AnActionStoppingItsWholeNodeLetsTheNextNodeStep)
{
    ProbeInterval* first = run("a1", a);
    run("a2", a);
    run("b1", b);
    first->onStep = [this] { manager.removeAllActionsFromTarget(asNode(&a)); };
    pool.clear();
    EXPECT_EQ(frame(), (EventLog{"a1.step", "a2.destroyed", "a1.destroyed", "b1.step"}));
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(asNode(&a)), 0);
    EXPECT_EQ(a.getReferenceCount(), 1u);
}

TEST_F(ActionManagerTest, AnActionRemovingItselfInItsStopIsReleasedOnce)
{
    ProbeInterval* action = run("a1", a, false, 0.0f);
    action->onStop = [this, action] { manager.removeAction(action); };
    pool.clear();
    frame();
    EXPECT_EQ(frame(), (EventLog{"a1.step", "a1.stop", "a1.destroyed"}));
    EXPECT_EQ(a.getReferenceCount(), 1u);
}

TEST_F(ActionManagerTest, RemovingAllActionsOfATargetStopsNone)
{
    run("a1", a);
    run("a2", a);
    run("b1", b);
    pool.clear();
    log.clear();
    manager.removeAllActionsFromTarget(asNode(&a));
    EXPECT_EQ(log, (EventLog{"a2.destroyed", "a1.destroyed"}));
    EXPECT_EQ(a.getReferenceCount(), 1u);
    EXPECT_EQ(frame(), EventLog{"b1.step"});

    manager.removeAllActionsFromTarget(nullptr);
    manager.removeAllActionsFromTarget(asNode(&a));
}

TEST_F(ActionManagerTest, RemovalAndLookupByTag)
{
    ProbeInterval* first = run("a1", a);
    ProbeInterval* second = run("a2", a);
    ProbeInterval* third = run("a3", a);
    first->setTag(5);
    second->setTag(7);
    third->setTag(5);
    EXPECT_EQ(manager.getActionByTag(5, asNode(&a)), first);
    EXPECT_EQ(manager.getActionByTag(5, asNode(&b)), nullptr);
    EXPECT_EQ(manager.getActionByTag(9, asNode(&a)), nullptr);

    manager.removeActionByTag(5, asNode(&a));
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(asNode(&a)), 2);
    EXPECT_EQ(manager.getActionByTag(5, asNode(&a)), third);

    manager.removeActionByTag(7, asNode(&b)); // no entry: nothing happens
    manager.removeAction(nullptr);
    manager.removeAction(ProbeInterval::create(1.0f));
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(asNode(&a)), 2);
}

TEST_F(ActionManagerTest, AnActionIsNotAddedTwiceButMayRunAgainAfterItEnded)
{
    ProbeInterval* action = run("a1", a, false, 0.0f);
    manager.addAction(action, asNode(&a), false);
    manager.addAction(action, asNode(&b), false);
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(asNode(&a)), 1);
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(asNode(&b)), 0);

    action->retain();
    frame();
    frame();
    ASSERT_EQ(manager.getNumberOfRunningActionsInTarget(asNode(&a)), 0);
    manager.addAction(action, asNode(&b), false);
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(asNode(&b)), 1);
    EXPECT_EQ(action->getTarget(), asNode(&b));
    action->release();
}

TEST_F(ActionManagerTest, NullArgumentsAreRefused)
{
    manager.addAction(nullptr, asNode(&a), false);
    manager.addAction(ProbeInterval::create(1.0f), nullptr, false);
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(asNode(&a)), 0);
    EXPECT_TRUE(frame().empty());
}

TEST_F(ActionManagerTest, AnActionAddedDuringTheFrameToALaterOrTheSameNodeStepsInThatFrame)
{
    ProbeInterval* first = run("a1", a);
    run("b1", b);
    first->onStep = [this]
    {
        run("b2", b);
        run("a2", a);
    };
    EXPECT_EQ(frame(), (EventLog{"a1.step", "a2.step", "b1.step", "b2.step"}));
}

// Each link of the chain, at its first step, adds the next (g1 adds g2, ...). g1 runs from before
// the frame: g2, which it adds, steps in that frame; g3, added by g2, waits for the next, where it
// adds g4, which steps at once. So every frame two links join, one log line in all.
TEST_F(ActionManagerTest, AnActionAddedByOneAddedInTheSameFrameWaitsForTheNextFrame)
{
    std::function<void(int)> addLink = [&](int link)
    {
        ProbeInterval* action = run(("g" + std::to_string(link)).c_str(), a);
        auto added = std::make_shared<bool>(false);
        action->onStep = [&addLink, link, added]
        {
            if (*added)
                return;
            *added = true;
            addLink(link + 1);
        };
    };
    addLink(1);
    const std::vector<EventLog> frames = {
        {"g1.step", "g2.step"},
        {"g1.step", "g2.step", "g3.step", "g4.step"},
        {"g1.step", "g2.step", "g3.step", "g4.step", "g5.step", "g6.step"},
    };
    testing::internal::CaptureStdout();
    for (const EventLog& expected : frames)
    {
        EXPECT_EQ(frame(), expected);
        // The waiting link is listed and started already.
        EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(asNode(&a)), static_cast<ssize_t>(expected.size() + 1));
    }
    const std::string output = testing::internal::GetCapturedStdout();
    const std::string line = "ActionManager: an action added by one added in this same frame waits for the next frame";
    const size_t first = output.find(line);
    EXPECT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(line, first + 1), std::string::npos) << output;
}

// An action freed in the frame it was added leaves its record of that frame behind; one made at
// its address later in the frame is judged by its own adder: added by an action added in that
// frame, it waits for the next.
TEST_F(ActionManagerTest, AnActionMadeWhereOneFreedInTheFrameLayWaitsAsItsAdderSays)
{
    ProbeInterval* first = run("a1", a);
    const void* freedAt = nullptr;
    const void* madeAt = nullptr;
    first->onStep = [&, added = false]() mutable
    {
        if (added)
            return;
        added = true;
        // Added by an action running from before the frame: it would step in this frame.
        auto* freed = new SlotAction(&log, "freed");
        freedAt = freed;
        manager.addAction(freed, asNode(&a), false);
        freed->release();
        ProbeInterval* adder = run("adder", a);
        adder->onStep = [&, made = false]() mutable
        {
            if (made)
                return;
            made = true;
            auto* late = new SlotAction(&log, "late");
            madeAt = late;
            manager.addAction(late, asNode(&a), false);
            late->release();
        };
        manager.removeAction(freed);
    };
    testing::internal::CaptureStdout(); // the line saying the late action waits
    const EventLog firstFrame = frame();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(firstFrame, (EventLog{"a1.step", "freed.destroyed", "adder.step"}));
    ASSERT_EQ(madeAt, freedAt) << "the slot was not handed out again";
    EXPECT_EQ(frame(), (EventLog{"a1.step", "adder.step", "late.step"}));
}

// Added between two frames, an action is running when the next one begins: what it adds there
// steps at once.
TEST_F(ActionManagerTest, WhatAnActionAddedBetweenFramesAddsStepsInTheNextFrame)
{
    run("a1", a);
    frame();
    ProbeInterval* second = run("a2", a);
    second->onStep = [this, added = false]() mutable
    {
        if (added)
            return;
        added = true;
        run("a3", a);
    };
    EXPECT_EQ(frame(), (EventLog{"a1.step", "a2.step", "a3.step"}));
}

TEST_F(ActionManagerTest, PausingAllRunningTargetsReturnsThoseItPaused)
{
    TrackedRef c{"C"};
    run("a1", a);
    run("b1", b, true);
    run("c1", c);
    tesmo::Vector<TrackedRef*> paused = manager.pauseAllRunningActions<TrackedRef>();
    ASSERT_EQ(paused.size(), 2u);
    EXPECT_EQ(paused.at(0), &a);
    EXPECT_EQ(paused.at(1), &c);
    EXPECT_TRUE(frame().empty());

    manager.resumeTargets(paused);
    EXPECT_EQ(frame(), (EventLog{"a1.step", "c1.step"}));
    manager.removeAllActions();
    pool.clear(); // the actions let go of the nodes they ran on
    EXPECT_EQ(c.getReferenceCount(), 2u); // the vector's reference
}

TEST_F(ActionManagerTest, DestroyingTheManagerReleasesItsTargetsWithoutStopping)
{
    auto* other = new ActionManager();
    ProbeInterval* action = ProbeInterval::create(1.0f, &log, "a1");
    other->addAction(action, asNode(&a), false);
    const unsigned int running = a.getReferenceCount();
    log.clear();
    other->release();
    // The manager's reference goes; the action, never stopped, still holds its node.
    EXPECT_EQ(a.getReferenceCount(), running - 1);
    EXPECT_TRUE(log.empty()); // the pool still holds the action; no stop
}

TEST_F(ActionManagerTest, TheSchedulerDrivesTheManagerWithScaledTime)
{
    tesmo::Scheduler scheduler;
    scheduler.scheduleUpdate(&manager, tesmo::Scheduler::PRIORITY_SYSTEM, false);
    scheduler.setTimeScale(0.5f);
    ProbeInterval* action = run("a1", a, false, 1.0f);
    scheduler.update(0.5f);
    scheduler.update(0.5f);
    EXPECT_EQ(action->progress, (std::vector<float>{0.0f, 0.25f}));
    scheduler.unscheduleUpdate(&manager);
}

TEST_F(ActionManagerTest, AnUpdateFromInsideTheUpdateDoesNothingAndSaysSo)
{
    ProbeInterval* action = run("a1", a);
    ProbeInterval* other = run("b1", b);
    action->onStep = [this] { manager.update(0.1f); };
    testing::internal::CaptureStdout();
    EXPECT_EQ(frame(), (EventLog{"a1.step", "b1.step"}));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("ActionManager::update: called again from inside itself"), std::string::npos) << output;
    EXPECT_EQ(other->progress.size(), 1u);
    action->onStep = nullptr;
    EXPECT_EQ(frame(), (EventLog{"a1.step", "b1.step"})) << "the next frame runs as usual";
}

TEST_F(ActionManagerTest, AKeptActionRemovedWithItsNodeRunsAgainWhenAddedAgain)
{
    ProbeInterval* action = run("a1", a, false, 1.0f);
    action->retain();
    frame(0.5f);
    frame(0.5f);
    manager.removeAllActionsFromTarget(asNode(&a));
    action->progress.clear();
    manager.addAction(action, asNode(&a), false);
    frame(0.5f);
    frame(0.5f);
    EXPECT_EQ(action->progress, (std::vector<float>{0.0f, 0.5f}));
    action->release();
}

} // namespace
