/*
 * Checks what timeline frames write to a node, both called directly and played by an action. The
 * direct calls follow the order an action uses: setNode binds the node, onEnter sets the frame's
 * own values and takes the next frame to tween towards, and apply moves the node by a percentage
 * of the way. Two tables hold the frame kinds, one with pairs of frames and one with expected
 * readings, and four tests loop over them, so a new kind is covered by adding a row to each. The
 * nodes are mostly sprites because texture frames need one, which is why the fixture sets up GL
 * and images.
 */
#include "editor-support/studio/timeline/AnchorPointFrame.h"
#include "editor-support/studio/timeline/ColorFrame.h"
#include "editor-support/studio/timeline/InnerActionFrame.h"
#include "editor-support/studio/timeline/PositionFrame.h"
#include "editor-support/studio/timeline/RotationFrame.h"
#include "editor-support/studio/timeline/RotationSkewFrame.h"
#include "editor-support/studio/timeline/ScaleFrame.h"
#include "editor-support/studio/timeline/SkewFrame.h"
#include "editor-support/studio/timeline/TextureFrame.h"
#include "editor-support/studio/timeline/VisibleFrame.h"
#include "editor-support/studio/timeline/ZOrderFrame.h"
#include "editor-support/studio/timeline/TimelineFixtures.h"

#include "core/Director.h"
#include "editor-support/studio/timeline/ActionTimelineData.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace tesmo::test
{
namespace
{

// Everything a frame may set on a node, for telling whether anything changed.
struct NodeLook
{
    // The values are copied out, so a snapshot stays as it was while the node changes. Textures
    // are not recorded; a change of texture shows through the content size, which is why the test
    // images differ in size.
    explicit NodeLook(const Node& node)
        : position(node.getPosition()), anchor(node.getAnchorPoint()), scaleX(node.getScaleX()),
          scaleY(node.getScaleY()), rotation(node.getRotation()), rotationSkewX(node.getRotationSkewX()),
          rotationSkewY(node.getRotationSkewY()), skewX(node.getSkewX()), skewY(node.getSkewY()),
          visible(node.isVisible()), zOrder(node.getLocalZOrder()), opacity(node.getOpacity()),
          color(node.getColor()), size(node.getContentSize())
    {
    }
    // The floats are compared exactly, since a node nobody wrote to keeps the very same values and
    // a tolerance would hide a small write. The cascade flags are not compared; a test that cares
    // about them has to read them itself.
    bool operator==(const NodeLook& other) const
    {
        return position == other.position && anchor == other.anchor && scaleX == other.scaleX &&
               scaleY == other.scaleY && rotation == other.rotation && rotationSkewX == other.rotationSkewX &&
               rotationSkewY == other.rotationSkewY && skewX == other.skewX && skewY == other.skewY &&
               visible == other.visible && zOrder == other.zOrder && opacity == other.opacity &&
               color == other.color && size.equals(other.size);
    }
    Vec2 position;
    Vec2 anchor;
    float scaleX, scaleY, rotation, rotationSkewX, rotationSkewY, skewX, skewY;
    bool visible;
    int zOrder;
    uint8_t opacity;
    Color3B color;
    Size size;
};

// The frames are made on demand, not stored in the table: they are autoreleased, so stored ones
// would be gone after the first drain.
struct FrameKindCase
{
    // Goes into the trace of each loop, so a failure names its row.
    const char* name;
    // A frame and a next frame of the kind with other values.
    std::function<std::pair<timeline::Frame*, timeline::Frame*>()> make;
};

// Calls set with 0 for the frame and with 1 for its next frame, so a formula such as 10 + 80 * i
// gives rotations of 10 and 90. Kind has to be named by the caller, as it can't be deduced from a
// generic lambda.
template<class Kind>
std::pair<timeline::Frame*, timeline::Frame*> pairOf(const std::function<void(Kind*, int)>& set)
{
    Kind* first = Kind::create();
    Kind* second = Kind::create();
    set(first, 0);
    set(second, 1);
    return {first, second};
}

// Sprites need a GL context; the Director they make ends with the test, so that a later view
// test starts from a fresh one. Texture frames find the images "wide.png" (8 x 4) and "tall.png"
// (2 x 6), and the sprite frames "corner" (3 x 2) and "dot" (1 x 1) cut from the first.
class TimelineFrames : public HeadlessGL
{
protected:
    void SetUp() override
    {
        // The GL context must be there before anything that may load a texture.
        HeadlessGL::SetUp();
        files.writeImage("wide.png", 8, 4, {255, 0, 0, 255});
        files.writeImage("tall.png", 2, 6, {0, 255, 0, 255});
        SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create("wide.png", Rect(0, 0, 3, 2)), "corner");
        SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create("wide.png", Rect(0, 0, 1, 1)), "dot");
    }
    void TearDown() override
    {
        Director* director = Director::getInstance();
        // end() only marks the Director as finished; the mainLoop() after it does the actual
        // teardown. Both have to run while the GL context still exists, so they come before the
        // base class's TearDown.
        director->end();
        director->mainLoop();
        HeadlessGL::TearDown();
    }

    NodeTreeFiles files;
};

// The order of the rows matters. One test pairs row i with row (i + 2) % 12 as a frame of a
// foreign kind: Rotation at 2 meets RotationSkew at 4, and ZOrder at 11 wraps around to Texture at
// 1. Skew and RotationSkew must not end up two rows apart, because a rotation-skew frame passes
// for a skew frame and would be tweened towards.
const FrameKindCase kFrameKinds[] = {
    {"Visible", [] { return pairOf<timeline::VisibleFrame>([](auto* f, int i) { f->setVisible(i == 0); }); }},
    {"Texture", [] { return pairOf<timeline::TextureFrame>([](auto* f, int i) { f->setTextureName(i == 0 ? "wide.png" : "tall.png"); }); }},
    {"Rotation", [] { return pairOf<timeline::RotationFrame>([](auto* f, int i) { f->setRotation(10.0f + 80.0f * i); }); }},
    {"Skew", [] { return pairOf<timeline::SkewFrame>([](auto* f, int i) { f->setSkewX(5.0f + 10.0f * i); f->setSkewY(3.0f); }); }},
    {"RotationSkew",
     [] { return pairOf<timeline::RotationSkewFrame>([](auto* f, int i) { f->setSkewX(1.0f); f->setSkewY(2.0f + 5.0f * i); }); }},
    {"Position", [] { return pairOf<timeline::PositionFrame>([](auto* f, int i) { f->setPosition(Vec2(10.0f * i, 4.0f)); }); }},
    {"Scale", [] { return pairOf<timeline::ScaleFrame>([](auto* f, int i) { f->setScale(1.0f + i); }); }},
    {"AnchorPoint", [] { return pairOf<timeline::AnchorPointFrame>([](auto* f, int i) { f->setAnchorPoint(Vec2(0.25f * i, 1.0f)); }); }},
    {"InnerAction", [] { return pairOf<timeline::InnerActionFrame>([](auto* f, int i) { f->setStartFrameIndex(i); }); }},
    {"Color",
     [] { return pairOf<timeline::ColorFrame>([](auto* f, int i) { f->setAlpha(i == 0 ? 255 : 0); f->setColor(Color3B(200, 10 + 100 * i, 0)); }); }},
    {"Event", [] { return pairOf<timeline::EventFrame>([](auto* f, int i) { f->setEvent(i == 0 ? "a" : "b"); }); }},
    {"ZOrder", [] { return pairOf<timeline::ZOrderFrame>([](auto* f, int i) { f->setZOrder(3 + i); }); }},
};

// What entering a frame of each kind sets on its node: the frame with the row's values (variant
// 0) or with other ones (variant 1), the properties the kind sets, and what they read after
// entering variant 0 (each unlike a new sprite's).
struct EnteredValues
{
    const char* name;
    // Returns a new autoreleased frame at each call, so one row can supply several independent
    // frames to a test.
    std::function<timeline::Frame*(int variant)> make;
    // Flattens the properties into floats, flags as 1 or 0, so that one vector comparison serves
    // all kinds.
    std::function<std::vector<float>(Sprite*)> read;
    // Compared exactly, so the values should be ones a float holds without rounding, such as 0.25
    // or whole numbers.
    std::vector<float> expected;
};

// The returned function captures set by value, because it lives in a static table long after the
// argument is gone.
template<class Kind>
std::function<timeline::Frame*(int)> kindWith(std::function<void(Kind*, int)> set)
{
    return [set](int variant)
    {
        Kind* frame = Kind::create();
        set(frame, variant);
        return frame;
    };
}

// Apart from the two cascade flags, each reading differs between the variants, so a component that
// a frame forgot to set would show. Scale, for example, is (2, 3) in variant 0 and (4, 1) in
// variant 1, and the anchor (0.25, 1) against (0.75, 0). The texture rows are told apart by size:
// 8 x 4 against 2 x 6 for the files, 3 x 2 against 1 x 1 for the sprite frames.
const EnteredValues kEnteredValues[] = {
    {"Visible", kindWith<timeline::VisibleFrame>([](auto* f, int v) { f->setVisible(v == 1); }),
     [](Sprite* s) { return std::vector<float>{s->isVisible() ? 1.0f : 0.0f}; }, {0}},
    {"ZOrder", kindWith<timeline::ZOrderFrame>([](auto* f, int v) { f->setZOrder(v == 0 ? 7 : 2); }),
     [](Sprite* s) { return std::vector<float>{static_cast<float>(s->getLocalZOrder())}; }, {7}},
    {"TextureFile", kindWith<timeline::TextureFrame>([](auto* f, int v) { f->setTextureName(v == 0 ? "wide.png" : "tall.png"); }),
     [](Sprite* s) { return std::vector<float>{s->getContentSize().width, s->getContentSize().height}; }, {8, 4}},
    {"TextureSpriteFrame", kindWith<timeline::TextureFrame>([](auto* f, int v) { f->setTextureName(v == 0 ? "corner" : "dot"); }),
     [](Sprite* s) { return std::vector<float>{s->getContentSize().width, s->getContentSize().height}; }, {3, 2}},
    {"Skew", kindWith<timeline::SkewFrame>([](auto* f, int v) { f->setSkewX(5.0f + 20.0f * v); f->setSkewY(3.0f + 10.0f * v); }),
     [](Sprite* s) { return std::vector<float>{s->getSkewX(), s->getSkewY()}; }, {5, 3}},
    {"RotationSkew",
     kindWith<timeline::RotationSkewFrame>([](auto* f, int v) { f->setSkewX(1.0f + 10.0f * v); f->setSkewY(2.0f + 20.0f * v); }),
     [](Sprite* s) { return std::vector<float>{s->getRotationSkewX(), s->getRotationSkewY()}; }, {1, 2}},
    {"Scale", kindWith<timeline::ScaleFrame>([](auto* f, int v) { f->setScaleX(2.0f + 2.0f * v); f->setScaleY(3.0f - 2.0f * v); }),
     [](Sprite* s) { return std::vector<float>{s->getScaleX(), s->getScaleY()}; }, {2, 3}},
    {"AnchorPoint", kindWith<timeline::AnchorPointFrame>([](auto* f, int v) { f->setAnchorPoint(Vec2(0.25f + 0.5f * v, 1.0f - v)); }),
     [](Sprite* s) { return std::vector<float>{s->getAnchorPoint().x, s->getAnchorPoint().y}; }, {0.25f, 1}},
    {"Position", kindWith<timeline::PositionFrame>([](auto* f, int v) { f->setPosition(Vec2(10.0f + 20.0f * v, 4.0f + 20.0f * v)); }),
     [](Sprite* s) { return std::vector<float>{s->getPosition().x, s->getPosition().y}; }, {10, 4}},
    {"Rotation", kindWith<timeline::RotationFrame>([](auto* f, int v) { f->setRotation(30.0f + 60.0f * v); }),
     [](Sprite* s) { return std::vector<float>{s->getRotationSkewX(), s->getRotationSkewY()}; }, {30, 30}},
    {"Color",
     kindWith<timeline::ColorFrame>([](auto* f, int v) { f->setAlpha(100 + 100 * v); f->setColor(Color3B(10 + 100 * v, 20 + 100 * v, 30 + 100 * v)); }),
     [](Sprite* s)
     {
         // The cascade flags are read along with the colour because entering a colour frame turns
         // both on, and they are off on a new sprite.
         return std::vector<float>{static_cast<float>(s->getOpacity()), static_cast<float>(s->getColor().r),
                                   static_cast<float>(s->getColor().g), static_cast<float>(s->getColor().b),
                                   s->isCascadeOpacityEnabled() ? 1.0f : 0.0f, s->isCascadeColorEnabled() ? 1.0f : 0.0f};
     },
     {100, 10, 20, 30, 1, 1}},
};

TEST_F(TimelineFrames, EnteringAFrameSetsWhatItsKindHolds)
{
    for (const EnteredValues& kind : kEnteredValues)
    {
        SCOPED_TRACE(kind.name);
        Sprite* sprite = Sprite::create();
        timeline::Frame* frame = kind.make(0);
        frame->setNode(sprite);
        // Variant 1 is merely the next frame here. A kind that took its values from the next frame
        // would show these instead, such as a scale of (4, 1) for (2, 3).
        frame->onEnter(kind.make(1));
        EXPECT_EQ(kind.read(sprite), kind.expected);
    }
    drainAutoreleased();
}

// Key frames of the row's values at 0 and of other ones at 10: the node shows the first ones
// after a jump back to 0 from later in the interval, after a jump to 0 once something else
// changed the node, and when a loop of 0 .. 5 starts again.
TEST_F(TimelineFrames, AJumpOntoAKeyFrameShowsItsValues)
{
    for (const EnteredValues& kind : kEnteredValues)
    {
        SCOPED_TRACE(kind.name);
        Sprite* sprite = Sprite::create();
        // The action finds its node by the action tag in the node's user object. The 1 here must
        // equal the 1 passed to timelineOf below, or the frames are bound to no node.
        sprite->setUserObject(timeline::ActionTimelineData::create(1));
        timeline::Frame* first = kind.make(0);
        timeline::Frame* second = kind.make(1);
        // The first frame stays at index 0, so the two keys span the whole duration of 10.
        second->setFrameIndex(10);
        timeline::ActionTimeline* action = timeline::ActionTimeline::create();
        action->setDuration(10);
        action->addTimeline(timelineOf({first, second}, 1));
        action->startWithTarget(sprite);

        // Frame 5 lies half way between the keys, where a tweened scale stands at (3, 2). The jump
        // back has to enter the first key again to show (2, 3).
        action->gotoFrameAndPause(5);
        action->gotoFrameAndPause(0);
        EXPECT_EQ(kind.read(sprite), kind.expected) << "back from 5";

        // This frame is not part of the action. Entering it by hand puts the values of variant 1
        // on the sprite while the action still stands at 0, so a jump that did nothing because the
        // frame number is unchanged would leave them there.
        timeline::Frame* other = kind.make(1);
        other->setNode(sprite);
        other->onEnter(other);
        action->gotoFrameAndPause(0);
        EXPECT_EQ(kind.read(sprite), kind.expected) << "changed meanwhile";

        action->gotoFrameAndPlay(0, 5, true);
        // Six steps from 0 run past the end at 5 and arrive at 0 again, where the first key must
        // be entered anew.
        stepTimes(action, 6);
        EXPECT_EQ(action->getCurrentFrame(), 0);
        EXPECT_EQ(kind.read(sprite), kind.expected) << "loop";
        action->stop();
    }
    drainAutoreleased();
}

TEST_F(TimelineFrames, ApplyAtPercentZeroChangesNothingForEveryKind)
{
    for (const FrameKindCase& kind : kFrameKinds)
    {
        SCOPED_TRACE(kind.name);
        Node* node = Sprite::create();
        auto [frame, next] = kind.make();
        frame->setNode(node);
        frame->onEnter(next);
        const NodeLook entered(*node);
        // Zero percent of the way to the next frame is the frame's own value, which onEnter has
        // already set.
        frame->apply(0.0f);
        EXPECT_TRUE(NodeLook(*node) == entered);
        // A next frame of another kind counts as the frame itself: nothing is interpolated. (Two
        // places on, so that a skew frame meets no rotation-skew frame, which is a skew frame.)
        frame->onEnter(kFrameKinds[(&kind - kFrameKinds + 2) % std::size(kFrameKinds)].make().first);
        // The snapshot is taken anew, as entering has written to the node again. At 0.5 a frame
        // that did interpolate would move away from it.
        const NodeLook reentered(*node);
        frame->apply(0.5f);
        EXPECT_TRUE(NodeLook(*node) == reentered);
    }
    drainAutoreleased();
}

// A frame unbound from its former node leaves that node as it was; one whose node died reads
// no node.
TEST_F(TimelineFrames, FramesWithoutANodeOrWhoseNodeDiedChangeNothing)
{
    for (const FrameKindCase& kind : kFrameKinds)
    {
        SCOPED_TRACE(kind.name);
        auto [frame, next] = kind.make();
        // The drain in the middle of this loop would free the autoreleased frames, which are still
        // used after it. The two releases at the end of the row balance these calls.
        frame->retain();
        next->retain();
        Sprite* former = Sprite::create();
        frame->setNode(former);
        // From here on the frame has no node, and onEnter and apply must cope with that without
        // writing to the former one.
        frame->setNode(nullptr);
        const NodeLook untouched(*former);
        frame->onEnter(next);
        frame->apply(0.5f);
        EXPECT_TRUE(NodeLook(*former) == untouched);
        // The snapshot leaves this flag out, and a colour frame turns it on when entered, so it is
        // checked separately.
        EXPECT_FALSE(former->isCascadeColorEnabled());
        Node* node = Node::create();
        node->retain();
        frame->setNode(node);
        // The test's own reference goes here and the autorelease pool's in the drain below, which
        // destroys the node while the frame is still bound to it. The null from getNode() then
        // shows that the frame neither keeps its node alive nor holds on to a dead pointer.
        node->release();
        drainAutoreleased();
        EXPECT_EQ(frame->getNode(), nullptr);
        frame->onEnter(next);
        frame->apply(0.5f);
        next->release();
        frame->release();
    }
    drainAutoreleased();
}

TEST_F(TimelineFrames, RotationWithoutTweenIsSetOnEntryAndNeverApplied)
{
    Node* node = Node::create();
    timeline::RotationFrame* frame = timeline::RotationFrame::create();
    timeline::RotationFrame* next = timeline::RotationFrame::create();
    frame->setRotation(30.0f);
    next->setRotation(90.0f);
    frame->setTween(false);
    frame->setNode(node);
    frame->onEnter(next);
    EXPECT_FLOAT_EQ(node->getRotation(), 30.0f);
    // Without tween the value belongs to onEnter alone, so 0.5 leaves the node at 30 and does not
    // take it to 60.
    frame->apply(0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 30.0f);
    frame->setTween(true);
    // With tween on and the frame entered again, half way from 30 to 90 is 60.
    frame->onEnter(next);
    frame->apply(0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 60.0f);
    drainAutoreleased();
}

TEST_F(TimelineFrames, ColorFramesCascadeAlwaysAndTruncateTheirTween)
{
    Node* node = Node::create();
    timeline::ColorFrame* frame = timeline::ColorFrame::create();
    timeline::ColorFrame* next = timeline::ColorFrame::create();
    next->setAlpha(0);
    next->setColor(Color3B(0, 255, 100));
    frame->setTween(false);
    frame->setNode(node);
    frame->onEnter(next);
    // The flags are switched on at entry even though tween is off at this point.
    EXPECT_TRUE(node->isCascadeColorEnabled());
    EXPECT_TRUE(node->isCascadeOpacityEnabled());
    frame->setTween(true);
    frame->onEnter(next);
    frame->apply(0.5f);
    // The frame still has its initial opacity 255 and white. The sum is truncated, not the
    // difference: 255 - 127.5 = 127.5 gives 127, whereas truncating the difference first would
    // give 128. Blue goes from 255 to 100, so 177.5 gives 177, and green stays at 255.
    EXPECT_EQ(node->getOpacity(), 127);
    EXPECT_EQ(node->getColor(), Color3B(127, 255, 177));
    // Any percent a script gives: truncations saturate before the low 8 bits are taken, a channel
    // that does not change keeps its value, and NaN changes nothing.
    struct Case
    {
        float percent;
        uint8_t opacity;
        Color3B color;
    };
    // At 1e30 a falling channel saturates at the smallest int, whose low 8 bits are 0; at -1e30 it
    // saturates at the largest, whose low 8 bits are 255. Green has a difference of 0, and 0 times
    // infinity is NaN, so an unchanged channel must not depend on that product.
    const Case cases[] = {
        {1e30f, 0, Color3B(0, 255, 0)},
        {-1e30f, 255, Color3B(255, 255, 255)},
        {std::numeric_limits<float>::infinity(), 0, Color3B(0, 255, 0)},
        {std::numeric_limits<float>::quiet_NaN(), 127, Color3B(127, 255, 177)},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.percent);
        // Puts the node at the known half-way values before each case, so the NaN row can show
        // that nothing changed whatever row came before.
        frame->apply(0.5f);
        frame->apply(entry.percent);
        EXPECT_EQ(node->getOpacity(), entry.opacity);
        EXPECT_EQ(node->getColor(), entry.color);
    }
    drainAutoreleased();
}

// Key values at the ends of the float range tween through finite values; a NaN percent from a
// script changes nothing.
TEST_F(TimelineFrames, TweensStayFiniteAndIgnoreANaNPercent)
{
    Node* node = Node::create();
    timeline::PositionFrame* frame = timeline::PositionFrame::create();
    timeline::PositionFrame* next = timeline::PositionFrame::create();
    // The difference between the two x values is twice the largest float and overflows to
    // infinity, so a tween may not compute next minus first in float and scale that.
    constexpr float kLargest = std::numeric_limits<float>::max();
    frame->setPosition(Vec2(kLargest, 5.0f));
    next->setPosition(Vec2(-kLargest, 5.0f));
    frame->setNode(node);
    frame->onEnter(next);
    struct Case
    {
        float percent;
        Vec2 position;
    };
    // The order of the rows matters, since NaN must leave the position of the row before it. At
    // 0.75 the x is max - 1.5 * max, which is -max / 2. At 2 it would be -3 * max and is held at
    // -max, as it is for infinity. The equal y values must stay at 5 even there, although 0 times
    // infinity is NaN.
    const Case cases[] = {
        {0.5f, Vec2(0.0f, 5.0f)},
        {0.75f, Vec2(-kLargest / 2, 5.0f)},
        {std::numeric_limits<float>::quiet_NaN(), Vec2(-kLargest / 2, 5.0f)},
        {2.0f, Vec2(-kLargest, 5.0f)},
        {std::numeric_limits<float>::infinity(), Vec2(-kLargest, 5.0f)},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.percent);
        frame->apply(entry.percent);
        EXPECT_EQ(node->getPosition(), entry.position);
    }
    drainAutoreleased();
}

TEST_F(TimelineFrames, DefaultsClonesAndNodes)
{
    EXPECT_FLOAT_EQ(timeline::ScaleFrame::create()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(timeline::ScaleFrame::create()->getScaleY(), 1.0f);
    EXPECT_TRUE(timeline::ScaleFrame::create()->isTween());

    timeline::ZOrderFrame* zOrder = timeline::ZOrderFrame::create();
    zOrder->setZOrder(4);
    // The frame has no node and is its own next frame. Nothing is expected afterwards; coming back
    // from the call is the check.
    zOrder->onEnter(zOrder);

    Sprite* sprite = Sprite::create();
    timeline::TextureFrame* texture = timeline::TextureFrame::create();
    texture->setTextureName("x.png");
    texture->setFrameIndex(7);
    texture->setTween(false);
    texture->setNode(sprite);
    // A clone takes over the values but not the binding. The original was given a node just
    // before, so the null in the copy is a real result.
    auto* copy = dynamic_cast<timeline::TextureFrame*>(texture->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getNode(), nullptr);
    EXPECT_EQ(copy->getTimeline(), nullptr);
    EXPECT_EQ(copy->getTextureName(), "x.png");
    EXPECT_EQ(copy->getFrameIndex(), 7u);
    EXPECT_FALSE(copy->isTween());

    timeline::PositionFrame* position = timeline::PositionFrame::create();
    position->setPosition(Vec2(1.0f, 2.0f));
    // Replaces x alone and keeps the y of 2 set before.
    position->setX(5.0f);
    EXPECT_EQ(position->getPosition(), Vec2(5.0f, 2.0f));
    drainAutoreleased();
}

} // namespace
} // namespace tesmo::test
