/*
 * Checks Node as a tree: how transforms are built and handed down a visit, in which order children
 * are drawn, and how life cycle, scripts, timers, actions, listeners, colour and opacity follow a
 * node's place in the tree. Small Node subclasses record what their draw or update was given, and
 * the tests compare that with matrices worked out separately or by hand. Several tests clear the
 * autorelease pool so that a parent is a node's last holder, then remove the node in the middle of
 * a call. Those depend on the order of retain, clear and release.
 */
#include "core/Node.h"

#include "SceneGraphProbes.h"
#include "actions/ActionProbes.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "core/Scheduler.h"
#include "core/math/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{
namespace
{

// Absolute, for one coordinate. Floats near 100 lie about 0.000008 apart, so the rounding of a few
// products stays well below it.
constexpr float kNodeTolerance = 1e-4f;

// A node with one child, held by the retained parent alone: a handler that takes it from the
// parent frees it while what called the handler still has the children to go through.
void addNodeHeldOnlyBy(Node* parent, Node*& node)
{
    node = Node::create();
    // Clearing the pool drops the reference that creation left there, so this one carries the node
    // through the clear. Once it is released too, the parent's is the last.
    node->retain();
    node->addChild(Node::create());
    parent->addChild(node);
    PoolManager::getInstance()->getCurrentPool()->clear();
    node->release();
    // A failed ASSERT leaves only this function, not the test that called it, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(1u, node->getReferenceCount()) << "the parent is the node's only holder";
}

// Takes the point as lying at z = 0, maps it with the translation included, and drops the z that
// comes out. A turn about the y axis therefore shows up here only as a change of x.
Vec2 apply(const Mat4& m, const Vec2& p)
{
    Vec3 v(p.x, p.y, 0.0f);
    m.transformPoint(&v);
    return {v.x, v.y};
}

// Stores both arguments first, so that a call passed as an argument runs once although two
// coordinates are compared. As a macro it reports a failure at the line of the test that uses it,
// and the do-while makes it a single statement after an if or a for without braces.
#define EXPECT_VEC2_NEAR(expected, actual)                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        const Vec2 e_ = (expected);                                                                          \
        const Vec2 a_ = (actual);                                                                            \
        EXPECT_NEAR(e_.x, a_.x, kNodeTolerance);                                                                 \
        EXPECT_NEAR(e_.y, a_.y, kNodeTolerance);                                                                 \
    } while (0)

using NodeTest = SceneGraphTest;

// ---- Transforms ----

struct PlacementCase
{
    const char* name;
    Vec2 anchor;
    bool ignoreAnchor;
    float rotation;
    // Measured from the content's origin, not from the anchor: (50, 25) is the centre of the 100 x
    // 50 content.
    Vec2 contentPoint;
    Vec2 expectedInParent;
};

// The anchor point is what lands on the position. Centred, it is (50, 25), so the origin lies at
// (10 - 50, 20 - 25) = (-40, -5); when it is ignored, the origin itself lies at (10, 20). Positive
// angles turn clockwise with y pointing up: 90 degrees take (1, 0) to (0, -1), which the position
// moves to (10, 19).
TEST_F(NodeTest, NodeToParentTransformPlacesTheContent)
{
    // Size 100 x 50 at position (10, 20) throughout.
    const PlacementCase cases[] = {
        {"centred anchor shifts the origin", {0.5f, 0.5f}, false, 0.0f, {0, 0}, {-40, -5}},
        {"centred anchor puts the anchor at the position", {0.5f, 0.5f}, false, 0.0f, {50, 25}, {10, 20}},
        {"ignored anchor keeps the origin at the position", {0.5f, 0.5f}, true, 0.0f, {0, 0}, {10, 20}},
        {"rotation 90 turns the x axis onto -y", {0, 0}, false, 90.0f, {1, 0}, {10, 19}},
        {"rotation 90 turns the y axis onto +x", {0, 0}, false, 90.0f, {0, 1}, {11, 20}},
        {"rotation keeps the centred anchor", {0.5f, 0.5f}, false, 90.0f, {50, 25}, {10, 20}},
    };
    for (const PlacementCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        node->setContentSize(Size(100, 50));
        node->setPosition(Vec2(10, 20));
        node->setAnchorPoint(c.anchor);
        node->ignoreAnchorPointForPosition(c.ignoreAnchor);
        node->setRotation(c.rotation);
        // The matrix is asked for only after all the setters have run, so the order in which they
        // are called must not matter to the result.
        EXPECT_VEC2_NEAR(c.expectedInParent, apply(node->getNodeToParentTransform(), c.contentPoint));
    }
}

TEST_F(NodeTest, RotationSkewAndSkewTurnOnlyTheirAxis)
{
    Node* rotationSkew = Node::create();
    // Only the y axis turns: (0, 1) goes to (sin 30°, cos 30°) = (0.5, 0.866), while (1, 0) stays.
    // Equal turns of both axes would make a plain rotation.
    rotationSkew->setRotationSkewX(30.0f);
    const Mat4& r = rotationSkew->getNodeToParentTransform();
    EXPECT_VEC2_NEAR(Vec2(1, 0), apply(r, Vec2(1, 0)));
    EXPECT_VEC2_NEAR(Vec2(std::sin(kPi / 6), std::cos(kPi / 6)), apply(r, Vec2(0, 1)));

    // x' = x + tan(skewY)·y and y' = tan(skewX)·x + y.
    Node* skewX = Node::create();
    skewX->setSkewX(45.0f);
    EXPECT_VEC2_NEAR(Vec2(1, 1), apply(skewX->getNodeToParentTransform(), Vec2(1, 0)));
    EXPECT_VEC2_NEAR(Vec2(0, 1), apply(skewX->getNodeToParentTransform(), Vec2(0, 1)));
    Node* skewY = Node::create();
    skewY->setSkewY(45.0f);
    EXPECT_VEC2_NEAR(Vec2(1, 1), apply(skewY->getNodeToParentTransform(), Vec2(0, 1)));

    // With a skew, the anchor still lands on the position.
    Node* anchored = Node::create();
    anchored->setContentSize(Size(100, 50));
    anchored->setAnchorPoint(Vec2(0.5f, 0.5f));
    anchored->setPosition(Vec2(7, 9));
    anchored->setSkewX(45.0f);
    EXPECT_VEC2_NEAR(Vec2(7, 9), apply(anchored->getNodeToParentTransform(), Vec2(50, 25)));
    // With skewX at 45 degrees y' = x + y, so the anchor (50, 25) goes to (50, 75). Bringing that
    // to (7, 9) takes a shift of (-43, -66), which is where the content's origin ends up.
    EXPECT_VEC2_NEAR(Vec2(-43, -66), apply(anchored->getNodeToParentTransform(), Vec2(0, 0)));
}

TEST_F(NodeTest, ThreeDimensionalRotationAndAdditionalTransformComposeAfterThePlacement)
{
    Node* node = Node::create();
    node->setPosition3D(Vec3(10, 20, 30));
    node->setRotation3D(Vec3(0, 90, 0));
    Mat4 placement;
    Mat4::createTranslation(10, 20, 30, &placement);
    Mat4 rotationY;
    Mat4::createRotationY(kPi / 2, &rotationY);
    // The right-hand matrix applies first to a point: the node turns about its own origin and is
    // then moved to (10, 20, 30). The other order would swing the position around the y axis.
    const Mat4 expected = placement * rotationY;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m[i], node->getNodeToParentTransform().m[i], kNodeTolerance) << i;
    EXPECT_FLOAT_EQ(90.0f, node->getRotation3D().y);

    // The additional transform applies first to content points: translate 5, then scale 2.
    Node* extra = Node::create();
    extra->setPosition(Vec2(10, 0));
    extra->setScale(2.0f);
    // The origin goes to 5, is scaled to 10 and is moved by the position to 20. Had the additional
    // transform been applied last, it would be 0 scaled, plus 10, plus 5 = 15.
    extra->setAdditionalTransform(AffineTransform(1, 0, 0, 1, 5, 0));
    EXPECT_VEC2_NEAR(Vec2(20, 0), apply(extra->getNodeToParentTransform(), Vec2(0, 0)));
    // A null pointer removes the additional transform. The cast picks the overload that takes a
    // pointer to a matrix.
    extra->setAdditionalTransform(static_cast<const Mat4*>(nullptr));
    EXPECT_VEC2_NEAR(Vec2(10, 0), apply(extra->getNodeToParentTransform(), Vec2(0, 0)));
}

// Under the sanitizers: replacing a user object the node alone holds frees it, and nothing reads it
// after that. Both kinds count (a node as user object, and any other object).
TEST_F(NodeTest, AUserObjectTheNodeAloneHoldsMayBeReplaced)
{
    struct PlainObject : Ref
    {
    };
    for (const bool isNode : {true, false})
    {
        Ref* object = isNode ? static_cast<Ref*>(Node::create()) : new PlainObject();
        // Node::create has already put its object in the pool, whereas the plain object comes from
        // new and still owns its first reference. After this both kinds are left with the node's
        // reference alone once the pool is cleared.
        if (!isNode)
            object->autorelease();
        Node* node = Node::create();
        // The node was created in the same pool, so without this the clear would destroy it along
        // with its hold on the user object.
        node->retain();
        node->setUserObject(object);
        PoolManager::getInstance()->getCurrentPool()->clear();
        ASSERT_EQ(1u, object->getReferenceCount());
        // This drops the last reference to the object. The getter must then return null and not
        // the address of what was freed.
        node->setUserObject(nullptr);
        EXPECT_EQ(nullptr, node->getUserObject());
        node->release();
    }
}

TEST_F(NodeTest, PositionZSetsTheGlobalZOrderButPosition3DDoesNot)
{
    Node* a = Node::create();
    a->setPositionZ(5.0f);
    EXPECT_FLOAT_EQ(5.0f, a->getGlobalZOrder());
    Node* b = Node::create();
    // Gives the same z of 5 as above, but the global z-order stays at 0, so code that moves a node
    // in depth by this setter does not change its global order.
    b->setPosition3D(Vec3(1, 2, 5));
    EXPECT_FLOAT_EQ(5.0f, b->getPositionZ());
    EXPECT_FLOAT_EQ(0.0f, b->getGlobalZOrder());
}

TEST_F(NodeTest, ConversionsRoundTripAndBoundingBoxGrowsWithRotation)
{
    Node* parent = Node::create();
    parent->setPosition(Vec2(100, 50));
    parent->setRotation(30.0f);
    // The uneven scale, the rotation and the child's skew together give a matrix that is no pure
    // rotation, so converting to node space needs a true inverse. A transposed matrix would fail
    // the round trip below.
    parent->setScale(1.5f, 0.5f);
    Node* child = Node::create();
    child->setContentSize(Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(Vec2(-12, 33));
    child->setSkewY(10.0f);
    parent->addChild(child);

    for (const Vec2& world : {Vec2(0, 0), Vec2(123.5f, -7.25f), Vec2(-300, 400)})
        EXPECT_VEC2_NEAR(world, child->convertToWorldSpace(child->convertToNodeSpace(world)));
    // The AR conversions measure from the anchor instead of the origin. The anchor of the 40 x 20
    // child is its centre (20, 10), so that content point and the AR point (0, 0) are the same
    // place.
    EXPECT_VEC2_NEAR(child->convertToWorldSpace(Vec2(20, 10)), child->convertToWorldSpaceAR(Vec2(0, 0)));
    EXPECT_VEC2_NEAR(Vec2(0, 0), child->convertToNodeSpaceAR(child->convertToWorldSpace(Vec2(20, 10))));
    EXPECT_VEC2_NEAR(apply(child->getNodeToWorldTransform(), Vec2(3, 4)),
                     PointApplyAffineTransform(Vec2(3, 4), child->getNodeToWorldAffineTransform()));

    Node* square = Node::create();
    square->setContentSize(Size(10, 10));
    square->setRotation(45.0f);
    // Turned by 45 degrees, the 10 x 10 square spans 10 × √2, about 14.1, along both axes of its
    // parent.
    const Rect box = square->getBoundingBox();
    EXPECT_GT(box.size.width, 10.0f);
    EXPECT_GT(box.size.height, 10.0f);
}

// One way to set up a node's transform, and the way back to a plain position.
struct TransformKind
{
    const char* name;
    void (*apply)(Node* node);
    // Takes the kind's effect away so that the next kind starts from a plain node. The position
    // may differ from the one before, since the expected matrix is computed from wherever the node
    // stands.
    void (*undo)(Node* node);
};

// A class of its own, which the visit does not know to compute its matrix as Node does.
class SubclassedNode : public Node
{
public:
    // The returned node belongs to the autorelease pool, so a caller that wants it beyond the next
    // clear must retain it or add it to a parent.
    static SubclassedNode* create()
    {
        auto* node = new SubclassedNode();
        node->init();
        node->autorelease();
        return node;
    }
};

// Every element differs from its neighbours, so that any term a product drops shows.
const Mat4 kSkewedParent(1.5f, 0.25f, -0.75f, 12.0f, -0.5f, 2.0f, 0.125f, -7.0f, 0.3f, -0.2f, 1.25f, 3.0f, 0.01f, 0.02f,
                         -0.03f, 1.0f);

// Two makers run through the same kinds twice: first on a fresh node per kind, then on one node
// that goes through them all. The first shows that a kind works alone, the second that nothing of
// an earlier kind stays behind in the node.
TEST_F(NodeTest, ModelViewIsTheParentTimesTheNodeToParentTransformForEveryKindOfNode)
{
    const TransformKind kinds[] = {
        {"translation", [](Node* n) { n->setPosition(Vec2(13.5f, -4.25f)); }, [](Node* n) { n->setPosition(Vec2(1, 2)); }},
        {"scale", [](Node* n) { n->setScale(2.5f, -0.75f); }, [](Node* n) { n->setScale(1.0f); }},
        {"scale z", [](Node* n) { n->setScaleZ(3.0f); }, [](Node* n) { n->setScaleZ(1.0f); }},
        {"zero scale", [](Node* n) { n->setScale(0.0f); }, [](Node* n) { n->setScale(1.0f); }},
        {"anchor", [](Node* n) { n->setAnchorPoint(Vec2(0.25f, 0.75f)); }, [](Node* n) { n->setAnchorPoint(Vec2(0, 0)); }},
        {"ignored anchor",
         [](Node* n)
         {
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->ignoreAnchorPointForPosition(true);
         },
         [](Node* n)
         {
             n->ignoreAnchorPointForPosition(false);
             n->setAnchorPoint(Vec2(0, 0));
         }},
        {"rotation", [](Node* n) { n->setRotation(33.0f); }, [](Node* n) { n->setRotation(0.0f); }},
        {"rotation skew", [](Node* n) { n->setRotationSkewY(-20.0f); }, [](Node* n) { n->setRotationSkewY(0.0f); }},
        {"skew", [](Node* n) { n->setSkewX(15.0f); }, [](Node* n) { n->setSkewX(0.0f); }},
        {"skew with anchor",
         [](Node* n)
         {
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setSkewY(-25.0f);
         },
         [](Node* n)
         {
             n->setSkewY(0.0f);
             n->setAnchorPoint(Vec2(0, 0));
         }},
        {"rotation x", [](Node* n) { n->setRotation3D(Vec3(40, 0, 0)); }, [](Node* n) { n->setRotation3D(Vec3()); }},
        {"rotation y", [](Node* n) { n->setRotation3D(Vec3(0, -65, 0)); }, [](Node* n) { n->setRotation3D(Vec3()); }},
        {"additional transform",
         [](Node* n) { n->setAdditionalTransform(AffineTransform(1, 0.5f, -0.25f, 1, 5, 6)); },
         [](Node* n) { n->setAdditionalTransform(static_cast<const Mat4*>(nullptr)); }},
        {"translating additional transform",
         [](Node* n) { n->setAdditionalTransform(AffineTransform(1, 0, 0, 1, 5, 6)); },
         [](Node* n) { n->setAdditionalTransform(static_cast<const Mat4*>(nullptr)); }},
        {"z position", [](Node* n) { n->setPositionZ(-9.5f); }, [](Node* n) { n->setPositionZ(0.0f); }},
        {"normalized position", [](Node* n) { n->setNormalizedPosition(Vec2(0.25f, 0.5f)); },
         [](Node* n) { n->setPosition(Vec2(1, 2)); }},
        {"matrix set directly",
         [](Node* n)
         {
             Mat4 turned;
             Mat4::createRotationY(0.5f, &turned);
             n->setNodeToParentTransform(turned);
         },
         [](Node* n) { n->setPosition(Vec2(3, 4)); }},
    };

    Node* parent = Node::create();
    parent->setContentSize(Size(200, 100));
    parent->setPosition(Vec2(7, 8));
    parent->setRotation(10.0f);
    const auto expectModelView = [&](Node* node)
    {
        // The visit comes before getNodeToParentTransform on purpose. It must produce the
        // model-view while the node's own matrix may still be out of date; asking for that matrix
        // first would bring it up to date and leave the shorter path untested.
        parent->visit(nullptr, kSkewedParent, 0);
        Mat4 expected;
        Mat4::multiply(parent->getModelViewTransform(), node->getNodeToParentTransform(), &expected);
        // Uses the matrix's own equality instead of kNodeTolerance, so the path that skips the
        // node's matrix has to agree with the full product and not merely come close.
        EXPECT_EQ(expected, node->getModelViewTransform());
    };

    // Plain nodes place their model-view from the inputs while their own matrix is out of date; a
    // subclass's is built first. Both must give the full product.
    const std::pair<const char*, Node* (*)()> makers[] = {
        {"plain node", [] { return Node::create(); }},
        {"subclassed node", [] { return static_cast<Node*>(SubclassedNode::create()); }},
    };
    for (const auto& [makerName, make] : makers)
    {
        SCOPED_TRACE(makerName);
        // Each kind on a fresh node, scaled and moved first as sprites usually are.
        for (const TransformKind& kind : kinds)
        {
            SCOPED_TRACE(kind.name);
            Node* node = make();
            node->setContentSize(Size(40, 30));
            node->setPosition(Vec2(-3, 5));
            node->setScale(1.5f);
            parent->addChild(node);
            kind.apply(node);
            expectModelView(node);
            // Leaves the parent empty, so the visits of the next kind deal with one node only.
            parent->removeChild(node);
        }

        // One node switching from kind to kind, and back to a plain move in between.
        Node* node = make();
        node->setContentSize(Size(40, 30));
        parent->addChild(node);
        expectModelView(node);
        for (const TransformKind& kind : kinds)
        {
            SCOPED_TRACE(kind.name);
            kind.apply(node);
            expectModelView(node);
            // After the kind is undone the node must be back on the path for plain nodes. The move
            // that follows catches a leftover, such as a directly set matrix or a normalized
            // position, that would still override the position.
            kind.undo(node);
            expectModelView(node);
            node->setPosition(node->getPosition() + Vec2(1, 1));
            expectModelView(node);
        }

        // Moved over frames with its matrix never asked for, under a parent that moves too: the
        // matrix built at last agrees with the model-view of the last frame.
        for (int frame = 0; frame < 3; ++frame)
        {
            node->setPosition(node->getPosition() + Vec2(2.5f, -1));
            parent->setPosition(parent->getPosition() + Vec2(0, 3));
            parent->visit(nullptr, kSkewedParent, 0);
        }
        // This is the first request for the node's matrix after three moves. It has to come from
        // the latest position, as the model-view of the last visit did; a matrix kept from an
        // earlier frame would differ by (2.5, -1) for each frame missed.
        Mat4 expected;
        Mat4::multiply(parent->getModelViewTransform(), node->getNodeToParentTransform(), &expected);
        EXPECT_EQ(expected, node->getModelViewTransform());
        parent->removeChild(node);
    }
}

// A node whose draw reads the Director's model-view matrix, as a subclass's or a script's draw may.
class ModelViewReader : public Node
{
public:
    static ModelViewReader* create()
    {
        auto* node = new ModelViewReader();
        node->autorelease();
        return node;
    }

    void draw(Renderer* /*renderer*/, const Mat4& transform, uint32_t /*flags*/) override
    {
        // Copied, as is the handed matrix, because the top of the Director's stack changes as the
        // visit goes on to other nodes, while the test compares only after the whole visit.
        read = Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        handed = transform;
        ++draws;
    }

    Mat4 read;
    Mat4 handed;
    int draws = 0;
};

TEST_F(NodeTest, ADrawReadsItsOwnModelViewFromTheDirectorAtEveryDepth)
{
    // A leaf, a node drawn between its children, and a leaf under it, each moved in turn.
    ModelViewReader* outer = ModelViewReader::create();
    ModelViewReader* before = ModelViewReader::create();
    ModelViewReader* middle = ModelViewReader::create();
    ModelViewReader* inner = ModelViewReader::create();
    // The negative z-order has this child visited before the outer node draws itself. The outer
    // draw therefore comes after another node's matrix was current, and must find its own on top
    // again.
    outer->addChild(before, -1);
    outer->addChild(middle);
    middle->addChild(inner);
    outer->setRotation(20.0f);
    before->setScale(2.0f);
    middle->setPosition(Vec2(5, 6));
    inner->setSkewX(10.0f);
    // Taken before the visits, to show that they leave the Director's stack balanced: the same
    // number of levels and the same matrix on top as before.
    const size_t depth = director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    const Mat4 top = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    ModelViewReader* const readers[] = {outer, before, middle, inner};
    for (ModelViewReader* moved : readers)
    {
        // Moving one node at a time leaves the nodes outside its subtree unchanged. Those keep the
        // model-view of an earlier visit, and their draws must still read that from the Director.
        moved->setPosition(moved->getPosition() + Vec2(3, -1));
        outer->visit(nullptr, kSkewedParent, 0);
        for (ModelViewReader* reader : readers)
        {
            EXPECT_EQ(reader->getModelViewTransform(), reader->read);
            EXPECT_EQ(reader->getModelViewTransform(), reader->handed);
        }
        EXPECT_EQ(depth, director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW));
        EXPECT_EQ(top, director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW));
    }
    // One draw for each of the four visits, though the innermost node itself moved in only one of
    // them.
    EXPECT_EQ(4, inner->draws);
}

// Leaves its parent, which holds it last, in its own draw, then reads the Director's model-view as
// the rest of that draw could.
class LeavingInItsDraw : public Node
{
public:
    static LeavingInItsDraw* create(Mat4* own, Mat4* readAfter)
    {
        auto* node = new LeavingInItsDraw();
        // Both pointers lead to matrices of the caller, which must outlive the draw: the node may
        // be gone by the time they are looked at, so it cannot keep the results itself.
        node->_own = own;
        node->_readAfter = readAfter;
        node->autorelease();
        return node;
    }

    void draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) override
    {
        // Copied to locals because removeFromParent gives up the last holder's reference. After
        // that call, this draw must not rely on the node's members.
        Mat4* const own = _own;
        Mat4* const readAfter = _readAfter;
        *own = getModelViewTransform();
        // What is read from the Director after this line must still be the node's matrix, so the
        // stack may not depend on storage that goes away with the node before its visit ends.
        removeFromParent();
        *readAfter = Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    }

private:
    Mat4* _own = nullptr;
    Mat4* _readAfter = nullptr;
};

TEST_F(NodeTest, ANodeReleasedInItsOwnDrawLeavesItsModelViewReadableUntilItsVisitEnds)
{
    Node* parent = Node::create();
    parent->retain();
    Mat4 own;
    Mat4 readAfter;
    LeavingInItsDraw* leaving = LeavingInItsDraw::create(&own, &readAfter);
    leaving->setPosition(Vec2(4, 5));
    leaving->setRotation(30.0f);
    parent->addChild(leaving);
    // Drops the pool's references: the leaving node is now held by its parent alone, and the
    // parent by the retain above.
    PoolManager::getInstance()->getCurrentPool()->clear();

    parent->visit(nullptr, kSkewedParent, 0);
    EXPECT_EQ(0, parent->getChildrenCount());
    EXPECT_EQ(own, readAfter);
    // The comparison above would also hold for two matrices left at the identity. A moved and
    // turned node under kSkewedParent must have a different one, which shows that the draw wrote a
    // real model-view.
    EXPECT_NE(Mat4::IDENTITY, own);
    parent->release();
}

// Keeps the flags and matrix its last draw was handed.
class FlagsProbe : public Node
{
public:
    static FlagsProbe* create()
    {
        auto* node = new FlagsProbe();
        node->autorelease();
        return node;
    }

    void draw(Renderer* /*renderer*/, const Mat4& transform, uint32_t flags) override
    {
        handedFlags = flags;
        handed = transform;
    }

    // Overwritten by each draw, so after a visit it holds that visit's flags.
    uint32_t handedFlags = 0;
    Mat4 handed;
};

TEST_F(NodeTest, AVisitLeavesAnUnchangedNodeAsItIsAndRecomputesOneAfterAnyChangeInOrAboveIt)
{
    constexpr uint32_t kMoved = Node::FLAGS_TRANSFORM_DIRTY;
    constexpr uint32_t kResized = Node::FLAGS_CONTENT_SIZE_DIRTY;
    struct Case
    {
        const char* name;
        // Runs after the node has been visited clean, so the flags of the next visit come from
        // this change alone.
        void (*change)(Node* parent, Node* node);
        // What the parent's visit is handed, as from a parent's parent that moved or not.
        uint32_t fromAbove;
        // The flags the node's draw is handed on the visit after the change.
        uint32_t flags;
        // Whether the node still stands at its normalized position in its parent.
        bool normalized;
    };
    // In the rows marked false the change replaces the placement by a position or a matrix, so the
    // position is not compared with the normalized one. A resize of the parent hands both dirty
    // flags down to the node, although the node's own content size stays the same.
    const Case cases[] = {
        {"nothing", [](Node*, Node*) {}, 0, 0, true},
        {"own position", [](Node*, Node* n) { n->setPosition(Vec2(6, -2)); }, 0, kMoved, false},
        {"own rotation", [](Node*, Node* n) { n->setRotation(12.0f); }, 0, kMoved, true},
        {"own content size", [](Node*, Node* n) { n->setContentSize(Size(30, 10)); }, 0, kMoved | kResized,
         true},
        {"own normalized position", [](Node*, Node* n) { n->setNormalizedPosition(Vec2(0.5f, 0.25f)); }, 0,
         kMoved, true},
        {"matrix set directly",
         [](Node*, Node* n)
         {
             Mat4 turned;
             Mat4::createRotationY(0.3f, &turned);
             n->setNodeToParentTransform(turned);
         },
         0, kMoved, false},
        {"parent position", [](Node* p, Node*) { p->setPosition(Vec2(-4, 9)); }, 0, kMoved, true},
        {"parent content size", [](Node* p, Node*) { p->setContentSize(Size(80, 60)); }, 0, kMoved | kResized,
         true},
        {"parent's parent", [](Node*, Node*) {}, kMoved, kMoved, true},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        parent->setContentSize(Size(200, 100));
        parent->setRotation(10.0f);
        FlagsProbe* node = FlagsProbe::create();
        node->setNormalizedPosition(Vec2(0.25f, 0.75f));
        node->setScale(1.5f);
        parent->addChild(node);
        parent->visit(nullptr, kSkewedParent, 0);
        // The first visit uses up the flags a new node starts with. The second finds nothing to
        // do, and the assertion below makes sure of it, since leftover flags would hide whether
        // the change set its own.
        parent->visit(nullptr, kSkewedParent, 0);
        ASSERT_EQ(0u, node->handedFlags);

        c.change(parent, node);
        // A parent's parent that moved also hands another matrix down.
        Mat4 above = kSkewedParent;
        if (c.fromAbove != 0)
            above.m[12] += 5.0f;
        parent->visit(nullptr, above, c.fromAbove);
        // The mask keeps only the dirty bits, so other bits in the flags do not matter here. The
        // last check of the loop is stricter and wants the whole value to be 0.
        EXPECT_EQ(c.flags, node->handedFlags & Node::FLAGS_DIRTY_MASK);
        Mat4 expected;
        Mat4::multiply(parent->getModelViewTransform(), node->getNodeToParentTransform(), &expected);
        EXPECT_EQ(expected, node->getModelViewTransform());
        // The matrix passed to the draw must be the recomputed one too, not just the one that the
        // getter returns afterwards.
        EXPECT_EQ(expected, node->handed);
        if (c.normalized)
        {
            const Vec2& normalized = node->getNormalizedPosition();
            const Size& size = parent->getContentSize();
            // The normalized (0.25, 0.75) gives (50, 75) in the parent of 200 x 100, and (20, 45)
            // once the parent is resized to 80 x 60. The visit has to write this into the node's
            // position.
            EXPECT_EQ(Vec2(normalized.x * size.width, normalized.y * size.height), node->getPosition());
        }

        // Nothing changes before the next visit: the same matrix, clear flags.
        parent->visit(nullptr, above, 0);
        EXPECT_EQ(0u, node->handedFlags);
        EXPECT_EQ(expected, node->getModelViewTransform());
    }
}

TEST_F(NodeTest, NodesThatOnlyMoveAndScaleGetTheGeneralPathsMatrices)
{
    // An identity additional transform sends a node down the general path without changing its
    // matrix: the twin with it shows what the shorter path must give.
    struct Case
    {
        const char* name;
        void (*apply)(Node* node);
    };
    const Case cases[] = {
        {"position", [](Node* n) { n->setPosition(Vec2(13.5f, -4.25f)); }},
        {"scale", [](Node* n) { n->setScale(2.5f, -0.75f); }},
        {"zero scale", [](Node* n) { n->setScale(0.0f); }},
        {"scale z and z position",
         [](Node* n)
         {
             n->setScaleZ(3.0f);
             n->setPositionZ(-9.5f);
         }},
        {"anchor", [](Node* n) { n->setAnchorPoint(Vec2(0.25f, 0.75f)); }},
        {"scaled anchor",
         [](Node* n)
         {
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setScale(-1.5f, 0.5f);
         }},
        {"ignored anchor",
         [](Node* n)
         {
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->ignoreAnchorPointForPosition(true);
             n->setScale(2.0f);
         }},
        {"normalized position", [](Node* n) { n->setNormalizedPosition(Vec2(0.25f, 0.5f)); }},
        {"turned back", [](Node* n)
         {
             n->setRotation(30.0f);
             n->setRotation(0.0f);
             n->setSkewX(10.0f);
             n->setSkewX(0.0f);
         }},
    };

    Node* parent = Node::create();
    parent->setContentSize(Size(200, 100));
    parent->setPosition(Vec2(7, 8));
    parent->setRotation(10.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Twins that get the same calls. They differ only in the additional transform given to the
        // second one, so a difference between their matrices comes from the path taken.
        Node* nodes[2] = {Node::create(), Node::create()};
        for (Node* node : nodes)
        {
            node->setContentSize(Size(40, 30));
            node->setPosition(Vec2(-3, 5));
            node->setScale(1.5f);
            parent->addChild(node);
        }
        Node* general = nodes[1];
        general->setAdditionalTransform(&Mat4::IDENTITY);
        // The second round applies the change again on nodes that were visited and then moved. It
        // shows that matrices left from the first round are not reused.
        for (int frame = 0; frame < 2; ++frame)
        {
            for (Node* node : nodes)
                c.apply(node);
            parent->visit(nullptr, kSkewedParent, 0);
            EXPECT_EQ(general->getNodeToParentTransform(), nodes[0]->getNodeToParentTransform());
            EXPECT_EQ(general->getModelViewTransform(), nodes[0]->getModelViewTransform());
            // Moved again: the next frame recomputes from the new place.
            for (Node* node : nodes)
                node->setPosition(node->getPosition() + Vec2(0.5f, -2.0f));
        }
        // The twins go with their case, so the next pair is visited under an empty parent.
        parent->removeAllChildren();
    }
}

// ---- Visiting ----

TEST_F(NodeTest, VisitDrawsNegativeChildrenThenItselfThenTheRest)
{
    CallLog log;
    ProbeNode* parent = ProbeNode::create("own", &log);
    // Added out of order, so the visit has to sort. The names are the z-orders, which lets the log
    // be read as the drawing order; 0 does not count as negative and comes after the parent's own
    // draw.
    for (int z : {3, -1, 0, -2})
        parent->addChild(ProbeNode::create(std::to_string(z), &log), z);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ((CallLog{"-2 draw", "-1 draw", "own draw", "0 draw", "3 draw"}), log);
}

TEST_F(NodeTest, VisitReachesExactlyTheChildrenLeftByEveryChangeOfTheList)
{
    CallLog log;
    ProbeNode* parent = ProbeNode::create("own", &log);
    std::map<std::string, ProbeNode*> made;
    auto child = [&](const std::string& name)
    {
        // A child is made the first time its name comes up and used again later, so a step that
        // removes "a" acts on the very node that an earlier step added.
        if (made.count(name) == 0)
            made[name] = ProbeNode::create(name, &log);
        return made[name];
    };
    struct Step
    {
        const char* change;
        const char* name;
        // The complete log of the visit after the change. A child that is missed, drawn twice or
        // drawn after its removal makes it differ.
        CallLog drawn;
    };
    const Step steps[] = {
        {"add", "a", {"own draw", "a draw"}},    {"add", "b", {"own draw", "a draw", "b draw"}},
        {"remove", "a", {"own draw", "b draw"}}, {"remove", "b", {"own draw"}},
        {"add", "c", {"own draw", "c draw"}},    {"remove all", "", {"own draw"}},
        {"add", "d", {"own draw", "d draw"}},    {"leave", "d", {"own draw"}},
    };
    for (const Step& step : steps)
    {
        const std::string change = step.change;
        if (change == "add")
            parent->addChild(child(step.name));
        else if (change == "remove")
            parent->removeChild(child(step.name), false);
        else if (change == "leave")
            child(step.name)->removeFromParentAndCleanup(false);
        else
            parent->removeAllChildrenWithCleanup(false);
        // Leaves only the calls of the coming visit in the log, without those of earlier steps or
        // of the change itself.
        log.clear();
        parent->visit(nullptr, Mat4::IDENTITY, 0);
        EXPECT_EQ(step.drawn, log) << step.change << " " << step.name;
    }
}

TEST_F(NodeTest, EqualZKeepsArrivalOrderAndReorderMovesBehindSiblings)
{
    CallLog log;
    Node* parent = Node::create();
    ProbeNode* first = ProbeNode::create("first", &log);
    ProbeNode* second = ProbeNode::create("second", &log);
    parent->addChild(first, 1);
    parent->addChild(second, 1);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ((CallLog{"first draw", "second draw"}), log);

    // An unchanged z-order changes nothing; reordering to the same z moves behind.
    log.clear();
    // The z-order is already 1, so this call must not count as a new arrival. Otherwise the child
    // would drop behind its sibling.
    first->setLocalZOrder(1);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ((CallLog{"first draw", "second draw"}), log);
    log.clear();
    parent->reorderChild(first, 1);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ((CallLog{"second draw", "first draw"}), log);

    // Visiting again keeps the order: visiting never resets the order of arrival.
    log.clear();
    // Kept to show that sorting during a visit does not renumber the children. If it did, the
    // order among equal z-orders would depend on when the last visit took place.
    const int arrival = first->getOrderOfArrival();
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ((CallLog{"second draw", "first draw"}), log);
    EXPECT_EQ(arrival, first->getOrderOfArrival());
}

TEST_F(NodeTest, VisitHandsEachNodeItsModelViewAndRecomputesOnlyWhatChanged)
{
    ProbeNode* parent = ProbeNode::create();
    ProbeNode* child = ProbeNode::create();
    parent->addChild(child);
    parent->setPosition(Vec2(10, 0));
    child->setPosition(Vec2(0, 5));
    const size_t depth = director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_VEC2_NEAR(Vec2(10, 5), apply(child->lastDrawTransform, Vec2(0, 0)));
    // A first visit reports both the transform and the content size as dirty, since nothing has
    // been computed for the node yet.
    EXPECT_EQ(Node::FLAGS_DIRTY_MASK, child->lastDrawFlags);
    EXPECT_EQ(depth, director->getMatrixStackDepth(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW));

    // Nothing changed: no transform is asked for, and no flag reaches the draws.
    parent->transformRequests = child->transformRequests = 0;
    // The same position as before. Setting it must not mark the node dirty, or code that sets
    // positions on each frame would force the whole subtree to be recomputed.
    parent->setPosition(Vec2(10, 0));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(0, parent->transformRequests);
    EXPECT_EQ(0, child->transformRequests);
    EXPECT_EQ(0u, child->lastDrawFlags);

    // A moving parent hands the dirty bit down.
    parent->setPosition(Vec2(20, 0));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // Only the transform bit arrives, because no size changed. The child did not move in its
    // parent, yet its matrix is new: (20 + 0, 0 + 5) = (20, 5).
    EXPECT_EQ(Node::FLAGS_TRANSFORM_DIRTY, child->lastDrawFlags);
    EXPECT_VEC2_NEAR(Vec2(20, 5), apply(child->lastDrawTransform, Vec2(0, 0)));
}

TEST_F(NodeTest, InvisibleNodeSkipsItsSubtreeAndKeepsTheDirtyFlagsForLater)
{
    ProbeNode* parent = ProbeNode::create();
    ProbeNode* child = ProbeNode::create();
    parent->addChild(child);
    parent->visit(nullptr, Mat4::IDENTITY, 0);

    parent->setVisible(false);
    // Moved while hidden. The visit below skips the subtree and must leave the child's dirty state
    // alone, or the child would reappear at its old place.
    child->setPosition(Vec2(3, 4));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // Still the one draw of the first visit.
    EXPECT_EQ(1, child->draws);

    parent->setVisible(true);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(2, child->draws);
    EXPECT_VEC2_NEAR(Vec2(3, 4), apply(child->lastDrawTransform, Vec2(0, 0)));
}

TEST_F(NodeTest, NormalizedPositionFollowsTheParentSize)
{
    Node* parent = Node::create();
    parent->setContentSize(Size(100, 50));
    Node* child = Node::create();
    parent->addChild(child);
    // Only stores the fraction as far as this test relies on it: the position is read after a
    // visit, when it is 0.5 × 100 and 0.5 × 50.
    child->setNormalizedPosition(Vec2(0.5f, 0.5f));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_VEC2_NEAR(Vec2(50, 25), child->getPosition());

    parent->setContentSize(Size(200, 10));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_VEC2_NEAR(Vec2(100, 5), child->getPosition());

    // A plain position ends the following.
    child->setPosition(Vec2(1, 1));
    // A node that still followed its parent would now move to (200, 200).
    parent->setContentSize(Size(400, 400));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_VEC2_NEAR(Vec2(1, 1), child->getPosition());
}

// Draws a node it does not hold as a child, with its own matrix and flags, as an armature draws
// the displays of its bones.
class CarrierNode : public Node
{
public:
    static CarrierNode* create()
    {
        auto* node = new CarrierNode();
        node->init();
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        // The carrier's own model-view serves as the parent transform of the carried node, and its
        // flags tell that node whether anything above it moved.
        if (carried != nullptr)
            carried->visit(renderer, transform, flags);
    }
    // A plain pointer that holds no reference. Whoever sets it keeps the node alive, and sets it
    // back to null before the node goes or is drawn elsewhere.
    Node* carried = nullptr;
};

// Where a point of the moved node's content lands on the screen, worked out by hand from the
// placements below.
struct ReparentCase
{
    const char* name;
    // Moves `node` from `from` to `to`; the carrier draws whatever it is handed.
    void (*move)(Node* node, Node* from, CarrierNode* to);
    // Where the content points (0, 0) and (10, 6) lie after the move; the latter is the corner
    // opposite the origin. Two points are needed because a wrong scale or rotation could still put
    // the origin in the right place.
    Vec2 origin;
    Vec2 corner;
};

TEST_F(NodeTest, ANodeMovedToAnotherParentIsDrawnWithThatParentsTransformAndBackAgain)
{
    // The node: 10 x 6, anchor (0.2, 0.7), at (5, 8), scale (1.5, 2). Its content (x, y) lies at
    // (2 + 1.5 x, -0.4 + 2 y) in its parent: (2, -0.4) and (17, 11.6) for the two corners.
    // Parent A at (30, 20) adds (30, 20): (32, 19.6) and (47, 31.6).
    // Parent B: 40 x 20, anchor (0.25, 0.25) = (10, 5) points, scale (2, 0.5), turned 90 degrees
    // clockwise, at (100, 50): q goes to (0.5 (q.y - 5) + 100, -2 (q.x - 10) + 50), which is
    // (97.3, 66) and (103.3, 36) for the corners.
    const Vec2 originInA(32.0f, 19.6f);
    const Vec2 cornerInA(47.0f, 31.6f);
    const ReparentCase cases[] = {
        {"removed and added", [](Node* node, Node* from, CarrierNode* to) {
             from->removeChild(node, false);
             to->addChild(node);
         }, Vec2(97.3f, 66.0f), Vec2(103.3f, 36.0f)},
        {"given as a parent to a node that draws it", [](Node* node, Node* from, CarrierNode* to) {
             from->removeChild(node, false);
             node->setParent(to);
             to->carried = node;
         }, Vec2(97.3f, 66.0f), Vec2(103.3f, 36.0f)},
    };
    for (const ReparentCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        Node* a = Node::create();
        a->setPosition(Vec2(30, 20));
        CarrierNode* b = CarrierNode::create();
        b->setContentSize(Size(40, 20));
        b->setAnchorPoint(Vec2(0.25f, 0.25f));
        b->setScale(2.0f, 0.5f);
        b->setRotation(90.0f);
        b->setPosition(Vec2(100, 50));
        root->addChild(a);
        root->addChild(b);
        Node* node = Node::create();
        node->setContentSize(Size(10, 6));
        node->setAnchorPoint(Vec2(0.2f, 0.7f));
        node->setPosition(Vec2(5, 8));
        node->setScale(1.5f, 2.0f);
        a->addChild(node);
        root->visit(nullptr, Mat4::IDENTITY, 0);
        // The second visit starts from a settled tree, so no flag left from building it can bring
        // about the recomputing that the move has to cause.
        root->visit(nullptr, Mat4::IDENTITY, 0);
        EXPECT_VEC2_NEAR(originInA, apply(node->getModelViewTransform(), Vec2(0, 0)));

        // Nothing above the node moves: only the move itself can tell the visit to recompute.
        node->retain();
        c.move(node, a, b);
        root->visit(nullptr, Mat4::IDENTITY, 0);
        EXPECT_VEC2_NEAR(c.origin, apply(node->getModelViewTransform(), Vec2(0, 0)));
        EXPECT_VEC2_NEAR(c.corner, apply(node->getModelViewTransform(), Vec2(10, 6)));
        // This transform is worked out through the chain of parents. With the root visited under
        // the identity it must agree with the model-view of the visit, also for a parent set by
        // hand.
        EXPECT_VEC2_NEAR(c.corner, apply(node->getNodeToWorldTransform(), Vec2(10, 6)));

        // And back again.
        if (node->getParent() == b && b->getChildren().contains(node))
            b->removeChild(node, false);
        // The carrier has to let go first, or it would draw the node again under its own transform
        // after the node is back with its old parent.
        b->carried = nullptr;
        // addChild refuses a node that has a parent, and in the second case setParent made the
        // carrier one without a matching child entry. Clearing it here lets the node be added
        // again.
        node->setParent(nullptr);
        a->addChild(node);
        node->release();
        root->visit(nullptr, Mat4::IDENTITY, 0);
        EXPECT_VEC2_NEAR(originInA, apply(node->getModelViewTransform(), Vec2(0, 0)));
        EXPECT_VEC2_NEAR(cornerInA, apply(node->getModelViewTransform(), Vec2(10, 6)));
    }
}

TEST_F(NodeTest, ANodeAtANormalizedPositionTakesItFromEachNewParentsSize)
{
    Node* root = Node::create();
    Node* wide = Node::create();
    wide->setContentSize(Size(200, 40));
    Node* tall = Node::create();
    tall->setContentSize(Size(30, 120));
    root->addChild(wide);
    root->addChild(tall);
    Node* node = Node::create();
    node->setNormalizedPosition(Vec2(0.25f, 0.75f));
    wide->addChild(node);
    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_VEC2_NEAR(Vec2(50, 30), node->getPosition());

    // Keeps the node through both moves; the release comes only after the first parent holds it
    // again.
    node->retain();
    wide->removeChild(node, false);
    tall->addChild(node);
    root->visit(nullptr, Mat4::IDENTITY, 0);
    // 0.25 × 30 = 7.5 and 0.75 × 120 = 90. Neither parent changed its size, so the change of
    // parent alone must make the visit work the position out again.
    EXPECT_VEC2_NEAR(Vec2(7.5f, 90), node->getPosition());
    EXPECT_VEC2_NEAR(Vec2(7.5f, 90), apply(node->getModelViewTransform(), Vec2(0, 0)));

    tall->removeChild(node, false);
    wide->addChild(node);
    node->release();
    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_VEC2_NEAR(Vec2(50, 30), node->getPosition());
}

struct LifeCycleStep
{
    const char* name;
    // Installs the callback that the step under test will call on the node.
    void (*setCallback)(Node* node, const std::function<void()>& callback);
    // Calls the step on the node itself and not through its parent, so no loop over the parent's
    // children keeps the node alive meanwhile.
    void (*run)(Node* node);
};

TEST_F(NodeTest, AStepCalledDirectlyOutlivesACallbackThatDropsItsNodesLastHolder)
{
    const LifeCycleStep steps[] = {
        {"enter", [](Node* n, const std::function<void()>& f) { n->setOnEnterCallback(f); },
         [](Node* n) { n->onEnter(); }},
        {"enter transition finished",
         [](Node* n, const std::function<void()>& f) { n->setonEnterTransitionDidFinishCallback(f); },
         [](Node* n) { n->onEnterTransitionDidFinish(); }},
        {"exit transition started",
         [](Node* n, const std::function<void()>& f) { n->setonExitTransitionDidStartCallback(f); },
         [](Node* n) { n->onExitTransitionDidStart(); }},
        {"exit", [](Node* n, const std::function<void()>& f) { n->setOnExitCallback(f); },
         [](Node* n) { n->onExit(); }},
    };
    for (const LifeCycleStep& step : steps)
    {
        SCOPED_TRACE(step.name);
        Node* parent = Node::create();
        parent->retain();
        Node* node = nullptr;
        ASSERT_NO_FATAL_FAILURE(addNodeHeldOnlyBy(parent, node));
        // Removing the node drops its last reference while its step is still running and has a
        // child to go on to. The step has to hold the node itself until it is done. The pointers
        // are captured by value, as the local names change with the loop.
        step.setCallback(node, [parent, node] { parent->removeChild(node, false); });
        // The node may be gone when this returns, so only the parent is looked at afterwards.
        step.run(node);
        EXPECT_EQ(0, parent->getChildrenCount());
        parent->release();
    }
}

// ---- Hierarchy ----

TEST_F(NodeTest, AddChildRefusesNullParentedAndCyclicChildren)
{
    Node* parent = Node::create();
    Node* other = Node::create();
    Node* child = Node::create();
    parent->addChild(child);

    parent->addChild(nullptr);
    parent->addChild(nullptr, 1, "x");
    // The child already has a parent. Accepting it would put it in two lists, with its parent
    // pointer naming only one of them.
    other->addChild(child);
    // This node has no parent yet, so only a check for cycles can refuse it. Were it accepted,
    // walking up the parents or down the children would not end.
    child->addChild(parent);
    child->addChild(child);

    EXPECT_EQ(1, parent->getChildrenCount());
    EXPECT_EQ(0, other->getChildrenCount());
    EXPECT_EQ(0, child->getChildrenCount());
    EXPECT_EQ(parent, child->getParent());
    EXPECT_EQ(nullptr, parent->getParent());
}

TEST_F(NodeTest, AddChildSetsEitherTagOrNameAndKeepsTheOther)
{
    Node* parent = Node::create();
    Node* tagged = Node::create();
    tagged->setName("kept");
    // Passing a tag leaves the name set earlier alone; the call with a name further down leaves
    // the tag alone in the same way.
    parent->addChild(tagged, 2, 7);
    EXPECT_EQ(7, tagged->getTag());
    EXPECT_EQ("kept", tagged->getName());
    EXPECT_EQ(2, tagged->getLocalZOrder());

    Node* named = Node::create();
    named->setTag(9);
    parent->addChild(named, 0, "label");
    EXPECT_EQ(9, named->getTag());
    EXPECT_EQ(named, parent->getChildByName("label"));

    Node* plain = Node::create();
    plain->setLocalZOrder(-4);
    plain->setName("own");
    // Without a z-order argument the child keeps the -4 it was given before, and does not fall
    // back to 0.
    parent->addChild(plain);
    EXPECT_EQ(-4, plain->getLocalZOrder());
    EXPECT_EQ(plain, parent->getChildByName("own"));

    // The first child that kept the default tag.
    EXPECT_EQ(plain, parent->getChildByTag(Node::INVALID_TAG));
    EXPECT_EQ(nullptr, parent->getChildByName("missing"));
}

TEST_F(NodeTest, AddingAndRemovingOnARunningParentDrivesTheLifeCycle)
{
    CallLog log;
    Node* parent = Node::create();
    // The parent is now running, but its transition has not finished. The children added in this
    // state and after the next step are told different things.
    parent->onEnter();

    // During a transition only onEnter; once it finished, both.
    parent->addChild(ProbeNode::create("during", &log));
    parent->onEnterTransitionDidFinish();
    // Drops what the first child logged, so the check below sees only the calls of the second.
    log.clear();
    ProbeNode* after = ProbeNode::create("after", &log);
    parent->addChild(after);
    EXPECT_EQ((CallLog{"after enter", "after enterDone"}), log);

    log.clear();
    // Passing false asks for no cleanup, so the child is only told to exit and keeps its state for
    // being added again.
    parent->removeChild(after, false);
    EXPECT_EQ((CallLog{"after exitStart", "after exit"}), log);

    Node* idle = Node::create();
    ProbeNode* quiet = ProbeNode::create("quiet", &log);
    idle->addChild(quiet);
    log.clear();
    // The parent was not entered, so the child has nothing to exit from and only the requested
    // cleanup reaches it.
    idle->removeChild(quiet, true);
    EXPECT_EQ((CallLog{"quiet cleanup"}), log);

    log.clear();
    parent->removeAllChildren();
    // The child added during the transition goes through the full exit as well, followed by the
    // cleanup that removeAllChildren brings with it.
    EXPECT_EQ((CallLog{"during exitStart", "during exit", "during cleanup"}), log);
    EXPECT_EQ(0, parent->getChildrenCount());
    parent->onExit();
}

TEST_F(NodeTest, RemovalToleratesStrangersAndDetachesTheChild)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    // Keeps the child readable after it has left its only parent.
    child->retain();
    parent->addChild(child, 0, 5);
    // The stranger has no parent, and the tag and the name below belong to no child. These
    // removals must leave the list as it is.
    parent->removeChild(Node::create());
    parent->removeChildByTag(99);
    parent->removeChildByName("nobody");
    EXPECT_EQ(1, parent->getChildrenCount());

    child->removeFromParent();
    EXPECT_EQ(nullptr, child->getParent());
    EXPECT_EQ(0, parent->getChildrenCount());
    // A second call on a node without a parent has to do nothing.
    child->removeFromParent();
    child->release();
}

// ---- Lookup by pattern ----

class EnumerateTest : public SceneGraphTest
{
protected:
    void SetUp() override
    {
        SceneGraphTest::SetUp();
        scene = Scene::create();
        // The tree holds near misses on purpose: item_x and item_3a match a digit pattern only in
        // part, the name panel occurs on two levels, and buttons sit under several parents. A
        // search that accepted partial names or went to the wrong level would return extra nodes.
        Node* layer = named(scene, "layer");
        named(layer, "item_3");
        named(layer, "item_x");
        Node* deep = named(layer, "deep");
        named(deep, "item_12");
        named(deep, "item_3a");
        panel = named(scene, "panel");
        named(named(panel, "panel"), "button");
        named(panel, "button");
        named(named(panel, "row_1"), "button");
        named(panel, "row2");
        named(panel->getChildByName("row2"), "button");
    }

    static Node* named(Node* parent, const std::string& name)
    {
        Node* node = Node::create();
        parent->addChild(node, 0, name);
        return node;
    }

    // Returns the matches in the order they were found, as "parent/node". The scene has no name,
    // so its children read "/panel". A stopAfter of 0 sets no limit; otherwise the callback
    // returns true at that count, which ends the search.
    std::vector<std::string> found(const Node* from, const std::string& pattern, size_t stopAfter = 0)
    {
        std::vector<std::string> names;
        from->enumerateChildren(pattern,
                                [&](Node* node)
                                {
                                    names.push_back(node->getParent()->getName() + "/" + node->getName());
                                    return stopAfter != 0 && names.size() == stopAfter;
                                });
        return names;
    }

    Scene* scene = nullptr;
    Node* panel = nullptr;
};

TEST_F(EnumerateTest, PatternsFindWholeNameMatchesAtTheirLevel)
{
    Node* deep = scene->getChildByName("layer")->getChildByName("deep");
    using Names = std::vector<std::string>;
    // The leading "//" searches the whole tree under the scene, even when called on a deep node:
    // layer/item_3 lies outside of it. item_3a is left out, as the pattern has to cover the full
    // name.
    EXPECT_EQ((Names{"layer/item_3", "deep/item_12"}), found(deep, "//item_[0-9]+"));
    EXPECT_EQ((Names{"layer/item_3"}), found(deep, "//item_[0-9]+", 1));
    // A single leading slash also starts at the scene but looks at its direct children only, so
    // the inner panel is not found.
    EXPECT_EQ((Names{"/panel"}), found(deep, "/pan.*"));
    EXPECT_EQ((Names{"panel/button"}), found(scene, "panel/button"));
    // "/.." searches one level of letter-and-digit names first: row_1 is skipped.
    EXPECT_EQ((Names{"panel/button", "row2/button"}), found(panel, "button/.."));
    // Without a prefix the search stays among direct children, and item_3 is one level further
    // down. The next pattern is no valid regular expression; it finds nothing and raises no error.
    EXPECT_TRUE(found(scene, "item_3").empty());
    EXPECT_TRUE(found(scene, "//[").empty());

    // This node has no scene above it. A pattern that starts at the scene finds nothing there,
    // while a relative one still works from the node itself.
    Node* orphan = Node::create();
    named(orphan, "item_1");
    EXPECT_TRUE(found(orphan, "//item_1").empty());
    EXPECT_EQ((Names{"/item_1"}), found(orphan, "item_1"));
}

// ---- Life cycle and scripts ----

TEST_F(NodeTest, LifeCycleCallsCallbacksFirstAndScriptEventsAfterTheChildren)
{
    // Installed before the nodes are made, since a node built without an engine sends no events
    // later on.
    RecordingScriptEngine* engine = RecordingScriptEngine::install(ScriptType::Lua);
    CallLog log;
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOnEnterCallback([&] { log.push_back("parent callback"); });
    child->setOnEnterCallback([&] { log.push_back("child callback"); });
    EXPECT_EQ(ScriptType::Lua, parent->getScriptType());

    parent->onEnter();
    parent->onEnterTransitionDidFinish();
    parent->onExitTransitionDidStart();
    parent->onExit();
    parent->cleanup();
    EXPECT_EQ((CallLog{"parent callback", "child callback"}), log);

    using Sent = std::pair<void*, int>;
    std::vector<Sent> sent;
    for (const auto& event : engine->sentEvents)
    {
        ASSERT_EQ(ScriptEventType::Node, event.type);
        sent.emplace_back(event.nativeObject, event.code);
    }
    // The codes follow the calls above: 0 enter, 2 enter transition finished, 3 exit transition
    // started, 1 exit, 4 cleanup. For the first four the child's event comes before the parent's;
    // for cleanup the parent's comes first. The C++ callbacks run the other way round on entry,
    // parent before child.
    const std::vector<Sent> expected = {
        {child, 0},  {parent, 0}, {child, 2},  {parent, 2}, {child, 3},
        {parent, 3}, {child, 1},  {parent, 1}, {parent, 4}, {child, 4},
    };
    EXPECT_EQ(expected, sent);
}

// The script's cleanup handler may take the node from its parent, its last holder, while a
// direct cleanup still has the node's children to go through.
TEST_F(NodeTest, ACleanupCalledDirectlyOutlivesAScriptHandlerThatDropsItsNodesLastHolder)
{
    RecordingScriptEngine* engine = RecordingScriptEngine::install(ScriptType::Lua);
    Node* parent = Node::create();
    parent->retain();
    Node* node = nullptr;
    ASSERT_NO_FATAL_FAILURE(addNodeHeldOnlyBy(parent, node));
    // Reacts only to the cleanup of this one node. The events of its child pass through without
    // effect, so the removal happens once.
    engine->onSendEvent = [parent, node](const RecordingScriptEngine::SentEvent& event)
    {
        if (event.nativeObject == node && event.code == static_cast<int>(ScriptNodeAction::Cleanup))
            parent->removeChild(node, false);
    };
    node->cleanup();
    EXPECT_EQ(0, parent->getChildrenCount());
    parent->release();
    // The handler keeps plain pointers to nodes that are released by now, so it must not run for
    // later events.
    engine->onSendEvent = nullptr;
}

TEST_F(NodeTest, NodesBuiltBeforeTheEngineSendNothing)
{
    // The order matters: the engine is installed only after this node exists, and the node goes on
    // sending nothing through entry, exit and cleanup.
    Node* early = Node::create();
    RecordingScriptEngine* engine = RecordingScriptEngine::install(ScriptType::Lua);
    early->onEnter();
    early->onExit();
    early->cleanup();
    EXPECT_TRUE(engine->sentEvents.empty());
}

class UpdateProbe : public Node
{
public:
    static UpdateProbe* create()
    {
        auto* node = new UpdateProbe();
        node->autorelease();
        return node;
    }
    void update(float delta) override
    {
        updates.push_back(delta);
        Node::update(delta);
    }
    void tick(float delta) { ticks.push_back(delta); }

    // One entry per call, holding the time step, so a test can check both how often and with what
    // value the node was updated.
    std::vector<float> updates;
    std::vector<float> ticks;
};

TEST_F(NodeTest, SchedulingStartsPausedUntilTheNodeEnters)
{
    Scheduler* scheduler = director->getScheduler();
    UpdateProbe* node = UpdateProbe::create();
    // Scheduling is accepted while the node is off stage, but the timers start paused. The two
    // updates that follow must reach neither of them.
    node->scheduleUpdate();
    node->schedule(scheduleSelector(&UpdateProbe::tick));
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_TRUE(node->updates.empty());
    EXPECT_TRUE(node->ticks.empty());

    node->onEnter();
    scheduler->update(0.25f);
    scheduler->update(0.5f);
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f}), node->updates);
    // Only whether the selector ran at all is checked, since the number of its ticks is not what
    // this test is about.
    EXPECT_FALSE(node->ticks.empty());

    node->onExit();
    scheduler->update(0.5f);
    EXPECT_EQ(2u, node->updates.size());

    node->onEnter();
    // The node is on stage again at this point, so the missing update below comes from the
    // unscheduling and not from a paused timer.
    node->unscheduleAllSelectors();
    scheduler->update(0.5f);
    EXPECT_EQ(2u, node->updates.size());
    node->onExit();
}

TEST_F(NodeTest, DestroyedNodeLeavesNoTimerBehind)
{
    Scheduler* scheduler = director->getScheduler();
    // Made with new and not put in the pool, so the release further down destroys it at once and
    // not at some later clear.
    auto* node = new UpdateProbe();
    node->onEnter();
    node->scheduleUpdate();
    node->schedule(scheduleSelector(&UpdateProbe::tick), 0.0f);
    scheduler->update(0.1f);
    // An exit and a new entry pause and resume the timers. This must not register them a second
    // time, as the destructor could then miss one.
    node->onExit();
    node->onEnter();
    node->release();
    // A timer left behind would call into the freed node.
    scheduler->update(0.1f);
    scheduler->update(0.1f);
}

TEST_F(NodeTest, ScriptUpdateHandlerIsSentAndReplacedOnce)
{
    RecordingScriptEngine* engine = RecordingScriptEngine::install(ScriptType::Lua);
    Node* node = Node::create();
    node->onEnter();
    node->scheduleUpdateWithPriorityLua(11, 0);
    // The second handler takes the place of the first. The engine is told to drop 11 exactly once,
    // or the script function behind it would be kept or freed twice.
    node->scheduleUpdateWithPriorityLua(12, 0);
    EXPECT_EQ((std::vector<int>{11}), engine->removedHandlers);

    // Removes the events sent so far, such as the one for entering, so that the single event left
    // is the scheduled update, whose code is the handler's number.
    engine->sentEvents.clear();
    director->getScheduler()->update(0.5f);
    ASSERT_EQ(1u, engine->sentEvents.size());
    EXPECT_EQ(ScriptEventType::Schedule, engine->sentEvents[0].type);
    EXPECT_EQ(12, engine->sentEvents[0].code);

    node->unscheduleUpdate();
    EXPECT_EQ((std::vector<int>{11, 12}), engine->removedHandlers);
    // Zero stands for no handler once it has been unscheduled.
    EXPECT_EQ(0, node->getUpdateScriptHandler());
    node->onExit();
}

TEST_F(NodeTest, ActionsOfANodeOffStageWaitForItsEntry)
{
    Node* node = Node::create();
    auto* action = static_cast<ProbeInterval*>(node->runAction(ProbeInterval::create(1.0f)));
    action->setTag(3);
    // The action counts as running although the node is off stage and it makes no progress yet. It
    // is held back, not refused.
    EXPECT_EQ(1, node->getNumberOfRunningActions());
    EXPECT_EQ(action, node->getActionByTag(3));

    director->getScheduler()->update(0.5f);
    EXPECT_TRUE(action->progress.empty());

    node->onEnter();
    director->getScheduler()->update(0.5f);
    EXPECT_EQ(1u, action->progress.size());

    node->stopActionByTag(3);
    EXPECT_EQ(0, node->getNumberOfRunningActions());
    // A null action is turned down with a null result.
    EXPECT_EQ(nullptr, node->runAction(nullptr));
    node->onExit();
}

// ---- Listeners ----

TEST_F(NodeTest, ListenersPauseOffStageSurviveCleanupAndGoWithTheNodeOrItsDispatcher)
{
    EventDispatcher* dispatcher = director->getEventDispatcher();
    // The test needs events to be delivered, so it does not rely on the state the dispatcher was
    // left in.
    dispatcher->setEnabled(true);
    int calls = 0;
    struct PlainNode : Node
    {
    };
    // The local subclass is made with new and stays out of the pool. The test owns the only
    // reference of its own, and releasing it near the end destroys the node right there.
    Node* node = new PlainNode();
    EventListenerCustom* listener = EventListenerCustom::create("ping", [&](EventCustom*) { ++calls; });
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);

    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(0, calls); // the node is not running
    node->onEnter();
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(1, calls);
    node->onExit();
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(1, calls);

    // Cleanup stops short of the listeners: after the next entry the same listener is called
    // again.
    node->cleanup();
    node->onEnter();
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(2, calls);
    node->onExit();

    // A new dispatcher: the old one forgets the node's listeners.
    auto* other = new EventDispatcher();
    // Changing the dispatcher unregisters the node's listener from the old one, and setting the
    // old one again does not bring it back. That is why a second listener is made below.
    node->setEventDispatcher(other);
    EXPECT_EQ(0u, dispatcher->getListenerCount("ping"));
    EXPECT_FALSE(listener->isRegistered());
    node->setEventDispatcher(dispatcher);
    other->release();

    EventListenerCustom* second = EventListenerCustom::create("ping", [&](EventCustom*) { ++calls; });
    // Keeps the listener readable after the dispatcher has dropped it, to check that it no longer
    // points to the destroyed node.
    second->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(second, node);
    EXPECT_EQ(1u, dispatcher->getListenerCount("ping"));
    node->release();
    EXPECT_EQ(0u, dispatcher->getListenerCount("ping"));
    EXPECT_EQ(nullptr, second->getAssociatedNode());
    second->release();
}

// ---- Colour and opacity ----

TEST_F(NodeTest, OpacityCascadesTruncatedAndSwitchingOffRestores)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandChild = Node::create();
    parent->addChild(child);
    child->addChild(grandChild);
    // The child passes its opacity on from the start, while its parent does not yet. Turning the
    // parent's cascade on later has to reach through the child to the grandchild.
    child->setCascadeOpacityEnabled(true);
    child->setOpacity(200);
    grandChild->setOpacity(128);

    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    EXPECT_EQ(100, child->getDisplayedOpacity()); // 128 × 200 / 255 = 100.4
    // The child's displayed 100 is passed on, not its own 200: 128 × 100 / 255 = 50.2, truncated
    // to 50.
    EXPECT_EQ(50, grandChild->getDisplayedOpacity());

    parent->setOpacity(0);
    EXPECT_EQ(0, child->getDisplayedOpacity());
    EXPECT_EQ(0, grandChild->getDisplayedOpacity());
    // The cascade changes only what is displayed. The child's own value survives a parent at 0, so
    // it can be restored later without having been saved anywhere else.
    EXPECT_EQ(200, child->getOpacity());

    parent->setOpacity(128);
    Node* late = Node::create();
    late->setOpacity(128);
    // A child that joins a cascading parent must take over its opacity when it is added, with no
    // further call to setOpacity.
    parent->addChild(late);
    EXPECT_EQ(64, late->getDisplayedOpacity()); // 64.25 truncated

    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(128, late->getDisplayedOpacity());
    EXPECT_EQ(200, child->getDisplayedOpacity());
    EXPECT_EQ(100, grandChild->getDisplayedOpacity()); // still under its cascading parent
    EXPECT_EQ(128, parent->getDisplayedOpacity());
}

TEST_F(NodeTest, ColourCascadesPerChannelAndSwitchingOffRestoresTheChildren)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    child->setColor(Color3B(200, 100, 50));
    parent->setColor(Color3B(128, 255, 0));
    // Switched on after both colours were set, so the switch itself has to update the child. The
    // channels are multiplied one by one: 200 × 128 / 255 = 100.4, truncated to 100, then 100 ×
    // 255 / 255 = 100, and 50 × 0 = 0.
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(Color3B(100, 100, 0), child->getDisplayedColor());
    EXPECT_EQ(Color3B(200, 100, 50), child->getColor());

    parent->setCascadeColorEnabled(false);
    // With the cascade off the child displays its own colour again, and the parent's colour is
    // unaffected by the switch.
    EXPECT_EQ(Color3B(200, 100, 50), child->getDisplayedColor());
    EXPECT_EQ(Color3B(128, 255, 0), parent->getDisplayedColor());
}

} // namespace
} // namespace tesmo::test
