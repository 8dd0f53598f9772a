/*
 * Drives a Scheduler by hand, one update call per frame, and checks which callbacks run, in what
 * order and with what time. Probes write each call to a log shared with the fixture, and their
 * hooks schedule or unschedule from inside a callback, where the scheduler is in the middle of its
 * walk. Script timers are watched through an engine that stores each schedule event. A new
 * interval timer spends its first update only starting, so many tests run one frame before the one
 * they check; per-frame updates run from the first frame.
 */
#include "core/Scheduler.h"

#include "core/AutoreleasePool.h"
#include "core/ScriptEngineManager.h"
#include "platform/linux/GotyeAPI.h"

#include "support/RecordingScriptEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using tesmo::kRepeatForever;
using tesmo::Scheduler;
using tesmo::scheduleSelector;
using tesmo::ScriptEngineManager;
using tesmo::ScriptEventType;
using tesmo::ScriptTimerRecord;
using tesmo::test::RecordingScriptEngine;
using Log = std::vector<std::string>;

// A scheduling target that logs what the scheduler calls on it.
class ScheduledProbe : public tesmo::Ref
{
public:
    // The log is borrowed and must outlive the probe.
    ScheduledProbe(std::string name, Log* log) : _name(std::move(name)), _log(log) {}

    void update(float dt) { record("update", dt, onUpdate); }
    void tick(float elapsed) { record("tick", elapsed, onTick); }
    void tock(float elapsed) { record("tock", elapsed, onTock); }

    std::function<void()> onUpdate;
    std::function<void()> onTick;
    std::function<void()> onTock;
    std::vector<float> times; // dt or elapsed of every call, in call order

private:
    // The hook comes last, so the call is already in the log and in times when the hook
    // unschedules the probe or schedules something new.
    void record(const char* what, float time, const std::function<void()>& hook)
    {
        _log->push_back(_name + "." + what);
        times.push_back(time);
        if (hook)
            hook();
    }

    std::string _name;
    Log* _log;
};

// One value per method, so that schedule, unschedule and isScheduled are all handed the same
// selector and find the same timer.
const tesmo::ScheduleSelector kTick = scheduleSelector(&ScheduledProbe::tick);
const tesmo::ScheduleSelector kTock = scheduleSelector(&ScheduledProbe::tock);

// A script engine that also keeps the timer records of schedule events.
class TimerEventEngine : public RecordingScriptEngine
{
public:
    struct Firing
    {
        int handler;
        float elapsed;
        void* node;
    };

    // Copies the fields of the timer record into firings before the hook runs, so a hook that
    // changes the schedule cannot affect what was noted. The event then goes on to the base class,
    // which fills sentEvents.
    int sendEvent(tesmo::ScriptEvent* event) override
    {
        if (event != nullptr && event->type == ScriptEventType::Schedule)
        {
            const auto* record = static_cast<const ScriptTimerRecord*>(event->data);
            firings.push_back({record->handler, record->elapse, record->node});
            if (onSchedule)
                onSchedule(record->handler);
        }
        return RecordingScriptEngine::sendEvent(event);
    }

    std::vector<int> handlersFired() const
    {
        std::vector<int> handlers;
        for (const Firing& firing : firings)
            handlers.push_back(firing.handler);
        return handlers;
    }

    std::vector<Firing> firings;
    std::function<void(int)> onSchedule;
};

class SchedulerTest : public ::testing::Test
{
protected:
    void TearDown() override { RecordingScriptEngine::uninstall(); }

    // The returned pointer is for use within the test: TearDown takes the engine out of the
    // manager again.
    TimerEventEngine* installEngine()
    {
        auto* engine = new TimerEventEngine();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        return engine;
    }

    // Runs one frame and returns what it logged.
    Log frame(float dt = 0.1f)
    {
        // Emptied first, so the result holds the calls of this frame alone. It is returned as a
        // copy, which the next frame leaves as it is.
        log.clear();
        scheduler.update(dt);
        return log;
    }

    // Members are destroyed in reverse order: the scheduler goes first, while the log and the pool
    // still exist.
    tesmo::AutoreleasePool pool{"scheduler test"};
    Log log;
    Scheduler scheduler;
};

// ---- interval timers

TEST_F(SchedulerTest, TimersFireOnScheduleAndEndWhenTheirRepeatsRunOut)
{
    struct Case
    {
        const char* name;
        float interval;
        unsigned int repeat;
        float delay;
        float dt;
        std::vector<int> firingFrames; // of frames 1 to 10
        bool scheduledAfter;
    };
    // With an interval of 1 s, a delay of 1 s and frames of 0.5 s, frame 1 starts the timer,
    // frames 2 and 3 make up the delay and the first call comes in frame 3, then two repeats in
    // frames 5 and 7. A repeat of n therefore means n + 1 calls, and a repeat of 0 means one: at
    // 0.25 s a frame, 0.5 s is reached in frame 3.
    const std::vector<Case> cases = {
        {"interval 0: every frame from the second",
         0.0f,
         kRepeatForever,
         0.0f,
         0.1f,
         {2, 3, 4, 5, 6, 7, 8, 9, 10},
         true},
        {"repeat 2 after a delay of 1 s", 1.0f, 2, 1.0f, 0.5f, {3, 5, 7}, false},
        {"repeat 0", 0.5f, 0, 0.0f, 0.25f, {3}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScheduledProbe probe("p", &log);
        scheduler.schedule(kTick, &probe, c.interval, c.repeat, c.delay, false);
        std::vector<int> firingFrames;
        for (int i = 1; i <= 10; ++i)
        {
            // Nothing but this timer writes to the log, so a log that isn't empty means it fired.
            if (!frame(c.dt).empty())
                firingFrames.push_back(i);
        }
        EXPECT_EQ(firingFrames, c.firingFrames);
        EXPECT_EQ(scheduler.isScheduled(kTick, &probe), c.scheduledAfter);
        // The first case repeats forever and the probe ends with this turn of the loop, so its
        // timer has to go before it.
        scheduler.unscheduleAllForTarget(&probe);
    }
}

TEST_F(SchedulerTest, SchedulingASelectorAgainOnlyChangesItsInterval)
{
    ScheduledProbe probe("p", &log);
    scheduler.schedule(kTick, &probe, 10.0f, 0, 0.0f, false);
    frame();
    // The timer is kept, not replaced: a new one would spend the next frame starting, while this
    // one has started already and fires at once under the interval of 0.
    scheduler.schedule(kTick, &probe, 0.0f, kRepeatForever, 0.0f, false);
    EXPECT_EQ(frame(), Log{"p.tick"});
    // Still repeat 0 from the first schedule: it has now fired once and is gone.
    EXPECT_FALSE(scheduler.isScheduled(kTick, &probe));
}

TEST_F(SchedulerTest, ATimerThatUnschedulesItselfFinishesItsStepAndTheNextTimerStillRuns)
{
    ScheduledProbe probe("p", &log);
    // The timer is removed while its own callback is running. The timer behind it in the same
    // target's list must neither be skipped in this frame nor lost in later ones.
    probe.onTick = [&] { scheduler.unschedule(kTick, &probe); };
    scheduler.schedule(kTick, &probe, 0.0f, false);
    scheduler.schedule(kTock, &probe, 0.0f, false);
    frame();
    EXPECT_EQ(frame(), (Log{"p.tick", "p.tock"}));
    EXPECT_EQ(frame(), Log{"p.tock"});
}

TEST_F(SchedulerTest, ATargetUnscheduledFromItsTriggerRunsNoFurtherTimer)
{
    ScheduledProbe a("a", &log);
    ScheduledProbe b("b", &log);
    // Both timers of a are due in this frame. After the first one empties the target, the second
    // must not run any more, yet the walk still has to reach b.
    a.onTick = [&] { scheduler.unscheduleAllForTarget(&a); };
    scheduler.schedule(kTick, &a, 0.0f, false);
    scheduler.schedule(kTock, &a, 0.0f, false);
    scheduler.schedule(kTick, &b, 0.0f, false);
    frame();
    EXPECT_EQ(frame(), (Log{"a.tick", "b.tick"}));
    EXPECT_FALSE(scheduler.isScheduled(kTock, &a));
    EXPECT_EQ(frame(), Log{"b.tick"});
}

TEST_F(SchedulerTest, ATargetEmptiedInItsTurnKeepsTimersScheduledMeanwhile)
{
    ScheduledProbe a("a", &log);
    ScheduledProbe b("b", &log);
    // Between the two calls the target has no timers at all, in the middle of its own turn. If the
    // scheduler dropped the target for having been empty at that moment, the tock timer would be
    // lost with it.
    a.onTick = [&]
    {
        scheduler.unscheduleAllForTarget(&a);
        scheduler.schedule(kTock, &a, 0.0f, false);
    };
    scheduler.schedule(kTick, &a, 0.0f, false);
    scheduler.schedule(kTick, &b, 0.0f, false);
    frame();
    EXPECT_EQ(frame(), (Log{"a.tick", "b.tick"}));
    EXPECT_EQ(frame(), Log{"b.tick"}); // the new timer's first update only starts it
    EXPECT_EQ(frame(), (Log{"a.tock", "b.tick"}));
}

TEST_F(SchedulerTest, ATriggerMayUnscheduleTheTimersOfALaterTarget)
{
    ScheduledProbe a("a", &log);
    ScheduledProbe b("b", &log);
    // The target a was scheduled first and has its turn first, so b's timer is taken away in the
    // very frame in which it was due.
    a.onTick = [&] { scheduler.unschedule(kTick, &b); };
    scheduler.schedule(kTick, &a, 0.0f, false);
    scheduler.schedule(kTick, &b, 0.0f, false);
    frame();
    EXPECT_EQ(frame(), Log{"a.tick"});
    EXPECT_FALSE(scheduler.isScheduled(kTick, &b));
}

TEST_F(SchedulerTest, TimersOfFunctionsAreKnownByTargetAndKey)
{
    // The target serves only as an address that tells timers apart, together with the key, so a
    // plain int will do.
    int target = 0;
    Log calls;
    scheduler.schedule([&](float) { calls.push_back("one"); }, &target, 0.0f, false, "one");
    scheduler.schedule([&](float) { calls.push_back("two"); }, &target, 0.0f, false, "two");
    scheduler.schedule([&](float) { calls.push_back("replaced"); }, &target, 5.0f, false, "one");
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, Log{"two"}); // the second "one" only changed the interval, to 5 s
    EXPECT_TRUE(scheduler.isScheduled("two", &target));
    scheduler.unschedule("two", &target);
    EXPECT_FALSE(scheduler.isScheduled("two", &target));
    EXPECT_TRUE(scheduler.isScheduled("one", &target));
}

TEST_F(SchedulerTest, NullTargetsSelectorsAndKeysAreIgnored)
{
    ScheduledProbe probe("p", &log);
    scheduler.schedule(nullptr, &probe, 0.0f, false);
    scheduler.schedule(kTick, nullptr, 0.0f, false);
    scheduler.schedule([](float) {}, nullptr, 0.0f, false, "k");
    scheduler.schedule([](float) {}, &probe, 0.0f, false, "");
    scheduler.schedulePerFrame([](float) {}, nullptr, 0, false);
    scheduler.unschedule(nullptr, &probe);
    scheduler.unschedule(kTick, nullptr);
    scheduler.unschedule("", &probe);
    scheduler.unscheduleUpdate(nullptr);
    scheduler.unscheduleAllForTarget(nullptr);
    scheduler.pauseTarget(nullptr);
    scheduler.resumeTarget(nullptr);
    // Two frames are needed: a timer accepted by mistake would only start in the first and show
    // itself in the second.
    EXPECT_TRUE(frame().empty());
    EXPECT_TRUE(frame().empty());
}

// ---- per-frame updates

TEST_F(SchedulerTest, UpdatesRunByPriorityAndEqualPrioritiesInSchedulingOrder)
{
    struct Entry
    {
        const char* name;
        int priority;
    };
    // The order is mixed on purpose: n3 and n3b, z1 and z2, p5 and p5b share a priority but are
    // scheduled apart, and the system priority, which runs before all the others, comes last.
    const std::vector<Entry> scheduled = {
        {"p5", 5},  {"n3", -3},  {"z1", 0},
        {"p1", 1},  {"z2", 0},   {"n9", -9},
        {"p5b", 5}, {"n3b", -3}, {"sys", Scheduler::PRIORITY_SYSTEM},
    };
    // Held by pointer so that each probe keeps its address while the vector grows, as the
    // scheduler knows its targets by address.
    std::vector<std::unique_ptr<ScheduledProbe>> probes;
    for (const Entry& entry : scheduled)
    {
        probes.push_back(std::make_unique<ScheduledProbe>(entry.name, &log));
        scheduler.scheduleUpdate(probes.back().get(), entry.priority, false);
    }
    const Log expected = {"sys.update", "n9.update", "n3.update", "n3b.update", "z1.update",
                          "z2.update",  "p1.update", "p5.update", "p5b.update"};
    EXPECT_EQ(frame(), expected);
    EXPECT_EQ(frame(), expected);
    for (auto& probe : probes)
        scheduler.unscheduleUpdate(probe.get());
    EXPECT_TRUE(frame().empty());
}

TEST_F(SchedulerTest, APriorityChangeDuringTheFrameIsIgnored)
{
    ScheduledProbe a("a", &log);
    ScheduledProbe b("b", &log);
    scheduler.scheduleUpdate(&a, 0, false);
    scheduler.scheduleUpdate(&b, 1, false);
    // The new priority of -1 would put b ahead of a while the frame is being walked, so the
    // request has no effect and b keeps its place behind a. The same request made between frames,
    // further down, does move it.
    a.onUpdate = [&] { scheduler.scheduleUpdate(&b, -1, false); };
    EXPECT_EQ(frame(), (Log{"a.update", "b.update"}));
    EXPECT_EQ(frame(), (Log{"a.update", "b.update"}));

    a.onUpdate = nullptr;
    scheduler.scheduleUpdate(&b, -1, false);
    EXPECT_EQ(frame(), (Log{"b.update", "a.update"}));
}

TEST_F(SchedulerTest, AnUpdateUnscheduledDuringTheFrameStopsAtOnce)
{
    ScheduledProbe a("a", &log);
    ScheduledProbe b("b", &log);
    ScheduledProbe c("c", &log);
    scheduler.scheduleUpdate(&a, 0, false);
    scheduler.scheduleUpdate(&b, 0, false);
    scheduler.scheduleUpdate(&c, 0, false);
    // Removes one update that is still to come and the one now running. The walk must get past
    // both and reach c in the same frame.
    a.onUpdate = [&]
    {
        scheduler.unscheduleUpdate(&b);
        scheduler.unscheduleUpdate(&a);
    };
    EXPECT_EQ(frame(), (Log{"a.update", "c.update"}));
    EXPECT_EQ(frame(), Log{"c.update"});
}

TEST_F(SchedulerTest, UnschedulingByMinimumPriorityKeepsTheLowerUpdates)
{
    struct Case
    {
        int minPriority;
        Log remaining;
    };
    // Updates at or above the given priority go and lower ones stay: -5 removes the two at -5 and
    // leaves only the system one, while -4 keeps them. With 6 every update stays, and just the
    // timer of t is removed.
    const std::vector<Case> cases = {
        {Scheduler::PRIORITY_SYSTEM, {}},
        {-5, {"sys.update"}},
        {-4, {"sys.update", "n5.update", "t.update"}},
        {0, {"sys.update", "n5.update", "t.update"}},
        {1, {"sys.update", "n5.update", "t.update", "z.update"}},
        {6, {"sys.update", "n5.update", "t.update", "z.update", "p5.update"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minPriority);
        ScheduledProbe sys("sys", &log);
        ScheduledProbe n5("n5", &log);
        ScheduledProbe t("t", &log);
        ScheduledProbe z("z", &log);
        ScheduledProbe p5("p5", &log);
        scheduler.scheduleUpdate(&sys, Scheduler::PRIORITY_SYSTEM, false);
        scheduler.scheduleUpdate(&n5, -5, false);
        scheduler.scheduleUpdate(&t, -5, false);
        scheduler.schedule(kTick, &t, 0.0f, false); // timers go whatever the priority
        scheduler.scheduleUpdate(&z, 0, false);
        scheduler.scheduleUpdate(&p5, 5, false);
        // Gives the timer of t its starting frame, so that if it outlived the call below it would
        // fire in the next frame and show up as t.tick.
        frame();

        scheduler.unscheduleAllWithMinPriority(c.minPriority);
        EXPECT_EQ(frame(), c.remaining);
        EXPECT_FALSE(scheduler.isScheduled(kTick, &t));
        // The probes end with this turn of the loop while the scheduler lives on, so whatever is
        // left must be unscheduled first.
        scheduler.unscheduleAll();
    }
}

// ---- pausing and time

TEST_F(SchedulerTest, PausingATargetStopsItsTimersAndUpdateAndKeepsTheirTime)
{
    gotyeapi::GotyeAPI* kit = gotyeapi::GotyeAPI::getInstance();
    ScheduledProbe probe("p", &log);
    scheduler.schedule(kTick, &probe, 1.0f, false);
    scheduler.scheduleUpdate(&probe, 0, false);
    // The first frame only starts the timer and the second brings it to 0.4 s. After the pause it
    // goes on from there: 0.8 s, then 1.2 s, which passes the interval of 1 s.
    frame(0.4f);
    frame(0.4f);

    scheduler.pauseTarget(&probe);
    EXPECT_TRUE(scheduler.isTargetPaused(&probe));
    const uint64_t pumps = kit->getMainLoopCount();
    // Five frames are 2 s, twice the interval, so a timer that kept counting while paused would
    // fire here or right after resuming.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(frame(0.4f).empty());
    EXPECT_EQ(kit->getMainLoopCount(), pumps); // no timer ran, so the kit was not pumped

    scheduler.resumeTarget(&probe);
    EXPECT_EQ(frame(0.4f), Log{"p.update"}); // 0.8 s of the interval
    EXPECT_EQ(frame(0.4f), (Log{"p.update", "p.tick"}));
}

TEST_F(SchedulerTest, ATargetsFirstTimerSetsItsPausedFlag)
{
    ScheduledProbe probe("p", &log);
    scheduler.schedule(kTick, &probe, 0.0f, true);
    // The paused flag belongs to the target and was set by the first timer, so the false given
    // here does not wake it.
    scheduler.schedule(kTock, &probe, 0.0f, false);
    frame();
    EXPECT_TRUE(frame().empty());
    scheduler.resumeTarget(&probe);
    // The frame spent paused did not start the timers, so they need this one for it and fire in
    // the next.
    frame();
    EXPECT_EQ(frame(), (Log{"p.tick", "p.tock"}));
}

TEST_F(SchedulerTest, TimeScaleScalesEveryDeltaTime)
{
    TimerEventEngine* engine = installEngine();
    ScheduledProbe probe("p", &log);
    scheduler.setTimeScale(0.5f);
    scheduler.scheduleUpdate(&probe, 0, false);
    scheduler.schedule(kTick, &probe, 0.0f, false);
    scheduler.scheduleScriptFunc(3, 0.0f, false);
    frame(0.2f);
    frame(0.2f);
    // Two calls of update and one of tick, each with 0.2 s times 0.5. Halving a float is exact, so
    // the values can be compared for equality.
    EXPECT_EQ(probe.times, (std::vector<float>{0.1f, 0.1f, 0.1f}));
    ASSERT_EQ(engine->firings.size(), 1u);
    EXPECT_FLOAT_EQ(engine->firings[0].elapsed, 0.1f);
}

TEST_F(SchedulerTest, ATimeScaleTimeCannotRecoverFromIsRefusedAndLeavesTimersTicking)
{
    ScheduledProbe probe("p", &log);
    scheduler.schedule(kTick, &probe, 0.1f, false);
    frame();
    // Time that isn't finite or is far too large would stay in a timer's elapsed sum: NaN plus
    // anything is NaN, and 0.2 added to 1.0e30 changes nothing, so the timer would never fire
    // correctly again.
    for (const float scale : {std::nanf(""), std::numeric_limits<float>::infinity(), -1.0e30f, 1.0e30f})
    {
        SCOPED_TRACE(scale);
        scheduler.setTimeScale(scale);
        EXPECT_EQ(1.0f, scheduler.getTimeScale());
        // Runs a frame right after the refused scale, so that if it had been applied the timer
        // would be spoilt before the check below.
        frame();
        scheduler.setTimeScale(1.0f);
        EXPECT_EQ(Log{"p.tick"}, frame(0.2f));
    }
    // Sound scales, slow, backwards or fast, are kept.
    for (const float scale : {0.0f, -2.0f, 100.0f})
    {
        scheduler.setTimeScale(scale);
        EXPECT_EQ(scale, scheduler.getTimeScale());
    }
}

// ---- script timers

TEST_F(SchedulerTest, ScriptTimersSendScheduleEventsAtTheirInterval)
{
    TimerEventEngine* engine = installEngine();
    gotyeapi::GotyeAPI* kit = gotyeapi::GotyeAPI::getInstance();
    const unsigned int id = scheduler.scheduleScriptFunc(7, 0.5f, false);
    EXPECT_GE(id, 1u);
    std::vector<int> firingFrames;
    for (int i = 1; i <= 7; ++i)
    {
        const size_t before = engine->firings.size();
        const uint64_t pumps = kit->getMainLoopCount();
        scheduler.update(0.25f);
        // The kit is pumped once per update while a script timer is active, also in the frames in
        // which it does not fire.
        EXPECT_EQ(kit->getMainLoopCount(), pumps + 1);
        if (engine->firings.size() > before)
            firingFrames.push_back(i);
    }
    // At 0.25 s a frame, frame 1 starts the entry and every second frame after it completes 0.5 s.
    EXPECT_EQ(firingFrames, (std::vector<int>{3, 5, 7}));
    for (const TimerEventEngine::Firing& firing : engine->firings)
    {
        EXPECT_EQ(firing.handler, 7);
        EXPECT_FLOAT_EQ(firing.elapsed, 0.5f);
        EXPECT_EQ(firing.node, nullptr);
    }
    EXPECT_EQ(engine->sentEvents.size(), 3u);
}

TEST_F(SchedulerTest, UnschedulingAScriptEntryStopsItAndFreesItsHandler)
{
    TimerEventEngine* engine = installEngine();
    const unsigned int first = scheduler.scheduleScriptFunc(11, 0.0f, false);
    const unsigned int second = scheduler.scheduleScriptFunc(12, 0.0f, false);
    EXPECT_EQ(second, first + 1);
    pool.clear(); // the scheduler is the entries' only owner now
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(engine->handlersFired(), (std::vector<int>{12, 11})); // last scheduled first

    scheduler.unscheduleScriptEntry(first);
    scheduler.unscheduleScriptEntry(second + 100); // unknown: ignored
    // Forgets the earlier firings, so the next check sees one frame: handler 12 alone.
    engine->firings.clear();
    scheduler.update(0.1f);
    EXPECT_EQ(engine->handlersFired(), std::vector<int>{12});
    // With the pool emptied above, the scheduler's reference was the last one, so dropping the
    // entry also frees its script handler, once, and leaves handler 12 alone.
    EXPECT_EQ(engine->removedHandlers, std::vector<int>{11});
}

TEST_F(SchedulerTest, APausedScriptEntryNeverFires)
{
    TimerEventEngine* engine = installEngine();
    scheduler.scheduleScriptFunc(5, 0.0f, true);
    // An entry that wasn't paused would start in the first of these frames and fire in the other
    // two.
    for (int i = 0; i < 3; ++i)
        scheduler.update(0.1f);
    EXPECT_TRUE(engine->firings.empty());
}

TEST_F(SchedulerTest, ScriptHandlersMayScheduleAndUnscheduleDuringTheWalk)
{
    TimerEventEngine* engine = installEngine();
    scheduler.scheduleScriptFunc(1, 0.0f, false);
    scheduler.scheduleScriptFunc(2, 0.0f, false);
    pool.clear();
    // Handler 2 was scheduled last and so fires first. It adds entries and then removes everything
    // while the walk is at its own entry, so handler 1, due in the same frame, must not fire any
    // more.
    engine->onSchedule = [&](int handler)
    {
        if (handler != 2)
            return;
        // Enough new entries to move the storage under the walk.
        for (int i = 0; i < 40; ++i)
            scheduler.scheduleScriptFunc(100 + i, 0.0f, false);
        scheduler.unscheduleAll();
    };
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(engine->handlersFired(), std::vector<int>{2});
    engine->firings.clear();
    engine->onSchedule = nullptr;
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_TRUE(engine->firings.empty());
    // The pool still holds the 40 entries made inside the handler. Only when it lets go are their
    // handlers freed, which makes 42 with the first two.
    pool.clear();
    EXPECT_EQ(engine->removedHandlers.size(), 42u);
}

TEST_F(SchedulerTest, UnscheduleAllDropsTheScriptTimers)
{
    TimerEventEngine* engine = installEngine();
    // Before any frame, and between frames: once a walk of the script timers is over, nothing
    // waits for the next walk.
    for (const int framesBefore : {0, 2})
    {
        SCOPED_TRACE(framesBefore);
        // The engine serves both turns of the loop, so the handler freed in the first must not
        // count in the second.
        engine->removedHandlers.clear();
        scheduler.scheduleScriptFunc(9, 0.0f, false);
        // Leaves the scheduler as the entry's only owner, so unscheduleAll itself frees the
        // handler; the check comes before any further update.
        pool.clear();
        for (int frame = 0; frame < framesBefore; ++frame)
            scheduler.update(0.1f);
        engine->firings.clear();
        scheduler.unscheduleAll();
        EXPECT_EQ(engine->removedHandlers, std::vector<int>{9});
        scheduler.update(0.1f);
        scheduler.update(0.1f);
        EXPECT_TRUE(engine->firings.empty());
    }
}

// ---- functions from other threads

TEST_F(SchedulerTest, AFunctionFromAnotherThreadRunsAfterTheTimersAndWhatItQueuesOneFrameLater)
{
    ScheduledProbe probe("p", &log);
    scheduler.scheduleUpdate(&probe, 0, false);
    scheduler.schedule(kTick, &probe, 0.0f, false);
    frame();

    std::thread worker(
        [this]
        {
            scheduler.performFunctionInMainThread(
                [this]
                {
                    log.push_back("queued");
                    // Queued while the scheduler is running the queue. It must neither block nor
                    // run in the same frame, or a function that queues itself again would keep the
                    // frame from ending.
                    scheduler.performFunctionInMainThread([this] { log.push_back("queued by queued"); });
                });
        });
    // Waits until the function is certainly in the queue, so the next frame has to run it.
    worker.join();

    EXPECT_EQ(frame(), (Log{"p.update", "p.tick", "queued"}));
    EXPECT_EQ(frame(), (Log{"p.update", "p.tick", "queued by queued"}));
    EXPECT_EQ(frame(), (Log{"p.update", "p.tick"}));
}

TEST_F(SchedulerTest, FunctionsQueuedByManyThreadsAllRunInTheirOrder)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::vector<int>> seen(kThreads); // touched on this thread only
    // Holds the workers back until all of them exist, so that their calls overlap as much as
    // possible.
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
    {
        workers.emplace_back(
            [&, t]
            {
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < kPerThread; ++i)
                    scheduler.performFunctionInMainThread([&seen, t, i] { seen[t].push_back(i); });
            });
    }
    go = true;

    auto total = [&]
    {
        size_t count = 0;
        for (const auto& s : seen)
            count += s.size();
        return count;
    };
    // If a function were lost the total would never reach 2000, so the loop gives up after 30
    // seconds and the comparison below fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (total() < kThreads * kPerThread && std::chrono::steady_clock::now() < deadline)
        scheduler.update(0.016f);
    // Joined before anything else can end the test, since destroying a std::thread that is still
    // joinable terminates the process.
    for (std::thread& worker : workers)
        worker.join();

    std::vector<int> expected(kPerThread);
    for (int i = 0; i < kPerThread; ++i)
        expected[i] = i;
    // Each thread's own functions must come in the order it queued them; how the threads mix with
    // one another is left open.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(seen[t], expected) << "thread " << t;
}

} // namespace
