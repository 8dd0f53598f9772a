// The easing curves by number, per call and without allocation, and eased and spline actions
// under the action manager: per running action per frame, and how a steady frame allocates; and
// nests of eases built and copied, whose cost grows with their depth and no faster.

#include "actions/CatmullRomTo.h"
#include "actions/EaseElasticOut.h"
#include "actions/EaseIn.h"
#include "actions/EaseSineInOut.h"
#include "actions/MoveBy.h"
#include "actions/PointArray.h"
#include "actions/RepeatForever.h"
#include "actions/RotateBy.h"
#include "actions/Sequence.h"
#include "actions/TweenFunction.h"
#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"

#include "AllocationCounter.h"
#include "RunningNodes.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

// One curve through tweenTo over a sweep of times; the argument is the curve's number.
void BM_TweenTo(benchmark::State& state)
{
    const auto type = static_cast<tesmo::tweenfunc::TweenType>(state.range(0));
    const float params[8] = {0.3f, 0.0f, 0.0f, 0.1f, 0.0f, 0.9f, 0.0f, 1.0f};
    float time = 0.0f;
    const size_t allocationsBefore = tesmo::bench::allocationCount();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(tesmo::tweenfunc::tweenTo(time, type, params, 8));
        time += 1.0f / 1024.0f;
        if (time > 1.0f)
            time = 0.0f;
    }
    if (tesmo::bench::allocationCount() != allocationsBefore)
        state.SkipWithError("a curve allocated");
}
BENCHMARK(BM_TweenTo)->DenseRange(-1, 30);

// Eased moves and turns forever: a part switch every half second and a restart every second.
void BM_EasedRepeatForeverSequence(benchmark::State& state)
{
    tesmo::bench::RunningNodes nodes(
        [](int i)
        {
            const float duration = 0.5f + static_cast<float>(i % 7) * 0.01f;
            return tesmo::RepeatForever::create(tesmo::Sequence::create(
                tesmo::EaseSineInOut::create(tesmo::MoveBy::create(duration, tesmo::Vec2(10.0f, 0.0f))),
                tesmo::RotateBy::create(duration, 90.0f), nullptr));
        });
    tesmo::bench::measureFrames(state, nodes);
}
BENCHMARK(BM_EasedRepeatForeverSequence)->Unit(benchmark::kMicrosecond);

// A 20-point Catmull-Rom path over and over: a segment switch every few frames and a restart
// every second or so.
void BM_CatmullRomTo20Points(benchmark::State& state)
{
    tesmo::PointArray* points = tesmo::PointArray::create(20);
    for (int i = 0; i < 20; ++i)
        points->addControlPoint(tesmo::Vec2(static_cast<float>(i) * 10.0f, std::sin(static_cast<float>(i)) * 30.0f));
    points->retain();
    {
        tesmo::bench::RunningNodes nodes(
            [points](int i)
            {
                const float duration = 1.0f + static_cast<float>(i % 7) * 0.01f;
                return tesmo::RepeatForever::create(tesmo::CatmullRomTo::create(duration, points));
            });
        tesmo::bench::measureFrames(state, nodes);
    }
    points->release();
}
BENCHMARK(BM_CatmullRomTo20Points)->Unit(benchmark::kMicrosecond);

// Eases in eases, as deep as the argument, alternating power and elastic ones, then a copy of the
// nest (which stops at the nesting bound); the time per level should stay flat as the depth grows.
void BM_NestedEasesBuildAndCopy(benchmark::State& state)
{
    const auto levels = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        tesmo::ActionInterval* nest = tesmo::MoveBy::create(1.0f, tesmo::Vec2(10.0f, 0.0f));
        for (int level = 0; level < levels; ++level)
        {
            nest = level % 2 == 0 ? static_cast<tesmo::ActionInterval*>(tesmo::EaseIn::create(nest, 2.0f))
                                  : static_cast<tesmo::ActionInterval*>(tesmo::EaseElasticOut::create(nest, 0.3f));
        }
        benchmark::DoNotOptimize(nest->clone());
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.SetComplexityN(levels);
    state.counters["per_level"] = benchmark::Counter(static_cast<double>(levels),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_NestedEasesBuildAndCopy)->Arg(2000)->Arg(8000)->Arg(20000)->Complexity(benchmark::oN)->Unit(
    benchmark::kMillisecond);

} // namespace
