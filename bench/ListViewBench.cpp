// A list of 500 rows (image and text widgets) dragged 10 points a frame through the GL view, frames
// back to back through the Director's main loop, with stencil and with scissor clipping, each frame
// split into scheduler, visit and rendering; and the cost of building the 500 rows and of one refresh.

#include "AllocationCounter.h"
#include "BenchDirector.h"

#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "platform/ios/GLView.h"
#include "renderer/Renderer.h"
#include "ui/ImageView.h"
#include "ui/ListView.h"
#include "ui/Text.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace
{

using tesmo::bench::directorWithView;
using tesmo::ui::Layout;
using tesmo::ui::ListView;

// Simulates a finger dragging a long list and counts what the widgets do meanwhile. Small
// subclasses of the row widgets, the layout and the list raise the global counters below and leave
// the real work to their base classes. The drag benchmark shows the list in a scene between two
// probes that note the time of their visit, and sends a touch before each pass of the main loop.
// The other two benchmarks work on a list outside any scene.
constexpr int kRows = 500;
constexpr float kItemsMargin = 4.0f;
// 80 moves of 10 points take the finger from y = 900 to y = 100.
constexpr int kMovesPerPress = 80;

// Globals, because the overrides that raise them have no path to the benchmark's state. Rows and
// the inner container are both ListBenchLayouts, so the runs of either are added up in
// g_layoutManagerRuns.
size_t g_layoutManagerRuns = 0;
size_t g_refreshes = 0;
size_t g_rendererFits = 0;

using FrameClock = std::chrono::steady_clock;

// Row widgets that count the fits of their renderers (a fit runs only when one is due).
class ListBenchImage : public tesmo::ui::ImageView
{
public:
    static ListBenchImage* create(const std::string& file)
    {
        auto* image = new ListBenchImage();
        image->init(file, TextureResType::LOCAL);
        image->autorelease();
        return image;
    }
    void adaptRenderers() override
    {
        // Checked before the base method, which carries out the fit that the flag asks for.
        if (_imageRendererAdaptDirty)
            ++g_rendererFits;
        ImageView::adaptRenderers();
    }
};

class ListBenchText : public tesmo::ui::Text
{
public:
    static ListBenchText* create(const std::string& text)
    {
        auto* label = new ListBenchText();
        label->init(text, "sans", 24);
        label->autorelease();
        return label;
    }
    void adaptRenderers() override
    {
        if (_labelRendererAdaptDirty)
            ++g_rendererFits;
        Text::adaptRenderers();
    }
};

// Placed first and last among the scene's children: the time its visit starts, so a frame splits
// into the scheduler's part (before the first), the visit (between) and the rendering (after).
class VisitProbe : public tesmo::Node
{
public:
    static VisitProbe* create(FrameClock::time_point* mark)
    {
        auto* probe = new VisitProbe();
        probe->_mark = mark;
        probe->autorelease();
        return probe;
    }
    void visit(tesmo::Renderer* renderer, const tesmo::Mat4& parentTransform, uint32_t parentFlags) override
    {
        *_mark = FrameClock::now();
        Node::visit(renderer, parentTransform, parentFlags);
    }

private:
    // Borrowed: it points at a local of the benchmark, so the probe must leave the scene before
    // that function returns.
    FrameClock::time_point* _mark = nullptr;
};

// A layout that counts the runs of its layout manager.
class ListBenchLayout : public Layout
{
public:
    static ListBenchLayout* create()
    {
        auto* layout = new ListBenchLayout();
        layout->init();
        layout->autorelease();
        return layout;
    }
    tesmo::ui::LayoutManager* createLayoutManager() override
    {
        ++g_layoutManagerRuns;
        return Layout::createLayoutManager();
    }
};

// A list whose container counts its layout manager's runs and which counts its refreshes.
class ListBenchList : public ListView
{
public:
    static ListBenchList* create()
    {
        auto* list = new ListBenchList();
        list->init();
        list->autorelease();
        return list;
    }
    void doLayout() override
    {
        if (isRefreshViewDirty())
            ++g_refreshes;
        ListView::doLayout();
    }

protected:
    void initRenderer() override
    {
        // The base method goes first because it sets up the container that is replaced here. The
        // swap must come before any row is pushed, or the rows would sit in the container taken
        // out. Adding the new one as a protected child gives the list its hold on it, as create()
        // leaves it to the autorelease pool.
        ListView::initRenderer();
        removeProtectedChild(_innerContainer);
        _innerContainer = ListBenchLayout::create();
        addProtectedChild(_innerContainer, 1, 1);
    }
};

// A 64 x 64 PNG in the writable folder (paths elsewhere are refused), written once.
const std::string& rowImage()
{
    static const std::string file = []
    {
        const std::filesystem::path folder =
            std::filesystem::path(tesmo::FileUtils::getInstance()->getWritablePath()) / "tesmo-listview-bench";
        std::filesystem::create_directories(folder);
        std::vector<unsigned char> pixels(64 * 64 * 4);
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            pixels[i] = 40;
            pixels[i + 1] = 160;
            pixels[i + 2] = 220;
            pixels[i + 3] = 255;
        }
        auto* image = new tesmo::Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 64, 64, 8, false);
        image->saveToFile((folder / "row.png").string(), false);
        image->release();
        return (folder / "row.png").string();
    }();
    return file;
}

// The vector holds plain pointers and the rows belong to the autorelease pool alone, so the caller
// must add them to a list before the pool is cleared.
std::vector<Layout*> makeRows()
{
    std::vector<Layout*> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
    {
        Layout* row = ListBenchLayout::create();
        row->setContentSize(tesmo::Size(600, 80));
        tesmo::ui::ImageView* image = ListBenchImage::create(rowImage());
        image->setPosition(tesmo::Vec2(40, 40));
        row->addChild(image);
        tesmo::ui::Text* text = ListBenchText::create("Item " + std::to_string(i));
        // Anchored at its left edge and half height, the text starts at x = 90 whatever its length
        // and sits midway up the 80-point row.
        text->setAnchorPoint(tesmo::Vec2(0, 0.5f));
        text->setPosition(tesmo::Vec2(90, 40));
        row->addChild(text);
        rows.push_back(row);
    }
    return rows;
}

ListBenchList* makeList(Layout::ClippingType clipping)
{
    ListBenchList* list = ListBenchList::create();
    list->setContentSize(tesmo::Size(600, 900));
    list->setPosition(tesmo::Vec2(20, 30));
    list->setClippingType(clipping);
    // With margins between the rows, the content is 500 × 80 + 499 × 4 = 41,996 points high,
    // against 900 visible.
    list->setItemsMargin(kItemsMargin);
    for (Layout* row : makeRows())
        list->pushBackCustomItem(row);
    return list;
}

// Sends one touch to the GL view, its phase chosen by a pointer to the handler. The handlers take
// arrays, so the addresses of id, x and y stand for arrays of one element. The id is the same in
// each phase, which ties begin, move and end to one finger.
void touch(void (tesmo::GLViewProtocol::*phase)(int, const intptr_t[], const float[], const float[]), float x,
           float y)
{
    intptr_t id = 1;
    (tesmo::Director::getInstance()->getOpenGLView()->*phase)(1, &id, &x, &y);
}

// The list held by a touch moving 10 points up a frame (view y goes down), pressed again near the
// list's bottom every 80 moves and sent back to the top before it runs out.
void BM_ListViewDrag(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    tesmo::Director* director = tesmo::Director::getInstance();
    auto clipping = static_cast<Layout::ClippingType>(state.range(0));
    tesmo::Scene* scene = tesmo::Scene::create();
    ListBenchList* list = makeList(clipping);
    scene->addChild(list);
    FrameClock::time_point visitStart;
    FrameClock::time_point visitEnd;
    // Children are visited in z order, so the lowest and the highest int put the probes on either
    // side of the list.
    scene->addChild(VisitProbe::create(&visitStart), std::numeric_limits<int>::min());
    scene->addChild(VisitProbe::create(&visitEnd), std::numeric_limits<int>::max());
    tesmo::bench::showScene(scene);
    const float innerHeight = list->getInnerContainerSize().height;

    const float x = 320.0f;
    const float pressY = 900.0f;
    float y = pressY;
    int moves = 0;
    const auto press = [&]
    {
        touch(&tesmo::GLViewProtocol::handleTouchesBegin, x, pressY);
        y = pressY;
        moves = 0;
    };
    const auto restart = [&]
    {
        // The finger has to be lifted first: going from y = 100 back to 900 while still down would
        // drag the list back by 800 points.
        touch(&tesmo::GLViewProtocol::handleTouchesEnd, x, y);
        // At the top the container lies at about 900 - 41,996 = -41,096, and it rises towards 0 at
        // the end. A press drags 800 points, so jumping back once fewer than 1000 are left keeps
        // the next press from running out of rows.
        if (list->getInnerContainer()->getPosition().y > -1000.0f)
            list->jumpToTop();
        press();
    };
    press();
    // Cleared after the list is built, shown and pressed, so that work is not reported. Whatever a
    // later restart sets off does count.
    g_layoutManagerRuns = 0;
    g_refreshes = 0;
    g_rendererFits = 0;
    double schedulerMs = 0.0;
    double visitMs = 0.0;
    double renderMs = 0.0;
    size_t allocations = 0;
    int64_t drawCalls = 0;
    int64_t frames = 0;
    double milliseconds = 0.0;
    for (auto _ : state)
    {
        if (moves == kMovesPerPress)
        {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        const size_t allocationsBefore = tesmo::bench::allocationCount();
        // Taken before the touch, while frameStart follows it: ms_per_frame includes handling the
        // touch and exceeds the sum of the scheduler, visit and render parts by that much.
        const auto start = FrameClock::now();
        y -= 10.0f;
        ++moves;
        touch(&tesmo::GLViewProtocol::handleTouchesMove, x, y);
        const auto frameStart = FrameClock::now();
        director->mainLoop();
        const auto end = FrameClock::now();
        milliseconds += std::chrono::duration<double, std::milli>(end - start).count();
        // The probes wrote both marks during the mainLoop call above. This needs a visit in each
        // pass: a mark left from an earlier frame would make the scheduler's part negative.
        schedulerMs += std::chrono::duration<double, std::milli>(visitStart - frameStart).count();
        visitMs += std::chrono::duration<double, std::milli>(visitEnd - visitStart).count();
        renderMs += std::chrono::duration<double, std::milli>(end - visitEnd).count();
        allocations += tesmo::bench::allocationCount() - allocationsBefore;
        drawCalls += director->getRenderer()->getDrawnBatches();
        ++frames;
    }
    touch(&tesmo::GLViewProtocol::handleTouchesEnd, x, y);
    // One more visit, not drawn by the loop, to count the commands a frame queues.
    tesmo::Renderer* renderer = director->getRenderer();
    scene->visit(renderer, tesmo::Mat4::IDENTITY, 0);
    const double commands = static_cast<double>(renderer->getRenderQueueSize(0));
    // Renders what the extra visit queued, so that it is not left over for the next benchmark.
    renderer->render();

    // Zero for a run without frames, which avoids a division by zero. Fits, layout runs and
    // refreshes are reported undivided, as totals of the run, so they can grow with the number of
    // iterations.
    const double perFrame = frames > 0 ? 1.0 / static_cast<double>(frames) : 0.0;
    state.counters["ms_per_frame"] = milliseconds * perFrame;
    state.counters["scheduler_ms"] = schedulerMs * perFrame;
    state.counters["visit_ms"] = visitMs * perFrame;
    state.counters["render_ms"] = renderMs * perFrame;
    state.counters["renderer_fits"] = static_cast<double>(g_rendererFits);
    state.counters["render_commands"] = commands;
    state.counters["draw_calls_per_frame"] = static_cast<double>(drawCalls) * perFrame;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) * perFrame;
    state.counters["layout_manager_runs"] = static_cast<double>(g_layoutManagerRuns);
    state.counters["refreshes"] = static_cast<double>(g_refreshes);
    state.counters["inner_height"] = innerHeight;
    // Takes the probes out while visitStart and visitEnd still exist; a visit to the scene after
    // this function returns would otherwise write through dangling pointers.
    scene->removeAllChildren();
    director->mainLoop();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_ListViewDrag)
    ->Arg(static_cast<int>(Layout::ClippingType::STENCIL))
    ->Arg(static_cast<int>(Layout::ClippingType::SCISSOR))
    ->Unit(benchmark::kMillisecond);

void BM_ListViewPushBack500(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    for (auto _ : state)
    {
        // Only the 500 pushBackCustomItem calls are timed; making the rows and freeing the list
        // happen with the timer stopped. Each pass ends with the timer running, as the next
        // PauseTiming expects.
        state.PauseTiming();
        std::vector<Layout*> rows = makeRows();
        ListView* list = ListView::create();
        list->setContentSize(tesmo::Size(600, 900));
        list->setItemsMargin(kItemsMargin);
        state.ResumeTiming();
        for (Layout* row : rows)
            list->pushBackCustomItem(row);
        state.PauseTiming();
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListViewPushBack500)->Unit(benchmark::kMicrosecond);

void BM_ListViewRefresh500(benchmark::State& state)
{
    if (!directorWithView())
    {
        state.SkipWithError("no GL view");
        return;
    }
    ListView* list = makeList(Layout::ClippingType::STENCIL);
    list->retain();
    // Refreshes the same list again and again with nothing changed in between and nothing drawn.
    for (auto _ : state)
        list->refreshView();
    state.counters["inner_height"] = list->getInnerContainerSize().height;
    list->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_ListViewRefresh500)->Unit(benchmark::kMicrosecond);

} // namespace
