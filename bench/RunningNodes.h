#pragma once

// Many nodes each running an action under a manager of their own, measured per running action
// per frame, with the allocations of a steady frame.

#include "actions/Action.h"
#include "actions/ActionManager.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Node.h"
#include "core/PoolManager.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace tesmo::bench
{

inline constexpr int kNodes = 10000;
inline constexpr float kFrame = 1.0f / 60.0f;

inline tesmo::Node* plainNode(int /*index*/)
{
    return tesmo::Node::create();
}

// kNodes nodes (plain ones unless makeNode says otherwise), each running what make builds,
// under a manager of their own.
class RunningNodes
{
public:
    explicit RunningNodes(const std::function<tesmo::Action*(int)>& make,
                          const std::function<tesmo::Node*(int)>& makeNode = plainNode)
    {
        tesmo::Director::getInstance();
        _nodes.reserve(kNodes);
        for (int i = 0; i < kNodes; ++i)
        {
            tesmo::Node* node = makeNode(i);
            node->retain();
            _nodes.push_back(node);
            _manager.addAction(make(i), node, false);
        }
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~RunningNodes()
    {
        _manager.removeAllActions();
        for (tesmo::Node* node : _nodes)
            node->release();
    }

    void frame() { _manager.update(kFrame); }

private:
    tesmo::ActionManager _manager;
    std::vector<tesmo::Node*> _nodes;
};

// Frames of running actions: time per running action per frame, and allocations per frame.
inline void measureFrames(benchmark::State& state, RunningNodes& nodes)
{
    // Warm up past the first restarts, so that every kind of frame has been seen.
    for (int i = 0; i < 120; ++i)
        nodes.frame();
    const size_t allocationsBefore = allocationCount();
    for (auto _ : state)
        nodes.frame();
    const size_t allocations = allocationCount() - allocationsBefore;
    state.counters["per_action"] =
        benchmark::Counter(kNodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

} // namespace tesmo::bench
