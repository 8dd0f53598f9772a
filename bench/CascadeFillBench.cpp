// Filling a widget container, and a plain layer, whose colour and opacity cascade, at two sizes:
// the time of the larger over the smaller stays near the ratio of their sizes (4), where
// recolouring every earlier child on each insertion gives 16.

#include "BenchDirector.h"

#include "core/Layer.h"
#include "core/PoolManager.h"
#include "ui/Button.h"
#include "ui/Layout.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace tesmo;

constexpr int kSmall = 2000;
constexpr int kLarge = 8000;

void BM_CascadingPanelOfButtons(benchmark::State& state)
{
    if (!bench::directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        ui::Layout* panel = ui::Layout::create();
        panel->retain();
        panel->setColor(Color3B(200, 150, 100));
        panel->setOpacity(180);
        for (int i = 0; i < n; ++i)
            panel->addChild(ui::Button::create());
        state.PauseTiming();
        panel->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CascadingPanelOfButtons)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// A plain layer whose colour and opacity cascade, filled with plain nodes.
void BM_CascadingLayerOfNodes(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        Layer* layer = Layer::create();
        layer->retain();
        layer->setCascadeColorEnabled(true);
        layer->setCascadeOpacityEnabled(true);
        layer->setColor(Color3B(200, 150, 100));
        layer->setOpacity(180);
        for (int i = 0; i < n; ++i)
            layer->addChild(Node::create());
        state.PauseTiming();
        layer->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CascadingLayerOfNodes)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

} // namespace
