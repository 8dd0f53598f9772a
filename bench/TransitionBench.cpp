/*
 * Measures what scene transitions cost the processor: a frame while one runs, and the frame in
 * which one enters. Both benchmarks drive the shared Director one main loop pass at a time, start
 * from a plain grey scene and return to it at the end, so that no run inherits a transition from
 * the one before. The benchmark argument picks the transition through transitionOfKind. Waiting
 * for the GL driver happens while the timer is paused, so the times cover the engine's own work
 * and its GL calls.
 */
#include "BenchDirector.h"
#include "AllocationCounter.h"

#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "effects/TransitionCrossFade.h"
#include "effects/TransitionFade.h"
#include "effects/TransitionPageTurn.h"
#include "effects/TransitionProgressRadialCCW.h"
#include "effects/TransitionSlideInL.h"
#include "effects/TransitionSplitCols.h"
#include "effects/TransitionTurnOffTiles.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Sprite.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr float kTransitionWidth = 640.0f;
constexpr float kTransitionHeight = 960.0f;
// Long enough that no benchmark sees a transition end.
constexpr float kEndless = 1.0e6f;

// A scene covered by one sprite of a flat grey texture.
tesmo::Scene* pictureScene(unsigned char grey)
{
    // 4 x 4 pixels of 4 bytes are 64 bytes, all the same value, so alpha equals the grey too.
    const std::vector<unsigned char> pixels(4 * 4 * 4, grey);
    auto* texture = new tesmo::Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), tesmo::Texture2D::PixelFormat::RGBA8888,
                          4, 4, tesmo::Size(4, 4));
    tesmo::Sprite* sprite = tesmo::Sprite::createWithTexture(texture);
    // Gives up the reference that new returned; from here the sprite keeps the texture alive.
    texture->release();
    // 640 / 4 = 160 and 960 / 4 = 240, which stretches the 4 x 4 texture over the whole view.
    sprite->setScale(kTransitionWidth / 4.0f, kTransitionHeight / 4.0f);
    sprite->setPosition(kTransitionWidth / 2.0f, kTransitionHeight / 2.0f);
    tesmo::Scene* scene = tesmo::Scene::create();
    scene->addChild(sprite);
    return scene;
}

// Null for the plain scene's frame.
tesmo::TransitionScene* transitionOfKind(int kind, tesmo::Scene* in, const char** name)
{
    switch (kind)
    {
    case 1:
        *name = "slide in";
        return tesmo::TransitionSlideInL::create(kEndless, in);
    case 2:
        *name = "fade";
        return tesmo::TransitionFade::create(kEndless, in);
    case 3:
        *name = "cross-fade";
        return tesmo::TransitionCrossFade::create(kEndless, in);
    case 4:
        *name = "turn off tiles 8x12";
        return tesmo::TransitionTurnOffTiles::create(kEndless, in);
    case 5:
        *name = "split columns";
        return tesmo::TransitionSplitCols::create(kEndless, in);
    case 6:
        *name = "page turn 12x16";
        return tesmo::TransitionPageTurn::create(kEndless, in, false);
    case 7:
        *name = "radial wipe";
        return tesmo::TransitionProgressRadialCCW::create(kEndless, in);
    default:
        *name = "plain scene";
        return nullptr;
    }
}

void frame(tesmo::Director* director)
{
    director->mainLoop();
}

void showPlainScene(tesmo::Director* director)
{
    // The new scene is not shown at once: the first pass switches to it and the second draws it.
    director->replaceScene(pictureScene(0x40));
    frame(director);
    frame(director);
}

// One steady frame (update, visit, render) while a transition of each family runs on a
// 640 x 960 view, against the plain scene's frame (0). Reports the operator new calls per frame.
void BM_TransitionFrame(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    tesmo::Director* director = tesmo::Director::getInstance();
    if (director->getRunningScene() == nullptr)
        director->runWithScene(pictureScene(0x40));
    showPlainScene(director);
    const char* name = "";
    if (tesmo::TransitionScene* transition = transitionOfKind(static_cast<int>(state.range(0)), pictureScene(0xC0), &name))
        director->replaceScene(transition);
    // The entry frame, which takes the snapshots, and the first draws pass here, outside the timed
    // loop.
    for (int warmUp = 0; warmUp < 3; ++warmUp)
        frame(director);
    glFinish();

    size_t frames = 0;
    // The counter runs on while the timer is paused, so allocations made during glFinish below
    // would be counted too.
    const size_t allocationsBefore = tesmo::bench::allocationCount();
    for (auto _ : state)
    {
        frame(director);
        ++frames;
        // Draining the driver after each frame keeps queued GL work from slowing a later timed
        // one.
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    const size_t allocations = tesmo::bench::allocationCount() - allocationsBefore;
    state.counters["allocations_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.SetLabel(name);
    // The transition would practically never end by itself, so it is replaced here.
    showPlainScene(director);
}
// 0 falls to the default case of transitionOfKind; 1 to 7 each have their own.
BENCHMARK(BM_TransitionFrame)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The frame in which a cross-fade (3) or a wipe (7) enters: the snapshots are taken there.
void BM_TransitionEntryFrame(benchmark::State& state)
{
    if (!tesmo::bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    tesmo::Director* director = tesmo::Director::getInstance();
    if (director->getRunningScene() == nullptr)
        director->runWithScene(pictureScene(0x40));
    const char* name = "";
    for (auto _ : state)
    {
        state.PauseTiming();
        showPlainScene(director);
        glFinish();
        // Building and queuing the transition is not timed; the switch to it happens in the frame
        // below. The kind must be one that yields a transition, since the result is passed on
        // unchecked.
        director->replaceScene(transitionOfKind(static_cast<int>(state.range(0)), pictureScene(0xC0), &name));
        state.ResumeTiming();
        frame(director);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.SetLabel(name);
    showPlainScene(director);
}
BENCHMARK(BM_TransitionEntryFrame)->Arg(3)->Arg(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
