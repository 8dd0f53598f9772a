/*
 * Checks a node that shifts its children by a ratio of its own absolute position. Adding a child
 * with a ratio and an offset stores a record and places the child at once; a later visit
 * recomputes the places from the records if the absolute position has changed. The tests therefore
 * move a node, visit from the root and then read the child's position. Records must come and go
 * together with the children.
 */
#include "core/ParallaxNode.h"

#include "SceneGraphProbes.h"
#include "core/ccArray.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

using ParallaxNodeTest = SceneGraphTest;

void visit(Node* root)
{
    root->visit(nullptr, Mat4::IDENTITY, 0);
}

TEST_F(ParallaxNodeTest, ChildrenFollowTheAbsolutePositionAtTheirRatio)
{
    Node* root = Node::create();
    Node* holder = Node::create();
    ParallaxNode* parallax = ParallaxNode::create();
    root->addChild(holder);
    holder->addChild(parallax);
    parallax->setPosition(Vec2(100, 0));

    Node* child = Node::create();
    parallax->addChild(child, 1, Vec2(0.5f, 1.0f), Vec2(10, 0));
    // The position is -absolute + absolute * ratio + offset: in x, -100 + 100 * 0.5 + 10 = -40. At
    // 200 the same sum gives -90.
    EXPECT_EQ(Vec2(-40, 0), child->getPosition());
    EXPECT_EQ(1, child->getLocalZOrder());

    parallax->setPosition(Vec2(200, 0));
    visit(root);
    EXPECT_EQ(Vec2(-90, 0), child->getPosition());

    // Moving an ancestor moves the children too.
    holder->setPosition(Vec2(0, 40));
    visit(root);
    EXPECT_EQ(Vec2(-90, 0), child->getPosition()); // ratio 1 in y: no shift
    holder->setPosition(Vec2(100, 40));
    visit(root);
    // The absolute x is now 100 + 200 = 300, so -300 + 150 + 10 = -140.
    EXPECT_EQ(Vec2(-140, 0), child->getPosition());
}

TEST_F(ParallaxNodeTest, FirstVisitAtTheInitialLastPositionKeepsTheComputedPositions)
{
    ParallaxNode* parallax = ParallaxNode::create();
    parallax->setPosition(Vec2(-100, -100));
    Node* child = Node::create();
    parallax->addChild(child, 0, Vec2(2, 2), Vec2(0, 0));
    // Adding placed the child at 100 - 200 = -100 on both axes. The different value set here
    // survives only if the visit finds the position unchanged and skips the recomputation.
    child->setPosition(Vec2(5, 5));
    visit(parallax);
    EXPECT_EQ(Vec2(5, 5), child->getPosition());
}

TEST_F(ParallaxNodeTest, OrdinaryAddIsRefusedAndRemovalDropsTheRecord)
{
    ParallaxNode* parallax = ParallaxNode::create();
    parallax->addChild(Node::create());
    parallax->addChild(Node::create(), 0, 3);
    parallax->addChild(Node::create(), 0, "name");
    EXPECT_EQ(0, parallax->getChildrenCount());

    Node* a = Node::create();
    Node* b = Node::create();
    parallax->addChild(a, 0, Vec2(1, 1), Vec2(0, 0));
    parallax->addChild(b, 0, Vec2(1, 1), Vec2(0, 0));
    parallax->addChild(a, 0, Vec2(1, 1), Vec2(0, 0)); // already a child: no second record
    parallax->addChild(nullptr, 0, Vec2(1, 1), Vec2(0, 0));
    EXPECT_EQ(2, parallax->getParallaxArray()->count);

    a->removeFromParent();
    EXPECT_EQ(1, parallax->getParallaxArray()->count);
    EXPECT_EQ(1, parallax->getChildrenCount());
    parallax->removeAllChildren();
    EXPECT_EQ(0, parallax->getParallaxArray()->count);

    // No record points at a removed child any more.
    parallax->setPosition(Vec2(50, 50));
    visit(parallax);
}

} // namespace
} // namespace tesmo::test
