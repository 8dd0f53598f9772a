#include "actions/ActionInterval.h"
#include "actions/ActionManager.h"
#include "core/AutoreleasePool.h"
#include "core/Scheduler.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr int kEntries = 10000;
constexpr float kFrame = 1.0f / 60.0f;

// A target that does the least a real one would: remember it was called.
class Target : public tesmo::Ref
{
public:
    void update(float dt) { _time += dt; }
    void tick(float elapsed) { _time += elapsed; }
    float time() const { return _time; }

private:
    float _time = 0.0f;
};

// An action that never ends within the benchmark.
class Endless : public tesmo::ActionInterval
{
public:
    static Endless* create()
    {
        auto* action = new Endless();
        action->initWithDuration(1.0e9f);
        action->autorelease();
        return action;
    }
    Endless* clone() const override { return create(); }
    Endless* reverse() const override { return create(); }
    void update(float time) override { _progress = time; }

private:
    float _progress = 0.0f;
};

// Runs frames and reports the time per entry per frame and the allocations per frame.
template<class Frame>
void runFrames(benchmark::State& state, Frame frame)
{
    frame(); // warm up: the first frame only starts the timers
    const size_t allocationsBefore = tesmo::bench::allocationCount();
    for (auto _ : state)
        frame();
    const size_t allocations = tesmo::bench::allocationCount() - allocationsBefore;
    state.counters["per_entry"] = benchmark::Counter(kEntries, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

// 10,000 per-frame updates at priority 0.
void BM_SchedulerPerFrameUpdates(benchmark::State& state)
{
    std::vector<Target> targets(kEntries);
    tesmo::Scheduler scheduler;
    for (Target& target : targets)
        scheduler.scheduleUpdate(&target, 0, false);
    runFrames(state, [&] { scheduler.update(kFrame); });
    benchmark::DoNotOptimize(targets.front().time());
}
BENCHMARK(BM_SchedulerPerFrameUpdates)->Unit(benchmark::kMicrosecond);

// 10,000 timers firing every frame, one per target; each also pumps the voice-chat kit.
void BM_SchedulerTimers(benchmark::State& state)
{
    std::vector<Target> targets(kEntries);
    tesmo::Scheduler scheduler;
    for (Target& target : targets)
        scheduler.schedule(tesmo::scheduleSelector(&Target::tick), &target, 0.0f, false);
    runFrames(state, [&] { scheduler.update(kFrame); });
    benchmark::DoNotOptimize(targets.front().time());
}
BENCHMARK(BM_SchedulerTimers)->Unit(benchmark::kMicrosecond);

// 10,000 running actions, one per target, driven through the scheduler as the director does.
void BM_ActionManagerRunningActions(benchmark::State& state)
{
    tesmo::AutoreleasePool pool("bench");
    std::vector<Target> targets(kEntries);
    auto manager = std::make_unique<tesmo::ActionManager>();
    tesmo::Scheduler scheduler;
    scheduler.scheduleUpdate(manager.get(), tesmo::Scheduler::PRIORITY_SYSTEM, false);
    for (Target& target : targets)
        manager->addAction(Endless::create(),
                           reinterpret_cast<tesmo::Node*>(static_cast<tesmo::Ref*>(&target)), false);
    pool.clear();
    runFrames(state, [&] { scheduler.update(kFrame); });
    scheduler.unscheduleAll();
    manager.reset(); // releases the targets before they go
}
BENCHMARK(BM_ActionManagerRunningActions)->Unit(benchmark::kMicrosecond);

} // namespace
