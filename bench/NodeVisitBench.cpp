#include "core/Director.h"
#include "core/Node.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr size_t kNodes = 10000;
constexpr size_t kBranching = 6; // 10,000 nodes in breadth-first order reach depth 6

size_t g_transformRequests = 0;

// A node that counts how often a visit asks for its node-to-parent matrix, which
// happens only when its own or an ancestor's transform changed.
class CountingNode : public tesmo::Node
{
public:
    static CountingNode* create()
    {
        auto* node = new CountingNode();
        node->autorelease();
        return node;
    }

    const tesmo::Mat4& getNodeToParentTransform() const override
    {
        ++g_transformRequests;
        return Node::getNodeToParentTransform();
    }
};

// A tree of kNodes nodes, filled breadth first with kBranching children per node.
struct Tree
{
    Tree()
    {
        nodes.reserve(kNodes);
        root = CountingNode::create();
        root->retain();
        nodes.push_back(root);
        for (size_t parent = 0; nodes.size() < kNodes; ++parent)
        {
            for (size_t i = 0; i < kBranching && nodes.size() < kNodes; ++i)
            {
                CountingNode* child = CountingNode::create();
                child->setContentSize(tesmo::Size(10, 10));
                child->setAnchorPoint(tesmo::Vec2(0.5f, 0.5f));
                child->setPosition(tesmo::Vec2(static_cast<float>(i), static_cast<float>(parent % 7)));
                child->setRotation(static_cast<float>(i * 15));
                nodes[parent]->addChild(child, static_cast<int>(i % 3) - 1);
                nodes.push_back(child);
            }
        }
    }
    ~Tree() { root->release(); }

    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    CountingNode* root;
    std::vector<CountingNode*> nodes;
};

void visit(tesmo::Node* root)
{
    root->visit(nullptr, tesmo::Mat4::IDENTITY, 0);
}

// Visits the tree with every movingEvery-th node moved before each frame (0: none).
void BM_NodeVisit(benchmark::State& state)
{
    tesmo::Director::getInstance();
    const auto movingEvery = static_cast<size_t>(state.range(0));
    Tree tree;
    std::vector<tesmo::Node*> moving;
    if (movingEvery != 0)
    {
        for (size_t i = 1; i < tree.nodes.size(); i += movingEvery)
            moving.push_back(tree.nodes[i]);
    }

    visit(tree.root); // the first visit sorts the children and builds every matrix
    visit(tree.root);

    float offset = 0.0f;
    g_transformRequests = 0;
    size_t allocations = 0; // counted around the frame only, not the benchmark's own work
    for (auto _ : state)
    {
        const size_t allocationsBefore = tesmo::bench::allocationCount();
        offset = offset == 0.0f ? 1.0f : 0.0f;
        for (tesmo::Node* node : moving)
            node->setPositionY(offset);
        visit(tree.root);
        allocations += tesmo::bench::allocationCount() - allocationsBefore;
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["moving"] = static_cast<double>(moving.size());
    state.counters["transforms_per_frame"] = static_cast<double>(g_transformRequests) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["per_node"] =
        benchmark::Counter(static_cast<double>(kNodes),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Every 100th node is 1 %, every 10th 10 %, every node 100 %.
BENCHMARK(BM_NodeVisit)
    ->ArgName("moving_every")
    ->Arg(0)
    ->Arg(100)
    ->Arg(10)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

} // namespace
