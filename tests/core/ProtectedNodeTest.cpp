/*
 * Checks a node that keeps a second, protected list of children beside the ordinary one. Both
 * lists share the parent link, drawing, stage events and the colour cascade, but lookup, counting
 * and removal work on one list at a time. Probe nodes append their calls to a shared log, and the
 * tests compare it as a whole, so the order of calls is part of what is checked. The log is
 * cleared between steps to leave just the calls of the step under test.
 */
#include "core/ProtectedNode.h"

#include "SceneGraphProbes.h"
#include "core/AutoreleasePool.h"
#include "core/Layer.h"
#include "core/LayerColor.h"
#include "core/PoolManager.h"
#include "support/CascadeFill.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{
namespace
{

// A protected node that logs its own draws.
class ProbeProtectedNode : public ProtectedNode
{
public:
    // The new node's first reference is handed to the autorelease pool, so callers must retain the
    // node if it has to survive the pool being cleared.
    static ProbeProtectedNode* create(std::string label, CallLog* log)
    {
        auto* node = new ProbeProtectedNode(std::move(label), log);
        node->init();
        node->autorelease();
        return node;
    }

    void draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) override
    {
        _log->push_back(_label + " draw");
    }

private:
    ProbeProtectedNode(std::string label, CallLog* log) : _label(std::move(label)), _log(log) {}

    std::string _label;
    // Not owned: the log has to outlive every draw of the node.
    CallLog* _log;
};

using ProtectedNodeTest = SceneGraphTest;

TEST_F(ProtectedNodeTest, ProtectedChildrenStayOutOfTheOrdinaryChildOperations)
{
    ProtectedNode* node = ProtectedNode::create();
    Node* ordinary = Node::create();
    Node* part = Node::create();
    node->addChild(ordinary, 0, 1);
    node->addProtectedChild(part, 0, 2);

    EXPECT_EQ(1, node->getChildrenCount());
    // The tags 1 and 2 differ so that a lookup reaching into the wrong list would return a node
    // instead of null.
    EXPECT_EQ(nullptr, node->getChildByTag(2));
    EXPECT_EQ(part, node->getProtectedChildByTag(2));
    EXPECT_EQ(nullptr, node->getProtectedChildByTag(1));
    EXPECT_EQ(node, part->getParent());

    // Clearing the ordinary list must leave the protected child in place and still linked to its
    // parent.
    node->removeAllChildren();
    EXPECT_EQ(0, node->getChildrenCount());
    EXPECT_EQ(1u, node->getProtectedChildren().size());

    // Already a protected child: it can be neither an ordinary nor a second protected one.
    node->addChild(part);
    // Each of these adds has to be turned down without effect: a child that already has a parent,
    // a null pointer, and the node as its own child.
    node->addProtectedChild(part);
    node->addProtectedChild(nullptr);
    node->addProtectedChild(node);
    EXPECT_EQ(0, node->getChildrenCount());
    EXPECT_EQ(1u, node->getProtectedChildren().size());

    // A stranger, and a tag nobody has, change nothing.
    node->removeProtectedChild(Node::create());
    node->removeProtectedChild(nullptr);
    node->removeProtectedChildByTag(99);
    EXPECT_EQ(1u, node->getProtectedChildren().size());

    node->removeProtectedChildByTag(2);
    EXPECT_TRUE(node->getProtectedChildren().empty());
    // The part can still be read after its removal because the autorelease pool holds the
    // reference it was created with.
    EXPECT_EQ(nullptr, part->getParent());
}

TEST_F(ProtectedNodeTest, AddingUsesTheChildsOwnZOrderAndTagUnlessGiven)
{
    // The two overloads differ in what they override: without arguments the child keeps z-order 3
    // and tag 5, while a given -2 replaces the z-order and leaves tag 6 alone.
    ProtectedNode* node = ProtectedNode::create();
    Node* plain = Node::create();
    plain->setLocalZOrder(3);
    plain->setTag(5);
    Node* withZ = Node::create();
    withZ->setTag(6);
    node->addProtectedChild(plain);
    node->addProtectedChild(withZ, -2);
    EXPECT_EQ(3, plain->getLocalZOrder());
    EXPECT_EQ(5, plain->getTag());
    EXPECT_EQ(-2, withZ->getLocalZOrder());
    EXPECT_EQ(6, withZ->getTag());
    // Arrival numbers grow with each add and decide the order among siblings of equal z-order.
    EXPECT_GT(withZ->getOrderOfArrival(), plain->getOrderOfArrival());
}

TEST_F(ProtectedNodeTest, DrawsOrdinaryThenProtectedBelowItselfAndProtectedThenOrdinaryAbove)
{
    ProbeProtectedNode* node = ProbeProtectedNode::create("self", &log);
    // Added out of order, so that both lists need sorting.
    Node* protectedZero = ProbeNode::create("protected 0", &log);
    node->addChild(ProbeNode::create("ordinary 0", &log), 0);
    node->addProtectedChild(protectedZero, 0);
    node->addChild(ProbeNode::create("ordinary -1", &log), -1);
    node->addProtectedChild(ProbeNode::create("protected -1", &log), -1);

    node->visit();
    // Negative z-orders draw before the node, zero and above after it. The lists swap places
    // around the node, so protected children stay nearest to it on both sides.
    EXPECT_EQ(log, (CallLog{"ordinary -1 draw", "protected -1 draw", "self draw", "protected 0 draw",
                            "ordinary 0 draw"}));

    // Re-ordering moves a protected child behind its siblings of the same z-order.
    node->addProtectedChild(ProbeNode::create("protected 0 first", &log), 0);
    // Passing the same z-order is not a no-op: the child gets a new arrival number, higher than
    // that of the sibling added just before, and so draws after it.
    node->reorderProtectedChild(protectedZero, 0);
    log.clear();
    node->visit();
    EXPECT_EQ(log, (CallLog{"ordinary -1 draw", "protected -1 draw", "self draw", "protected 0 first draw",
                            "protected 0 draw", "ordinary 0 draw"}));

    // Hiding the node suppresses its own draw and those of both lists.
    node->setVisible(false);
    log.clear();
    node->visit();
    EXPECT_TRUE(log.empty());
}

TEST_F(ProtectedNodeTest, VisitKeepsTheNodesOrderOfArrivalSoEqualSiblingsKeepTheirOrder)
{
    Node* parent = Node::create();
    ProbeProtectedNode* first = ProbeProtectedNode::create("first", &log);
    ProbeProtectedNode* second = ProbeProtectedNode::create("second", &log);
    parent->addChild(first);
    parent->addChild(second);
    // Both siblings have the same z-order, so these numbers alone fix their order. If visiting a
    // node rewrote its own number, the parent's next sort could swap them.
    const int firstArrival = first->getOrderOfArrival();
    const int secondArrival = second->getOrderOfArrival();
    ASSERT_LT(firstArrival, secondArrival);

    // One frame would not be enough: a number changed during one visit shows in the draw order
    // only when the parent sorts again, which the sibling added at the end of the frame brings
    // about in the next.
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        log.clear();
        parent->visit();
        EXPECT_EQ(firstArrival, first->getOrderOfArrival());
        EXPECT_EQ(secondArrival, second->getOrderOfArrival());
        EXPECT_EQ(log, (CallLog{"first draw", "second draw"}));
        // A new sibling makes the parent sort its children again.
        parent->addChild(Node::create());
    }
}

TEST_F(ProtectedNodeTest, ProtectedChildrenEnterLeaveAndAreCleanedUpWithTheNode)
{
    ProtectedNode* node = ProtectedNode::create();
    node->addChild(ProbeNode::create("ordinary", &log));
    node->addProtectedChild(ProbeNode::create("protected", &log));

    node->onEnter();
    node->onEnterTransitionDidFinish();
    // Each stage event goes through the ordinary children first and then the protected ones,
    // before the next event starts.
    EXPECT_EQ(log,
              (CallLog{"ordinary enter", "protected enter", "ordinary enterDone", "protected enterDone"}));

    log.clear();
    Node* late = ProbeNode::create("late", &log);
    node->addProtectedChild(late);
    // The node is already on stage, so a child added now has to catch up on both enter events at
    // once.
    EXPECT_EQ(log, (CallLog{"late enter", "late enterDone"}));
    EXPECT_TRUE(late->isRunning());

    log.clear();
    // Passing false takes the child off stage but leaves out the cleanup call.
    node->removeProtectedChild(late, false);
    EXPECT_EQ(log, (CallLog{"late exitStart", "late exit"}));

    log.clear();
    node->onExitTransitionDidStart();
    node->onExit();
    node->cleanup();
    EXPECT_EQ(log, (CallLog{"ordinary exitStart", "protected exitStart", "ordinary exit", "protected exit",
                            "ordinary cleanup", "protected cleanup"}));

    log.clear();
    node->onEnter();
    node->addProtectedChild(ProbeNode::create("second", &log));
    // Drops the enter calls of the lines above, so that the removal is logged alone.
    log.clear();
    node->removeAllProtectedChildrenWithCleanup(false);
    // Here each child finishes both exit events before the next one starts, unlike the node's own
    // exit, which runs one event over all children. The ordinary child is not touched and leaves
    // with the closing onExit.
    EXPECT_EQ(log, (CallLog{"protected exitStart", "protected exit", "second exitStart", "second exit"}));
    EXPECT_TRUE(node->getProtectedChildren().empty());
    node->onExit();
}

TEST_F(ProtectedNodeTest, RemovalByTagTakesTheChildOffStageAndCleansItUp)
{
    ProtectedNode* node = ProtectedNode::create();
    Node* part = ProbeNode::create("part", &log);
    node->addProtectedChild(part, 0, 4);
    node->onEnter();
    log.clear();
    // Keeps the part alive whatever the removal does, so its parent and count can be read
    // afterwards. The count is taken after this retain, and removal must give back exactly one
    // reference, the one the node held.
    part->retain();
    const unsigned int held = part->getReferenceCount();
    node->removeProtectedChildByTag(4);
    EXPECT_EQ(log, (CallLog{"part exitStart", "part exit", "part cleanup"}));
    EXPECT_EQ(nullptr, part->getParent());
    EXPECT_EQ(held - 1, part->getReferenceCount());
    part->release();
    node->onExit();
}

TEST_F(ProtectedNodeTest, ColourAndOpacityCascadeIntoProtectedChildren)
{
    ProtectedNode* node = ProtectedNode::create();
    Node* ordinary = Node::create();
    Node* part = Node::create();
    node->addChild(ordinary);
    node->addProtectedChild(part);
    // Both switches must be on before the colour and opacity are set for the children to show
    // them.
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);

    node->setColor(Color3B(255, 128, 0));
    node->setOpacity(128);
    for (Node* child : {ordinary, part})
    {
        EXPECT_EQ(Color3B(255, 128, 0), child->getDisplayedColor());
        EXPECT_EQ(128, child->getDisplayedOpacity());
    }

    // A protected child added later takes the cascaded values at once.
    Node* late = Node::create();
    node->addProtectedChild(late);
    EXPECT_EQ(Color3B(255, 128, 0), late->getDisplayedColor());
    EXPECT_EQ(128, late->getDisplayedOpacity());

    // Only the displayed colour was cascaded; the children's own colour stayed white and reappears
    // once the parent no longer takes part.
    node->setCascadeColorEnabled(false);
    for (Node* child : {ordinary, part, late})
        EXPECT_EQ(Color3B::WHITE, child->getDisplayedColor());

    // Switching opacity cascading off restores the ordinary children only.
    node->setCascadeOpacityEnabled(false);
    EXPECT_EQ(255, ordinary->getDisplayedOpacity());
    EXPECT_EQ(128, part->getDisplayedOpacity());
    EXPECT_EQ(128, late->getDisplayedOpacity());
}

TEST_F(ProtectedNodeTest, AddingAChildCascadesIntoItsSubtreeAloneAndShowsTheSame)
{
    struct Case
    {
        const char* kind;
        std::function<Node*()> make;
        // Adding is a separate step from making, because the last two cases build the same kind of
        // node and differ only in the list that receives the child.
        std::function<void(Node*, Node*)> add;
    };
    const auto addChild = [](Node* parent, Node* child) { parent->addChild(child); };
    const std::vector<Case> cases = {
        {"node", [] { return Node::create(); }, addChild},
        {"layer", [] { return Layer::create(); }, addChild},
        {"layer colour", [] { return LayerColor::create(Color4B(10, 20, 30, 40)); }, addChild},
        {"protected node", [] { return ProtectedNode::create(); }, addChild},
        {"protected node's parts", [] { return ProtectedNode::create(); },
         [](Node* parent, Node* child) { static_cast<ProtectedNode*>(parent)->addProtectedChild(child); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        Node* parent = c.make();
        expectFillCascadesIntoEachChildAlone(parent, [&](Node* child) { c.add(parent, child); });
    }
}

TEST_F(ProtectedNodeTest, ProtectedChildOutlivingTheNodeKeepsNoLinkToIt)
{
    auto* node = ProtectedNode::create();
    node->retain();
    Node* part = Node::create();
    part->retain();
    node->addProtectedChild(part);
    // The pool must be cleared first, or its reference would keep the node alive past the release
    // below. The part's count goes from 3 (pool, test, node) to 2 here, and to 1 when the node is
    // destroyed.
    PoolManager::getInstance()->getCurrentPool()->clear();
    node->release();
    // Without this reset the surviving part would point at a destroyed parent.
    EXPECT_EQ(nullptr, part->getParent());
    EXPECT_EQ(1u, part->getReferenceCount());
    part->release();
}

} // namespace
} // namespace tesmo::test
