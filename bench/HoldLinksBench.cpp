// Links that a loop-of-holds check guards, n at a time: the time over n stays flat as n grows
// (Google Benchmark's complexity line reads O(N)), where a check that walks what the held object
// holds for every link grows with n squared. Sprites in a layer each keeping an n-node panel as
// their user object, once as fresh sprites and once as sprites that ran actions (marked as
// linked, so only a walk down the panel can prove them free); children asking to keep their
// parent (each refused); siblings each keeping the one before.

#include "actions/HoldSearch.h"
#include "core/Node.h"
#include "core/PoolManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace tesmo;

// n nodes under a parent, made and taken away outside the timing.
class Family
{
public:
    explicit Family(int count) : _parent(Node::create())
    {
        _parent->retain();
        for (int i = 0; i < count; ++i)
        {
            Node* child = Node::create();
            _parent->addChild(child);
            _children.push_back(child);
        }
    }
    ~Family()
    {
        for (Node* child : _children)
            child->setUserObject(nullptr);
        _parent->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    Family(const Family&) = delete;
    Family& operator=(const Family&) = delete;

    Node* parent() const { return _parent; }
    const std::vector<Node*>& children() const { return _children; }

private:
    Node* _parent;
    std::vector<Node*> _children;
};

void keepPanel(benchmark::State& state, bool spritesRanActions)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        HoldSearch::forgetProof();
        {
            Family panel(count);
            Family layer(count);
            if (spritesRanActions)
            {
                for (Node* sprite : layer.children())
                    sprite->markLinked();
            }
            state.ResumeTiming();
            for (Node* sprite : layer.children())
                sprite->setUserObject(panel.parent());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}

void BM_HoldLinksSpritesKeepPanel(benchmark::State& state)
{
    keepPanel(state, false);
}
BENCHMARK(BM_HoldLinksSpritesKeepPanel)->RangeMultiplier(2)->Range(1000, 8000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_HoldLinksAnimatedSpritesKeepPanel(benchmark::State& state)
{
    keepPanel(state, true);
}
BENCHMARK(BM_HoldLinksAnimatedSpritesKeepPanel)->RangeMultiplier(2)->Range(1000, 8000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_HoldLinksChildrenKeepParentRefused(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        HoldSearch::forgetProof();
        {
            Family family(count);
            state.ResumeTiming();
            for (Node* child : family.children())
                child->setUserObject(family.parent());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_HoldLinksChildrenKeepParentRefused)->RangeMultiplier(2)->Range(1000, 8000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_HoldLinksSiblingChain(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        HoldSearch::forgetProof();
        {
            Family family(count);
            state.ResumeTiming();
            const std::vector<Node*>& children = family.children();
            for (size_t i = 1; i < children.size(); ++i)
                children[i]->setUserObject(children[i - 1]);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_HoldLinksSiblingChain)->RangeMultiplier(2)->Range(1000, 8000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
