#include "core/LayerMultiplex.h"
#include "core/Node.h"
#include "core/PoolManager.h"
#include "core/WeakRef.h"
#include "effects/NodeGrid.h"
#include "renderer/ClippingNode.h"
#include "ui/ListView.h"

#include "support/SmallStack.h"
#include "support/TrackedRef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// A way one node holds another outside or inside its child list: how to make a node that can
// hold, and how to make holder hold held.
struct HoldingKind
{
    const char* name;
    Node* (*make)();
    void (*link)(Node* holder, Node* held);
    int chainLength;
};

// Far past what a 1 MB stack frees one destructor inside another. A list view is slow to make:
// its chain is 20,000 long, which already overflowed it.
constexpr int kLongChain = 100000;

Node* makeNode()
{
    return Node::create();
}

// Holds through its child list: the child's user object is the next link.
Node* makeNodeWithChild()
{
    Node* node = Node::create();
    node->addChild(Node::create());
    return node;
}

const HoldingKind kHoldingKinds[] = {
    {"UserObject", makeNode, [](Node* holder, Node* held) { holder->setUserObject(held); }, kLongChain},
    {"MultiplexLayer", []() -> Node* { return LayerMultiplex::create(); },
     [](Node* holder, Node* held)
     { static_cast<LayerMultiplex*>(holder)->addLayer(static_cast<LayerMultiplex*>(held)); },
     kLongChain},
    {"ItemModel", []() -> Node* { return ui::ListView::create(); },
     [](Node* holder, Node* held)
     { static_cast<ui::ListView*>(holder)->setItemModel(static_cast<ui::ListView*>(held)); },
     20000},
    {"ChildList", makeNodeWithChild,
     [](Node* holder, Node* held) { holder->getChildren().front()->setUserObject(held); }, kLongChain},
    {"GridTarget", []() -> Node* { return NodeGrid::create(); },
     [](Node* holder, Node* held) { static_cast<NodeGrid*>(holder)->setTarget(held); }, kLongChain},
    {"Stencil", []() -> Node* { return ClippingNode::create(); },
     [](Node* holder, Node* held) { static_cast<ClippingNode*>(holder)->setStencil(held); }, kLongChain},
};

class ChainFreeing : public ::testing::TestWithParam<HoldingKind>
{
};

TEST_P(ChainFreeing, ALongChainFreesOnASmallStack)
{
    const HoldingKind& kind = GetParam();
    // Linked from the end, so each holder is new and its link cheap to check.
    std::vector<Node*> chain;
    chain.reserve(static_cast<size_t>(kind.chainLength));
    for (int i = 0; i < kind.chainLength; ++i)
        chain.push_back(kind.make());
    for (size_t i = chain.size() - 1; i > 0; --i)
        kind.link(chain[i - 1], chain[i]);
    Node* head = chain.front();
    WeakRef<Node> last(chain.back());
    chain.clear();
    head->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_FALSE(last.expired()) << "the chain holds its last link";

    runOnSmallStack(1 << 20, [head] { head->release(); });
    EXPECT_TRUE(last.expired());
}

INSTANTIATE_TEST_SUITE_P(EachHoldingKind, ChainFreeing, ::testing::ValuesIn(kHoldingKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// What one holder lets go of is freed in the order it was held, and each after the holder.
TEST(RefFreeing, HeldObjectsGoInOrderAfterTheirHolder)
{
    std::vector<std::string> log;
    auto* holder = new TrackedRef("holder", &log);
    std::vector<TrackedRef*> held;
    for (const char* label : {"first", "second", "third"})
        held.push_back(new TrackedRef(label, &log));
    holder->onDestroy = [&held]
    {
        for (TrackedRef* object : held)
            object->release();
    };
    holder->release();
    EXPECT_EQ((std::vector<std::string>{"holder", "first", "second", "third"}), log);
}

// The thread's queue starts with 32 slots. The holder's 40 grow it to 64 from a head of 0; the
// first of them, freed from the queue's head, lets go of 40 more, which wrap past its end while the
// head is at 1 and grow it again: the order survives both.
TEST(RefFreeing, TheOrderHoldsWhenTheQueueWrapsAndGrowsAgain)
{
    constexpr int kEach = 40;
    std::vector<std::string> log;
    std::vector<std::string> expected{"holder"};
    auto* holder = new TrackedRef("holder", &log);
    std::vector<TrackedRef*> first;
    std::vector<TrackedRef*> second;
    for (int i = 0; i < kEach; ++i)
    {
        first.push_back(new TrackedRef("first " + std::to_string(i), &log));
        expected.push_back("first " + std::to_string(i));
    }
    for (int i = 0; i < kEach; ++i)
    {
        second.push_back(new TrackedRef("second " + std::to_string(i), &log));
        expected.push_back("second " + std::to_string(i));
    }
    holder->onDestroy = [&first]
    {
        for (TrackedRef* object : first)
            object->release();
    };
    first.front()->onDestroy = [&second]
    {
        for (TrackedRef* object : second)
            object->release();
    };
    holder->release();
    EXPECT_EQ(expected, log);
}

// An object freed while others wait frees what it held in turn, and a watcher sees every
// object gone from the moment its last reference went, though it still waits to be freed.
TEST(RefFreeing, ObjectsFreedWhileWaitingFreeWhatTheyHold)
{
    std::vector<std::string> log;
    auto* top = new TrackedRef("top", &log);
    auto* middle = new TrackedRef("middle", &log);
    auto* bottom = new TrackedRef("bottom", &log);
    WeakRef<TrackedRef> middleWatch(middle);
    WeakRef<TrackedRef> bottomWatch(bottom);
    bool middleGoneForWatchers = false;
    top->onDestroy = [&]
    {
        middle->release();
        middleGoneForWatchers = middleWatch.expired();
    };
    middle->onDestroy = [&] { bottom->release(); };
    top->release();
    EXPECT_TRUE(middleGoneForWatchers);
    EXPECT_TRUE(bottomWatch.expired());
    EXPECT_EQ((std::vector<std::string>{"top", "middle", "bottom"}), log);
}

} // namespace
} // namespace tesmo::test
