#include "BenchDirector.h"
#include "AllocationCounter.h"

#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "effects/NodeGrid.h"
#include "effects/PageTurn3D.h"
#include "effects/Shaky3D.h"
#include "effects/ShuffleTiles.h"
#include "effects/Twirl.h"
#include "effects/Waves3D.h"
#include "platform/ios/GLView.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Sprite.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

constexpr float kWidth = 640.0f;
constexpr float kHeight = 960.0f;

using tesmo::bench::directorWithView;

// The picture: a sprite covering the window (a LayerColor would allocate its draw callback
// every frame, which is not the grid's doing).
tesmo::Sprite* picture()
{
    const std::vector<unsigned char> pixels(4 * 4 * 4, 0xC0);
    auto* texture = new tesmo::Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                          tesmo::Texture2D::PixelFormat::RGBA8888, 4, 4, tesmo::Size(4, 4));
    tesmo::Sprite* sprite = tesmo::Sprite::createWithTexture(texture);
    texture->release();
    sprite->setScale(kWidth / 4.0f, kHeight / 4.0f);
    sprite->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    return sprite;
}

tesmo::GridAction* effect(int kind, const char** name)
{
    switch (kind)
    {
    case 0:
        *name = "Waves3D 15x10";
        return tesmo::Waves3D::create(1.0f, tesmo::Size(15, 10), 5, 40.0f);
    case 1:
        *name = "Twirl 12x8";
        return tesmo::Twirl::create(1.0f, tesmo::Size(12, 8), tesmo::Vec2(320, 480), 1, 2.5f);
    case 2:
        *name = "Shaky3D 15x10";
        return tesmo::Shaky3D::create(1.0f, tesmo::Size(15, 10), 5, true);
    case 3:
        *name = "ShuffleTiles 16x12";
        return tesmo::ShuffleTiles::create(1.0f, tesmo::Size(16, 12), 25);
    default:
        *name = "PageTurn3D 12x16";
        return tesmo::PageTurn3D::create(1.0f, tesmo::Size(12, 16));
    }
}

// One frame of an effect on a 640 x 960 view: the mesh update, then the NodeGrid's pass (its
// picture drawn into the grid's frame buffer, then the blit). The driver's own work, finished
// outside the timing, is left out. Reports the operator new calls of a steady frame.
void BM_GridEffectFrame(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    tesmo::Director* director = tesmo::Director::getInstance();
    tesmo::Renderer* renderer = director->getRenderer();
    tesmo::NodeGrid* node = tesmo::NodeGrid::create();
    node->retain();
    node->addChild(picture());
    const char* name = "";
    tesmo::GridAction* action = effect(static_cast<int>(state.range(0)), &name);
    action->retain();
    action->startWithTarget(node);
    action->update(0.5f);
    node->visit(renderer, tesmo::Mat4::IDENTITY, 0);
    renderer->render();
    glFinish();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();

    size_t frames = 0;
    float time = 0.0f;
    const size_t allocationsBefore = tesmo::bench::allocationCount();
    for (auto _ : state)
    {
        time = time >= 0.95f ? 0.05f : time + 0.01f;
        action->update(time);
        node->visit(renderer, tesmo::Mat4::IDENTITY, 0);
        renderer->render();
        ++frames;
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    const size_t allocations = tesmo::bench::allocationCount() - allocationsBefore;
    state.counters["allocations_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.SetLabel(name);
    action->stop();
    action->release();
    node->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_GridEffectFrame)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One start of a grid action on a NodeGrid, as every round of a RepeatForever makes: a new grid
// over a new screen-sized texture, frame buffer and mesh.
void BM_GridActionStart(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    tesmo::NodeGrid* node = tesmo::NodeGrid::create();
    node->retain();
    tesmo::Waves3D* action = tesmo::Waves3D::create(1.0f, tesmo::Size(15, 10), 5, 40.0f);
    action->retain();
    for (auto _ : state)
    {
        action->startWithTarget(node);
        action->stop();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    action->release();
    node->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_GridActionStart)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
