/*
 * Checks widget geometry, touch reporting, cloning, look flags and tree searches. Tests that need
 * a stage or touches use the view fixture: they build a tree, show it, then read sizes or send
 * touches in GL coordinates. The others work on widgets that are in no scene. Touch results are
 * compared as strings of phase digits, 0 for begun, 1 for moved, 2 for ended and 3 for cancelled,
 * so one string checks both which phases came and their order.
 */
#include "ui/Widget.h"

#include "core/Node.h"
#include "ui/Helper.h"
#include "ui/Layout.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/RelativeLayoutParameter.h"
#include "ui/UiFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tesmo::test
{
namespace
{

// A widget whose renderer keeps a size of its own, as an image widget's does.
class FixedRendererWidget : public ui::Widget
{
public:
    static FixedRendererWidget* create(const Size& rendererSize)
    {
        auto* widget = new FixedRendererWidget(rendererSize);
        widget->init();
        widget->autorelease();
        return widget;
    }
    // This is the size a widget takes as its content size while it ignores its custom size.
    Size getVirtualRendererSize() const override { return _rendererSize; }

private:
    explicit FixedRendererWidget(const Size& rendererSize) : _rendererSize(rendererSize) {}
    Size _rendererSize;
};

// A container that takes every moved touch over, as a scroll view does.
class InterceptingWidget : public ui::Widget
{
public:
    // The log is kept by reference and must outlive the widget; a test's listener can write to the
    // same string to show who heard a phase first.
    static InterceptingWidget* create(std::string& log)
    {
        auto* widget = new InterceptingWidget(log);
        widget->init();
        widget->autorelease();
        return widget;
    }
    // Does not call the base version, so the phase goes no further up from here. Taking the
    // highlight off the sender is what makes its release count as cancelled.
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* /*touch*/) override
    {
        _log += "p" + std::to_string(static_cast<int>(event));
        if (event == TouchEventType::MOVED)
            sender->setHighlighted(false);
    }

private:
    explicit InterceptingWidget(std::string& log) : _log(log) {}
    std::string& _log;
};

using WidgetGeometryTest = UiViewTest;
using WidgetTouchTest = UiViewTest;

// The anchor is left at its default, the middle: 40 wide at x 100 spans 80 to 120, and 20 high at
// y 50 spans 40 to 60.
TEST(WidgetBoundsTest, BoundariesFollowPositionAnchorAndSize)
{
    ui::Widget* widget = ui::Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(40, 20));
    widget->setPosition(Vec2(100, 50));
    EXPECT_FLOAT_EQ(widget->getLeftBoundary(), 80);
    EXPECT_FLOAT_EQ(widget->getRightBoundary(), 120);
    EXPECT_FLOAT_EQ(widget->getBottomBoundary(), 40);
    EXPECT_FLOAT_EQ(widget->getTopBoundary(), 60);
}

// The widget is left ignoring its custom size, so 200 x 100 is only remembered while the content
// stays 60 x 30. The anchor point is half of that, (30, 15); taken from the custom size it would
// be (100, 50).
TEST(WidgetBoundsTest, IgnoringTheSizeKeepsTheAnchorInPointsOnTheRendererSize)
{
    FixedRendererWidget* button = FixedRendererWidget::create(Size(60, 30));
    button->setContentSize(Size(200, 100));
    EXPECT_EQ(button->getContentSize().width, 60);
    EXPECT_EQ(button->getCustomSize().width, 200);
    EXPECT_FLOAT_EQ(button->getAnchorPointInPoints().x, 30);
    EXPECT_FLOAT_EQ(button->getAnchorPointInPoints().y, 15);
}

TEST(WidgetBoundsTest, SizesFromScriptsMayBeNegativeHugeOrNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Size& size : {Size(-5, -5), Size(1e30f, 1e30f), Size(nan, nan)})
    {
        ui::Widget* parent = ui::Widget::create();
        parent->ignoreContentAdaptWithSize(false);
        parent->setContentSize(size);
        ui::Widget* child = ui::Widget::create();
        child->setSizeType(ui::Widget::SizeType::PERCENT);
        child->setPositionType(ui::Widget::PositionType::PERCENT);
        // A NaN position percent on top of the odd parent size, so both factors of the position
        // can be bad at once.
        child->setPositionPercent(Vec2(nan, 2));
        parent->addChild(child);
        // Called by hand because the child is on no stage. The child never sets a size percent, so
        // it must still read zero whatever the parent's size was.
        child->updateSizeAndPosition();
        EXPECT_EQ(child->getSizePercent(), Vec2::ZERO);
    }
}

// A percent of a zero width would mean dividing 30 by 0. The position itself is kept, and the
// percent stays zero on both axes, although 40 of 100 would give 0.4 for the height.
TEST_F(WidgetGeometryTest, PositionUnderAParentOfZeroWidthKeepsAZeroPercent)
{
    ui::Widget* parent = ui::Widget::create();
    parent->ignoreContentAdaptWithSize(false);
    parent->setContentSize(Size(0, 100));
    ui::Widget* child = ui::Widget::create();
    parent->addChild(child);
    show(parent);
    child->setPosition(Vec2(30, 40));
    EXPECT_EQ(child->getPosition(), Vec2(30, 40));
    EXPECT_EQ(child->getPositionPercent(), Vec2::ZERO);
}

TEST_F(WidgetGeometryTest, PercentSizeWaitsForTheStageAndThenFollowsTheParent)
{
    ui::Widget* parent = ui::Widget::create();
    parent->ignoreContentAdaptWithSize(false);
    parent->setContentSize(Size(200, 100));
    ui::Widget* child = ui::Widget::create();
    child->ignoreContentAdaptWithSize(false);
    child->setContentSize(Size(10, 10));
    child->setSizeType(ui::Widget::SizeType::PERCENT);
    child->setSizePercent(Vec2(0.5f, 0.25f));
    // Off the stage the percent is stored but not applied, so the size set by hand still stands.
    EXPECT_EQ(child->getContentSize(), Size(10, 10));
    EXPECT_EQ(child->getSizePercent(), Vec2(0.5f, 0.25f));
    parent->addChild(child);
    show(parent);
    // Half of 200 is 100 and a quarter of 100 is 25.
    EXPECT_EQ(child->getContentSize(), Size(100, 25));
    // No frame is drawn between this resize and the check: the parent's resize itself must refit
    // the child, to 0.5 and 0.25 of 400.
    parent->setContentSize(Size(400, 400));
    EXPECT_EQ(child->getContentSize(), Size(200, 100));
}

// A chain of panels, each sized and placed by percent of the one above: (1, 0.5) of its size,
// centred; the deepest comes last.
std::vector<ui::Widget*> percentChain(ui::Widget* root, int depth)
{
    // Plain pointers, valid only while the root's tree holds the panels.
    std::vector<ui::Widget*> chain;
    ui::Widget* parent = root;
    for (int level = 0; level < depth; ++level)
    {
        ui::Widget* panel = ui::Layout::create();
        panel->ignoreContentAdaptWithSize(false);
        panel->setSizeType(ui::Widget::SizeType::PERCENT);
        panel->setSizePercent(Vec2(1.0f, 0.5f));
        panel->setPositionType(ui::Widget::PositionType::PERCENT);
        panel->setPositionPercent(Vec2(0.5f, 0.5f));
        parent->addChild(panel);
        chain.push_back(panel);
        parent = panel;
    }
    return chain;
}

// Depth is the point here: if every level fitted its children twice, sixty levels would take 2^60
// fits and the test would not end. Heights run 480, 240, 120 and so on; halving a float stays
// exact at this depth, so sizes can be compared directly.
TEST_F(WidgetGeometryTest, DeeplyNestedPercentPanelsFitOnceOnStageAndAfterEveryResize)
{
    ui::Widget* root = ui::Layout::create();
    root->ignoreContentAdaptWithSize(false);
    root->setContentSize(Size(640, 960));
    const std::vector<ui::Widget*> chain = percentChain(root, 60);
    show(root);
    // The first round sets the size the root already has and so checks the fit made on entering
    // the stage; the second is a real resize.
    for (const Size& rootSize : {Size(640, 960), Size(320, 480)})
    {
        root->setContentSize(rootSize);
        // Height of the panel above the one being checked. A panel is half as high and also sits
        // at half that height, so one value serves both checks.
        float parentHeight = rootSize.height;
        for (size_t level = 0; level < chain.size(); ++level)
        {
            SCOPED_TRACE(level);
            // Stops at the first wrong level, since each deeper panel takes its size from this
            // one.
            ASSERT_EQ(chain[level]->getContentSize(), Size(rootSize.width, parentHeight / 2));
            ASSERT_EQ(chain[level]->getPosition(), Vec2(rootSize.width / 2, parentHeight / 2));
            parentHeight /= 2;
        }
    }
}

// A widget sized by percent of its parent: (1, 0.5).
ui::Widget* halfHeightWidget()
{
    // Made without a content size: its size comes from the parent it is later added to.
    ui::Widget* widget = ui::Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setSizeType(ui::Widget::SizeType::PERCENT);
    widget->setSizePercent(Vec2(1.0f, 0.5f));
    return widget;
}

// The tree is in no scene, so the single resize of the root has to carry the fit down to the
// deepest widget.
TEST(WidgetDepthTest, ATreeAsDeepAsNodesMayNestFitsInOnePass)
{
    ui::Widget* root = ui::Widget::create();
    root->ignoreContentAdaptWithSize(false);
    ui::Widget* leaf = root;
    // Starts at 1 because the root takes the first level, which leaves kMaxDepth - 1 widgets to
    // add.
    for (uint32_t level = 1; level < Node::kMaxDepth; ++level)
    {
        ui::Widget* child = halfHeightWidget();
        leaf->addChild(child);
        // Checks that the child was really attached; without this a refused child would show up
        // only as a wrong size later.
        ASSERT_EQ(child->getParent(), leaf);
        leaf = child;
    }
    root->setContentSize(Size(300, 200));
    // The width passes down unchanged, while 200 is halved at each level until it compares equal
    // to 0. The first child shows a single halving, 100.
    EXPECT_EQ(leaf->getContentSize(), Size(300, 0));
    EXPECT_EQ(static_cast<ui::Widget*>(root->getChildren().at(0))->getContentSize(), Size(300, 100));
}

// A route starts at (10, 10), passes through the moves in order and ends at `end`; `phases` is the
// digit string it must report.
struct TouchCase
{
    const char* name;
    std::vector<Vec2> moves;
    Vec2 end;
    const char* phases;
};

TEST_F(WidgetTouchTest, PhasesReportedForEachRoute)
{
    // The widget covers 0 to 100 on both axes, so (300, 300) is outside. A release there gives 3,
    // while coming back to (30, 30) first gives a second 1 and then 2.
    const std::vector<TouchCase> cases = {
        {"tap", {}, Vec2(20, 20), "02"},
        {"out and ended outside", {Vec2(300, 300)}, Vec2(300, 300), "013"},
        {"out and back in", {Vec2(300, 300), Vec2(30, 30)}, Vec2(30, 30), "0112"},
    };
    for (const TouchCase& route : cases)
    {
        SCOPED_TRACE(route.name);
        ui::Widget* widget = touchableWidget(0, 0, 100, 100);
        std::string phases;
        recordTouches(widget, phases);
        // Each route gets a new scene, so the widget of the route before is no longer in the
        // running one.
        show(widget);
        touchBegin(10, 10);
        for (const Vec2& point : route.moves)
            touchMove(point.x, point.y);
        touchEnd(route.end.x, route.end.y);
        EXPECT_EQ(phases, route.phases);
    }
}

TEST_F(WidgetTouchTest, TouchesNeverBeginWhereAnAncestorForbidsThem)
{
    enum class Block
    {
        DisabledParentAcrossAPlainNode,
        DisabledWidgetTwoLevelsUp,
        InvisibleGrandparentNode,
        OutsideTheClippingLayout,
        DisabledWidgetItself,
    };
    for (Block block : {Block::DisabledParentAcrossAPlainNode, Block::DisabledWidgetTwoLevelsUp,
                        Block::InvisibleGrandparentNode, Block::OutsideTheClippingLayout, Block::DisabledWidgetItself})
    {
        SCOPED_TRACE(static_cast<int>(block));
        ui::Layout* top = ui::Layout::create();
        // Smaller than the widget below it, so a point such as (80, 80) is on the widget but
        // outside this layout.
        top->setContentSize(Size(50, 50));
        ui::Widget* middle = ui::Widget::create();
        Node* plain = Node::create();
        ui::Widget* widget = touchableWidget(0, 0, 100, 100);
        top->addChild(middle);
        middle->addChild(plain);
        // The clipping walk follows widget parents only, so there the widget sits right under one.
        Node* holder = block == Block::OutsideTheClippingLayout ? static_cast<Node*>(middle) : plain;
        holder->addChild(widget);
        std::string phases;
        recordTouches(widget, phases);
        // Sets exactly one obstacle per round; the rest of the tree stays open to touches, so an
        // empty string is due to that obstacle.
        switch (block)
        {
        case Block::DisabledParentAcrossAPlainNode: middle->setEnabled(false); break;
        case Block::DisabledWidgetTwoLevelsUp: top->setEnabled(false); break;
        case Block::InvisibleGrandparentNode: middle->setVisible(false); break;
        case Block::OutsideTheClippingLayout: top->setClippingEnabled(true); break;
        case Block::DisabledWidgetItself: widget->setEnabled(false); break;
        }
        show(top);
        // Inside the 100 x 100 widget, so only the obstacle can keep the touch from beginning.
        tap(80, 80);
        EXPECT_EQ(phases, "");
        if (block == Block::OutsideTheClippingLayout)
        {
            // Inside both the layout and the widget: clipping must stop only the touches beyond
            // its edge.
            tap(20, 20);
            EXPECT_EQ(phases, "02");
        }
    }
}

TEST_F(WidgetTouchTest, AParentTakingEveryMoveOverTurnsTheEndIntoCancelled)
{
    std::string log;
    InterceptingWidget* parent = InterceptingWidget::create(log);
    ui::Widget* widget = touchableWidget(0, 0, 100, 100);
    // Writes to the same log as the parent, with a "w" against the parent's "p", so the string
    // shows who heard each phase first.
    widget->addTouchEventListener([&log, widget](Ref* sender, ui::Widget::TouchEventType type)
                                  {
                                      EXPECT_EQ(sender, widget);
                                      log += "w" + std::to_string(static_cast<int>(type));
                                  });
    parent->addChild(widget);
    show(parent);
    touchBegin(10, 10);
    // Both moves stay inside the widget, so the cancel at the end cannot come from leaving its
    // bounds.
    touchMove(12, 12);
    touchMove(14, 14);
    touchEnd(14, 14);
    // The parent hears each phase before the widget's listener does. At the release it is told 2,
    // ended, while the widget, its highlight gone, reports 3.
    EXPECT_EQ(log, "p0w0p1w1p1w1p2w3");
}

TEST_F(WidgetTouchTest, ACallbackMayRemoveItsWidgetOrItsParent)
{
    // Removing the parent takes the widget out of the scene along with it, so both rounds must end
    // the same way.
    for (bool removeParent : {false, true})
    {
        SCOPED_TRACE(removeParent);
        ui::Widget* parent = ui::Widget::create();
        ui::Widget* widget = touchableWidget(0, 0, 100, 100);
        parent->addChild(widget);
        int calls = 0;
        widget->addTouchEventListener(
            [&calls, removeParent](Ref* sender, ui::Widget::TouchEventType)
            {
                ++calls;
                auto* self = static_cast<ui::Widget*>(sender);
                if (removeParent)
                    self->getParent()->removeFromParent();
                else
                    self->removeFromParent();
                // Still alive: the touch handler that called this keeps it.
                self->setHighlighted(false);
            });
        show(parent);
        tap(10, 10);
        // The begin is the one call: the widget leaves the scene during it, so the end of the tap
        // is not reported.
        EXPECT_EQ(calls, 1);
    }
}

// The model itself is never shown. Its clone sits at x 200 to 300, so the tap at 210 reaches the
// clone, and the digits arrive in the string the model's callback writes to.
TEST_F(WidgetTouchTest, ACloneHasItsOwnListenerAndTheSameCallback)
{
    ui::Widget* model = touchableWidget(0, 0, 100, 100);
    std::string phases;
    recordTouches(model, phases);
    ui::Widget* copy = model->clone();
    // Nothing turns touch on for the clone, so the setting must come from the model.
    EXPECT_TRUE(copy->isTouchEnabled());
    copy->setPosition(Vec2(200, 0));
    ui::Widget* holder = ui::Widget::create();
    holder->addChild(copy);
    show(holder);
    tap(210, 10);
    EXPECT_EQ(phases, "02");
}

// A widget keeps one parameter of each kind, and the kind set last is the current one. Both orders
// are tried, so the clone must copy both parameters and also remember which was current.
TEST(WidgetCloneTest, CopiesChildrenAndKeepsTheModelsCurrentParameterKind)
{
    for (bool linearLast : {false, true})
    {
        SCOPED_TRACE(linearLast);
        ui::Widget* model = ui::Widget::create();
        model->setName("model");
        model->setActionTag(7);
        model->addChild(ui::Widget::create());
        // A plain node among the children is not cloned, which is why the copy has one child and
        // the model two.
        model->addChild(Node::create());
        auto* linear = ui::LinearLayoutParameter::create();
        linear->setGravity(ui::LinearLayoutParameter::LinearGravity::RIGHT);
        if (linearLast)
        {
            model->setLayoutParameter(ui::RelativeLayoutParameter::create());
            model->setLayoutParameter(linear);
        }
        else
        {
            model->setLayoutParameter(linear);
            model->setLayoutParameter(ui::RelativeLayoutParameter::create());
        }
        ui::Widget* copy = model->clone();
        EXPECT_EQ(copy->getName(), "model");
        EXPECT_EQ(copy->getActionTag(), 7);
        EXPECT_EQ(copy->getChildrenCount(), 1);
        ASSERT_NE(copy->getLayoutParameter(), nullptr);
        EXPECT_EQ(copy->getLayoutParameter()->getLayoutType(), model->getLayoutParameter()->getLayoutType());
        // The copy needs a parameter object of its own; sharing it would let a change to one
        // widget's layout alter the other's.
        EXPECT_NE(copy->getLayoutParameter(), model->getLayoutParameter());
        // Asks for the linear kind by number. In the first round the relative parameter is the
        // current one, so this checks that the other kind was copied too.
        auto* copiedLinear = static_cast<ui::LinearLayoutParameter*>(copy->getLayoutParameter(1));
        EXPECT_EQ(copiedLinear->getGravity(), ui::LinearLayoutParameter::LinearGravity::RIGHT);
    }
}

TEST(WidgetLookTest, BrightAndHighlightPickTheLook)
{
    ui::Widget* widget = ui::Widget::create();
    widget->setHighlighted(true);
    EXPECT_TRUE(widget->isHighlighted());
    widget->setBright(false);
    // Taking the highlight off a widget that is not bright must not make it bright again.
    widget->setHighlighted(false);
    EXPECT_FALSE(widget->isBright());
    widget->setBright(true);
    EXPECT_TRUE(widget->isBright());
    // Null is accepted and leaves the widget with no current parameter.
    widget->setLayoutParameter(nullptr);
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);
}

TEST(WidgetHelperTest, SearchesWalkWidgetsOnlyRootFirst)
{
    ui::Widget* root = ui::Widget::create();
    root->setTag(1);
    ui::Widget* first = ui::Widget::create();
    first->setTag(2);
    first->setName("a");
    ui::Widget* nested = ui::Widget::create();
    // The same tag as its parent, so a search for 2 shows which of them is met first.
    nested->setTag(2);
    nested->setActionTag(9);
    first->addChild(nested);
    // A plain node between the root and a named widget. The search does not go through it, so
    // "hidden" is not found although it is in the tree.
    Node* plain = Node::create();
    ui::Widget* hidden = ui::Widget::create();
    hidden->setName("hidden");
    plain->addChild(hidden);
    root->addChild(first);
    root->addChild(plain);

    EXPECT_EQ(ui::Helper::seekWidgetByTag(root, 1), root);
    // The parent is met before its child, so `first` is the answer and not `nested`.
    EXPECT_EQ(ui::Helper::seekWidgetByTag(root, 2), first);
    EXPECT_EQ(ui::Helper::seekActionWidgetByActionTag(root, 9), nested);
    EXPECT_EQ(ui::Helper::seekWidgetByName(root, "a"), first);
    EXPECT_EQ(ui::Helper::seekWidgetByName(root, "hidden"), nullptr);
    // A null root gives null, so a caller may pass on the result of a failed search.
    EXPECT_EQ(ui::Helper::seekWidgetByTag(nullptr, 1), nullptr);
}

} // namespace
} // namespace tesmo::test
