// A layout's UI actions shaped to cost more than their size: n widgets and an action list of n
// nodes, each naming an action tag no widget has, read at two sizes. The time of the larger over
// the smaller stays near the ratio of their sizes (4) when each node finds its widget without
// walking the whole tree again; a walk per node gives 16.

#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/StudioJson.h"
#include "ui/Widget.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

using namespace tesmo;

constexpr int kSmall = 2000;
constexpr int kLarge = 8000;

std::string actionListOfUnknownTags(int nodes)
{
    std::string text = R"({"actionlist": [{"name": "a", "unittime": 0.1, "actionnodelist": [)";
    for (int i = 0; i < nodes; ++i)
        text += std::string(i > 0 ? "," : "") + R"({"ActionTag": -1, "actionframelist": []})";
    text += "]}]}";
    return text;
}

void BM_UiActionNodesOverManyWidgets(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    AutoreleasePool pool("ui action bench");
    ui::Widget* root = ui::Widget::create();
    root->retain();
    for (int i = 0; i < n; ++i)
    {
        ui::Widget* child = ui::Widget::create();
        child->setActionTag(i + 1);
        root->addChild(child);
    }
    const std::string text = actionListOfUnknownTags(n);
    rapidjson::Document document;
    studio::parseStudioJson(document, text.data(), text.size());
    for (auto _ : state)
    {
        studio::ActionManagerEx::getInstance()->initWithDictionary("hostile.json", document, root);
        state.PauseTiming();
        studio::ActionManagerEx::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    root->release();
    state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_UiActionNodesOverManyWidgets)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

} // namespace
