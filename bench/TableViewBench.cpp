// A 10,000-cell table flung for 300 frames: the visible-range update per frame (recycling, a
// binary search for each end), the cells made after the first screen and the allocations.

#include "AllocationCounter.h"

#include "core/PoolManager.h"
#include "extensions/TableView.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

using tesmo::extension::TableView;
using tesmo::extension::TableViewCell;

constexpr ssize_t kCells = 10000;
constexpr int kFlingFrames = 300;

class CountingSource : public tesmo::extension::TableViewDataSource
{
public:
    tesmo::Size cellSizeForTable(TableView*) override { return {320.0f, 40.0f}; }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t) override
    {
        if (TableViewCell* cell = table->dequeueCell())
            return cell;
        ++made;
        return TableViewCell::create();
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return kCells; }

    size_t made = 0;
};

// One fling: 300 frames of an offset moving by a speed that decays by 5 % a frame.
void BM_TableViewFling(benchmark::State& state)
{
    CountingSource source;
    TableView* table = TableView::create(&source, tesmo::Size(320.0f, 960.0f));
    table->retain();
    const size_t firstScreen = source.made;
    const float top = table->getContentOffset().y;
    float offset = top;
    float speed = 600.0f;
    int frame = 0;
    auto step = [&]
    {
        if (frame++ % kFlingFrames == 0)
        {
            offset = top;
            speed = 600.0f;
        }
        offset += speed;
        speed *= 0.95f;
        table->setContentOffset(tesmo::Vec2(0.0f, offset));
    };
    // Warm up: one whole fling fills the free list and the vectors' capacities.
    for (int i = 0; i < kFlingFrames; ++i)
        step();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    const size_t madeBefore = source.made;
    const size_t allocationsBefore = tesmo::bench::allocationCount();
    for (auto _ : state)
    {
        step();
        if (frame % 64 == 0)
        {
            state.PauseTiming();
            tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
            state.ResumeTiming();
        }
    }
    const size_t allocations = tesmo::bench::allocationCount() - allocationsBefore;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["cells_first_screen"] = static_cast<double>(firstScreen);
    state.counters["cells_made_after"] = static_cast<double>(source.made - madeBefore);
    state.counters["cells_in_use"] = static_cast<double>(table->getUsedCells().size());
    table->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_TableViewFling);

} // namespace
