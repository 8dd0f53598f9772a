#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/EventCustom.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "core/EventListenerTouchOneByOne.h"
#include "core/EventTouch.h"
#include "core/Node.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "core/Touch.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sys/time.h>
#include <vector>

namespace
{

using namespace tesmo;

constexpr int kTouchListeners = 1000;

// A running scene of kTouchListeners nodes, 10 groups of 100, each node with one
// one-by-one listener that looks at every touch and claims none.
class TouchScene
{
public:
    TouchScene()
    {
        _director = Director::getInstance();
        _director->setClock(
            [this](timeval* now)
            {
                _microseconds += 16667;
                now->tv_sec = static_cast<time_t>(_microseconds / 1000000);
                now->tv_usec = static_cast<suseconds_t>(_microseconds % 1000000);
                return true;
            });
        _dispatcher = _director->getEventDispatcher();
        _dispatcher->setEnabled(true);

        Scene* scene = Scene::create();
        for (int group = 0; group < 10; ++group)
        {
            Node* parent = Node::create();
            scene->addChild(parent, group % 3 - 1);
            for (int i = 0; i < kTouchListeners / 10; ++i)
            {
                Node* node = Node::create();
                parent->addChild(node, i % 5 - 2);
                _nodes.push_back(node);
                auto* listener = EventListenerTouchOneByOne::create();
                listener->onTouchBegan = [this](Touch*, Event*)
                {
                    ++_asked;
                    return false;
                };
                _dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
            }
        }
        _director->runWithScene(scene);
        // The first frame after starting the animation has no time step and switches nothing.
        _director->mainLoop();
        _director->mainLoop();
        if (_director->getRunningScene() != scene)
            std::abort();

        _touch.setTouchInfo(0, 100.0f, 100.0f);
        _touches.push_back(&_touch);
        _event.setEventCode(EventTouch::EventCode::BEGAN);
        _event.setTouches(_touches);
        touch(); // the first sort
    }

    ~TouchScene()
    {
        _director->end();
        _director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    void touch() { _dispatcher->dispatchEvent(&_event); }

    // Moves one node to another local z-order and lets a frame re-sort the children.
    void changeZOrder(int step)
    {
        Node* node = _nodes[static_cast<size_t>(step) % _nodes.size()];
        node->setLocalZOrder(node->getLocalZOrder() == 3 ? -3 : 3);
        node->getParent()->sortAllChildren();
    }

    long long asked() const { return _asked; }

private:
    Director* _director = nullptr;
    EventDispatcher* _dispatcher = nullptr;
    std::vector<Node*> _nodes;
    Touch _touch;
    std::vector<Touch*> _touches;
    EventTouch _event;
    long long _asked = 0;
    long long _microseconds = 0;
};

void reportAllocations(benchmark::State& state, size_t before)
{
    const size_t allocations = tesmo::bench::allocationCount() - before;
    state.counters["allocs_per_touch"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

// A touch that finds the order unchanged: no sort, 1,000 listeners asked.
void BM_TouchSteadyState(benchmark::State& state)
{
    TouchScene scene;
    const size_t before = tesmo::bench::allocationCount();
    for (auto _ : state)
        scene.touch();
    reportAllocations(state, before);
    benchmark::DoNotOptimize(scene.asked());
}
BENCHMARK(BM_TouchSteadyState)->Unit(benchmark::kMicrosecond);

// The first touch after a z-order change: the scene-graph order is rebuilt first.
void BM_TouchAfterZOrderChange(benchmark::State& state)
{
    TouchScene scene;
    int step = 0;
    const size_t before = tesmo::bench::allocationCount();
    for (auto _ : state)
    {
        scene.changeZOrder(step++);
        scene.touch();
    }
    reportAllocations(state, before);
    benchmark::DoNotOptimize(scene.asked());
}
BENCHMARK(BM_TouchAfterZOrderChange)->Unit(benchmark::kMicrosecond);

// n nodes in chains 400 deep join the running scene of TouchScene and leave it: each node entering
// marks the listening nodes below it, at a cost that stays linear in n.
void BM_DeepTreesJoinAListeningScene(benchmark::State& state)
{
    TouchScene scene;
    const int n = static_cast<int>(state.range(0));
    Node* trees = Node::create();
    trees->retain();
    for (int chain = 0; chain < n / 400; ++chain)
    {
        Node* below = trees;
        for (int i = 0; i < 400; ++i)
        {
            Node* node = Node::create();
            below->addChild(node);
            below = node;
        }
    }
    Scene* running = Director::getInstance()->getRunningScene();
    for (auto _ : state)
    {
        running->addChild(trees);
        trees->removeFromParent();
    }
    trees->release();
    benchmark::DoNotOptimize(scene.asked());
}
BENCHMARK(BM_DeepTreesJoinAListeningScene)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// One custom event to N fixed-priority listeners.
void BM_CustomEventDispatch(benchmark::State& state)
{
    auto* dispatcher = new EventDispatcher();
    dispatcher->setEnabled(true);
    long long calls = 0;
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        auto* listener = EventListenerCustom::create("bench", [&calls](EventCustom*) { ++calls; });
        // Priorities on both sides of the scene-graph slot: -3 … -1 and 1 … 3.
        const int offset = static_cast<int>(i % 6);
        dispatcher->addEventListenerWithFixedPriority(listener, offset < 3 ? offset - 3 : offset - 2);
    }
    EventCustom event("bench");
    dispatcher->dispatchEvent(&event);

    const size_t before = tesmo::bench::allocationCount();
    for (auto _ : state)
        dispatcher->dispatchEvent(&event);
    const size_t allocations = tesmo::bench::allocationCount() - before;
    state.counters["allocs_per_event"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["per_listener"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(calls);

    dispatcher->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_CustomEventDispatch)->RangeMultiplier(10)->Range(1, 1000)->Unit(benchmark::kMicrosecond);

} // namespace
