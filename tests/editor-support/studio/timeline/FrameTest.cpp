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
#include "sprites-text-menus/Sprite.h"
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
    explicit NodeLook(const Node& node)
        : position(node.getPosition()), anchor(node.getAnchorPoint()), scaleX(node.getScaleX()),
          scaleY(node.getScaleY()), rotation(node.getRotation()), rotationSkewX(node.getRotationSkewX()),
          rotationSkewY(node.getRotationSkewY()), skewX(node.getSkewX()), skewY(node.getSkewY()),
          visible(node.isVisible()), zOrder(node.getLocalZOrder()), opacity(node.getOpacity()),
          color(node.getColor())
    {
    }
    bool operator==(const NodeLook& other) const
    {
        return position == other.position && anchor == other.anchor && scaleX == other.scaleX &&
               scaleY == other.scaleY && rotation == other.rotation && rotationSkewX == other.rotationSkewX &&
               rotationSkewY == other.rotationSkewY && skewX == other.skewX && skewY == other.skewY &&
               visible == other.visible && zOrder == other.zOrder && opacity == other.opacity && color == other.color;
    }
    Vec2 position;
    Vec2 anchor;
    float scaleX, scaleY, rotation, rotationSkewX, rotationSkewY, skewX, skewY;
    bool visible;
    int zOrder;
    uint8_t opacity;
    Color3B color;
};

struct FrameKindCase
{
    const char* name;
    // A frame and a next frame of the kind with other values.
    std::function<std::pair<timeline::Frame*, timeline::Frame*>()> make;
};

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
// test starts from a fresh one.
class TimelineFrames : public HeadlessGL
{
protected:
    void TearDown() override
    {
        Director* director = Director::getInstance();
        director->end();
        director->mainLoop();
        HeadlessGL::TearDown();
    }
};

const FrameKindCase kFrameKinds[] = {
    {"Visible", [] { return pairOf<timeline::VisibleFrame>([](auto* f, int i) { f->setVisible(i == 0); }); }},
    {"Texture", [] { return pairOf<timeline::TextureFrame>([](auto* f, int) { f->setTextureName("none.png"); }); }},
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
        frame->apply(0.0f);
        EXPECT_TRUE(NodeLook(*node) == entered);
        // A next frame of another kind counts as the frame itself: nothing is interpolated. (Two
        // places on, so that a skew frame meets no rotation-skew frame, which is a skew frame.)
        frame->onEnter(kFrameKinds[(&kind - kFrameKinds + 2) % std::size(kFrameKinds)].make().first);
        const NodeLook reentered(*node);
        frame->apply(0.5f);
        EXPECT_TRUE(NodeLook(*node) == reentered);
    }
    drainAutoreleased();
}

TEST_F(TimelineFrames, FramesWithoutANodeOrWhoseNodeDiedChangeNothing)
{
    for (const FrameKindCase& kind : kFrameKinds)
    {
        SCOPED_TRACE(kind.name);
        auto [frame, next] = kind.make();
        frame->retain();
        next->retain();
        frame->onEnter(next);
        frame->apply(0.5f);
        Node* node = Node::create();
        node->retain();
        frame->setNode(node);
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
    frame->apply(0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 30.0f);
    frame->setTween(true);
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
    EXPECT_TRUE(node->isCascadeColorEnabled());
    EXPECT_TRUE(node->isCascadeOpacityEnabled());
    frame->setTween(true);
    frame->onEnter(next);
    frame->apply(0.5f);
    EXPECT_EQ(node->getOpacity(), 127);
    EXPECT_EQ(node->getColor(), Color3B(127, 255, 177));
    // Any percent a script gives: truncations saturate, NaN reads as 0.
    for (float percent : {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        frame->apply(percent);
    drainAutoreleased();
}

TEST_F(TimelineFrames, DefaultsClonesAndNodes)
{
    EXPECT_FLOAT_EQ(timeline::ScaleFrame::create()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(timeline::ScaleFrame::create()->getScaleY(), 1.0f);
    EXPECT_TRUE(timeline::ScaleFrame::create()->isTween());

    timeline::ZOrderFrame* zOrder = timeline::ZOrderFrame::create();
    zOrder->setZOrder(4);
    zOrder->onEnter(zOrder);

    Sprite* sprite = Sprite::create();
    timeline::TextureFrame* texture = timeline::TextureFrame::create();
    texture->setTextureName("x.png");
    texture->setFrameIndex(7);
    texture->setTween(false);
    texture->setNode(sprite);
    auto* copy = dynamic_cast<timeline::TextureFrame*>(texture->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getNode(), nullptr);
    EXPECT_EQ(copy->getTimeline(), nullptr);
    EXPECT_EQ(copy->getTextureName(), "x.png");
    EXPECT_EQ(copy->getFrameIndex(), 7u);
    EXPECT_FALSE(copy->isTween());

    timeline::PositionFrame* position = timeline::PositionFrame::create();
    position->setPosition(Vec2(1.0f, 2.0f));
    position->setX(5.0f);
    EXPECT_EQ(position->getPosition(), Vec2(5.0f, 2.0f));
    drainAutoreleased();
}

} // namespace
} // namespace tesmo::test
