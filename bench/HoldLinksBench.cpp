// Links that a loop-of-holds check guards, n at a time: the time over n stays flat as n grows
// (Google Benchmark's complexity line reads O(N)), where a check that walks what the held object
// holds for every link grows with n squared. Sprites in a layer each keeping an n-node panel as
// their user object, once as fresh sprites and once as sprites that ran actions (marked as
// linked, so only a walk down the panel can prove them free); children asking to keep their
// parent (each refused); siblings each keeping the one before, and each keeping the one after.

#include "actions/HoldSearch.h"
#include "core/Node.h"
#include "core/PoolManager.h"

#include <benchmark/benchmark.h>

#include <memory>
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

// A panel and a layer of sprites, both of n nodes.
struct PanelAndSprites
{
    explicit PanelAndSprites(int count) : panel(count), layer(count) {}
    Family panel;
    Family layer;
};

// Times links over what make builds untimed, each iteration afresh, for n = state.range(0).
template<class Make, class Links>
void timeLinks(benchmark::State& state, Make make, Links links)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        HoldSearch::forgetProof();
        {
            auto built = make(count);
            state.ResumeTiming();
            links(*built);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}

void keepPanel(benchmark::State& state, bool spritesRanActions)
{
    timeLinks(
        state,
        [spritesRanActions](int count)
        {
            auto built = std::make_unique<PanelAndSprites>(count);
            if (spritesRanActions)
            {
                for (Node* sprite : built->layer.children())
                    sprite->markLinked();
            }
            return built;
        },
        [](PanelAndSprites& built)
        {
            for (Node* sprite : built.layer.children())
                sprite->setUserObject(built.panel.parent());
        });
}

void BM_HoldLinksSpritesKeepPanel(benchmark::State& state)
{
    keepPanel(state, false);
}
BENCHMARK(BM_HoldLinksSpritesKeepPanel)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_HoldLinksAnimatedSpritesKeepPanel(benchmark::State& state)
{
    keepPanel(state, true);
}
BENCHMARK(BM_HoldLinksAnimatedSpritesKeepPanel)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

std::unique_ptr<Family> makeFamily(int count)
{
    return std::make_unique<Family>(count);
}

void BM_HoldLinksChildrenKeepParentRefused(benchmark::State& state)
{
    timeLinks(state, makeFamily,
              [](Family& family)
              {
                  for (Node* child : family.children())
                      child->setUserObject(family.parent());
              });
}
BENCHMARK(BM_HoldLinksChildrenKeepParentRefused)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

// Each sibling keeps the one before (the chain grows at its holding end), or the one after.
void BM_HoldLinksSiblingChain(benchmark::State& state)
{
    timeLinks(state, makeFamily,
              [](Family& family)
              {
                  const std::vector<Node*>& children = family.children();
                  for (size_t i = 1; i < children.size(); ++i)
                      children[i]->setUserObject(children[i - 1]);
              });
}
BENCHMARK(BM_HoldLinksSiblingChain)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_HoldLinksSiblingChainForward(benchmark::State& state)
{
    timeLinks(state, makeFamily,
              [](Family& family)
              {
                  const std::vector<Node*>& children = family.children();
                  for (size_t i = 0; i + 1 < children.size(); ++i)
                      children[i]->setUserObject(children[i + 1]);
              });
}
BENCHMARK(BM_HoldLinksSiblingChainForward)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
