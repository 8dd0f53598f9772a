/*
 * Drives scroll views by direct calls and by simulated touches, then checks where the container
 * stands, which event codes were sent and whether an automatic scroll still runs. Container y is
 * view height minus container height when the top shows and 0 when the bottom shows; x is width
 * minus container width at the right edge and 0 at the left. Geometry tests never show the view
 * and step update() by hand where time must pass; the others show it and advance frames with
 * pass(). Table cases build a new view each, so positions and listeners do not carry over.
 */
#include "ui/ScrollView.h"

#include "core/LayerColor.h"
#include "core/Touch.h"
#include "ui/ScrollFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Handed in as a percent or a time. NaN compares false with everything, so a plain range test such
// as time <= 0 does not catch it.
constexpr float kScrollNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kScrollInfinity = std::numeric_limits<float>::infinity();

// The view of most cases: 100 x 100 at (100, 100) over a container of 100 x 300,
// whose top meets the view's top (container y = -200).
ScrollViewProbe* standardScrollView()
{
    return scrollViewAt<ScrollViewProbe>(100, 100, 100, 100, 300);
}

float containerY(ui::ScrollView* view)
{
    return view->getInnerContainer()->getPosition().y;
}

// Keeps its moves to itself, as a slider being dragged does: its parent hears began and ended only.
class ScrollSelfishWidget : public ui::Widget
{
public:
    static ScrollSelfishWidget* create()
    {
        // The widget starts with the reference made by new, and autorelease gives that one up
        // later. A test must therefore add it to a parent to keep it, and must not release it
        // itself.
        auto* widget = new ScrollSelfishWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
    // The base handler is not called, and this is what keeps the moves from the parent. The last
    // position is still stored, so the widget's own state follows the finger.
    void onTouchMoved(Touch* touch, Event*) override { _touchMovePosition = touch->getLocation(); }
};

// Cases that need neither a shown view nor running frames. They read the container straight after
// a call or after a hand-made update().
class ScrollViewGeometryTest : public UiViewTest
{
};

// Cases whose outcome depends on frames. The expectations count a pass as a sixtieth of a second,
// so 6 passes are 0.1 s and 60 are one second.
class ScrollViewTest : public UiViewTest
{
protected:
    void passes(int count)
    {
        for (int i = 0; i < count; ++i)
            pass();
    }
};

TEST_F(ScrollViewGeometryTest, SizesAndPlacesTheContainer)
{
    ui::ScrollView* view = ui::ScrollView::create();
    view->setInnerContainerSize(Size(100, 300));
    // The view gets its size after the container here, so this call too has to line the tops up
    // again: 100 - 300 = -200.
    view->setContentSize(Size(100, 100));
    EXPECT_EQ(view->getInnerContainer()->getPosition(), Vec2(0, -200));

    // A container may not be smaller than its view. The 50 x 50 asked for grows to 100 x 100, and
    // y becomes 100 - 100 = 0.
    view->setInnerContainerSize(Size(50, 50));
    EXPECT_EQ(view->getInnerContainerSize(), Size(100, 100));
    EXPECT_EQ(view->getInnerContainer()->getPosition(), Vec2(0, 0));
}

struct ScrollLimitCase
{
    const char* name;
    bool bounce;
    // Added to a container that starts at y = -200; a positive value moves the container up and so
    // shows content further down.
    float dy;
    float expectedY;
    // True when the whole offset was applied, false when a limit held the container back.
    bool expectedResult;
    // Codes in the order sent: 4 for the scroll itself, then 0 for the top edge or 1 for the
    // bottom edge if the move ran into it.
    std::vector<int> expectedEvents;
};

TEST_F(ScrollViewGeometryTest, ScrollingStopsAtTheLimits)
{
    // From -200, a move of 50 gives -150. A move of 250 would give 50 and is held at 0 without
    // bounce; with bounce the container may overshoot by a third of the view's height, so it is
    // held at 100 / 3. A move of -10 leaves it at -200, because the top already shows.
    const std::vector<ScrollLimitCase> cases = {
        {"free move", false, 50, -150, true, {4}},
        {"past the bottom edge", false, 250, 0, false, {4, 1}},
        {"past the top edge", false, -10, -200, false, {4, 0}},
        {"past the bounce limit", true, 250, 100.0f / 3.0f, false, {4, 1}},
    };
    for (const ScrollLimitCase& each : cases)
    {
        SCOPED_TRACE(each.name);
        ScrollViewProbe* view = standardScrollView();
        view->setBounceEnabled(each.bounce);
        std::vector<int> events;
        recordScrollEvents(view, events);
        EXPECT_EQ(view->scrollChildren(0, each.dy), each.expectedResult);
        // Compared with a tolerance because 100 / 3 has no exact float value.
        EXPECT_NEAR(containerY(view), each.expectedY, 1e-3);
        EXPECT_EQ(events, each.expectedEvents);
    }
}

// An axis is tested against one edge, picked by the sign of its offset. Of the two edge codes the
// horizontal one comes first: (-250, 250) gives 4, 3, 1. A zero offset reports no edge, although
// the container already touches the left and the top.
TEST_F(ScrollViewGeometryTest, ScrollingBothWaysTestsTheEdgesTheSignsChoose)
{
    struct BothCase
    {
        const char* name;
        Vec2 offset;
        Vec2 expected;
        bool expectedResult;
        std::vector<int> expectedEvents;
    };
    // A container of 300 x 300 in a view of 100 x 100, its top left corner at the view's.
    const std::vector<BothCase> cases = {
        {"free diagonal", Vec2(-50, 50), Vec2(-50, -150), true, {4}},
        {"past the right and the bottom", Vec2(-250, 250), Vec2(-200, 0), false, {4, 3, 1}},
        {"past the left and the top", Vec2(10, -10), Vec2(0, -200), false, {4, 2, 0}},
        {"no move", Vec2(0, 0), Vec2(0, -200), true, {4}},
    };
    for (const BothCase& each : cases)
    {
        SCOPED_TRACE(each.name);
        auto* view = scrollViewAt<ScrollViewProbe>(0, 0, 100, 100, 300);
        view->setDirection(ui::ScrollView::Direction::BOTH);
        // The helper makes the container just as wide as the view, which leaves x no room. At 300
        // wide, x can run from 100 - 300 = -200 to 0.
        view->setInnerContainerSize(Size(300, 300));
        std::vector<int> events;
        recordScrollEvents(view, events);
        EXPECT_EQ(view->scrollChildren(each.offset.x, each.offset.y), each.expectedResult);
        EXPECT_NEAR(view->getInnerContainer()->getPosition().x, each.expected.x, 1e-3);
        EXPECT_NEAR(view->getInnerContainer()->getPosition().y, each.expected.y, 1e-3);
        EXPECT_EQ(events, each.expectedEvents);
    }
}

struct ScrollByCodeCase
{
    const char* name;
    ui::ScrollView::Direction direction;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*operation)(ui::ScrollView*);
    Vec2 expected;
};

TEST_F(ScrollViewGeometryTest, JumpsAndZeroTimeScrollsPlaceTheContainerAtOnce)
{
    using Direction = ui::ScrollView::Direction;
    // A vertical percent p puts the container at -200 + 2p, so 150 gives 100: a jump is not held
    // at the bottom edge. For the time of 1e-40, 200 points divided by it is 2e42, beyond the
    // largest float of about 3.4e38, so no finite speed exists and the scroll becomes a jump. NaN
    // and infinite arguments must leave the container as it was.
    const std::vector<ScrollByCodeCase> cases = {
        {"percent 0 is the top", Direction::VERTICAL, [](ui::ScrollView* v) { v->jumpToPercentVertical(0); },
         Vec2(0, -200)},
        {"percent 100 is the bottom", Direction::VERTICAL, [](ui::ScrollView* v) { v->jumpToPercentVertical(100); },
         Vec2(0, 0)},
        {"corner under vertical does nothing", Direction::VERTICAL, [](ui::ScrollView* v) { v->jumpToTopLeft(); },
         Vec2(0, -200)},
        {"scroll to a corner under vertical does nothing", Direction::VERTICAL,
         [](ui::ScrollView* v) { v->scrollToBottomLeft(0, false); }, Vec2(0, -200)},
        {"time 0 jumps", Direction::VERTICAL, [](ui::ScrollView* v) { v->scrollToBottom(0, true); }, Vec2(0, 0)},
        {"a time too short for a finite speed jumps", Direction::VERTICAL,
         [](ui::ScrollView* v) { v->scrollToBottom(1e-40f, true); }, Vec2(0, 0)},
        {"negative time jumps", Direction::VERTICAL, [](ui::ScrollView* v) { v->scrollToBottom(-1, false); },
         Vec2(0, 0)},
        {"time 0 jumps under none too", Direction::NONE, [](ui::ScrollView* v) { v->scrollToBottom(0, false); },
         Vec2(0, 0)},
        {"a jump keeps positive coordinates", Direction::VERTICAL,
         [](ui::ScrollView* v) { v->jumpToPercentVertical(150); }, Vec2(0, 100)},
        {"NaN percent changes nothing", Direction::VERTICAL,
         [](ui::ScrollView* v) { v->jumpToPercentVertical(kScrollNaN); }, Vec2(0, -200)},
        {"NaN percent scroll changes nothing", Direction::VERTICAL,
         [](ui::ScrollView* v) { v->scrollToPercentVertical(kScrollNaN, 1, true); }, Vec2(0, -200)},
        {"infinite time changes nothing", Direction::VERTICAL,
         [](ui::ScrollView* v) { v->scrollToBottom(kScrollInfinity, true); }, Vec2(0, -200)},
        {"NaN time changes nothing", Direction::VERTICAL,
         [](ui::ScrollView* v) { v->scrollToBottom(kScrollNaN, false); }, Vec2(0, -200)},
        {"infinite container size changes nothing", Direction::VERTICAL,
         [](ui::ScrollView* v) { v->setInnerContainerSize(Size(100, kScrollInfinity)); }, Vec2(0, -200)},
    };
    for (const ScrollByCodeCase& each : cases)
    {
        SCOPED_TRACE(each.name);
        ScrollViewProbe* view = standardScrollView();
        view->setDirection(each.direction);
        each.operation(view);
        EXPECT_EQ(view->getInnerContainer()->getPosition(), each.expected);
        // Guards the case that asks for an infinite height: the old size has to stay as well as
        // the old position.
        EXPECT_EQ(view->getInnerContainerSize(), Size(100, 300));
        // Needed beside the position check. An animated scroll that had just started would also
        // still stand at -200 and pass for one that changed nothing.
        EXPECT_FALSE(view->isAutoScrolling());
    }
}

// A view of 100 x 60 scrolling that way over a container of 250 x 180 standing at (-70, -50).
ui::ScrollView* viewOverAWideContainer(ui::ScrollView::Direction direction)
{
    auto* view = scrollViewAt<ScrollViewProbe>(0, 0, 100, 60, 180);
    view->setDirection(direction);
    view->setInnerContainerSize(Size(250, 180));
    // Set last, because resizing the container can move it. The point lies off every edge, with x
    // between -150 and 0 and y between -120 and 0, so an operation that wrongly touches the other
    // axis shows up in the result.
    view->getInnerContainer()->setPosition(Vec2(-70, -50));
    return view;
}

TEST_F(ScrollViewGeometryTest, EveryJumpAndScrollEndsWhereItsEdgeOrPercentPutsTheContainer)
{
    using Direction = ui::ScrollView::Direction;
    using Operation = void (*)(ui::ScrollView*);
    struct Case
    {
        const char* name;
        Direction direction;
        // Run in order on the same view. Pairs such as bottom, then top check that the end depends
        // on the last operation and not on where the container stood before it.
        std::vector<Operation> operations;
        Vec2 expected;
    };
    // A view of 100 x 60 over a container of 250 x 180 standing at (-70, -50): x runs from
    // w - cw = -150 (right edge shown) to 0 (left edge), y from h - ch = -120 (top shown) to 0
    // (bottom). A vertical percent p gives -120 + 1.2 p, a horizontal one -1.5 p. Scrolled in both
    // directions, a container moving down or left alone is tested by its far edge and so runs on
    // to the limit: the cases of both directions scroll up or right, or along both axes.
    const Direction both = Direction::BOTH;
    // Percents by the formulas above: vertical 25 gives -120 + 30 = -90 and vertical 75 gives -120
    // + 90 = -30; horizontal 40 gives -60 and horizontal 20 gives -30. Operations along one axis
    // expect the other coordinate to stay at -70 or -50.
    const std::vector<Case> cases = {
        {"bottom", both, {[](ui::ScrollView* v) { v->jumpToBottom(); }}, Vec2(-70, 0)},
        {"top", both, {[](ui::ScrollView* v) { v->jumpToTop(); }}, Vec2(-70, -120)},
        {"left", both, {[](ui::ScrollView* v) { v->jumpToLeft(); }}, Vec2(0, -50)},
        {"right", both, {[](ui::ScrollView* v) { v->jumpToRight(); }}, Vec2(-150, -50)},
        {"top left", both, {[](ui::ScrollView* v) { v->jumpToTopLeft(); }}, Vec2(0, -120)},
        {"top right", both, {[](ui::ScrollView* v) { v->jumpToTopRight(); }}, Vec2(-150, -120)},
        {"bottom left", both, {[](ui::ScrollView* v) { v->jumpToBottomLeft(); }}, Vec2(0, 0)},
        {"bottom right", both, {[](ui::ScrollView* v) { v->jumpToBottomRight(); }}, Vec2(-150, 0)},
        {"vertical 25 %", both, {[](ui::ScrollView* v) { v->jumpToPercentVertical(25); }}, Vec2(-70, -90)},
        {"horizontal 40 %", both, {[](ui::ScrollView* v) { v->jumpToPercentHorizontal(40); }}, Vec2(-60, -50)},
        {"both 40 %, 25 %", both, {[](ui::ScrollView* v) { v->jumpToPercentBothDirection(Vec2(40, 25)); }},
         Vec2(-60, -90)},
        {"top, then bottom", both,
         {[](ui::ScrollView* v) { v->jumpToTop(); }, [](ui::ScrollView* v) { v->jumpToBottom(); }}, Vec2(-70, 0)},
        {"bottom, then top", both,
         {[](ui::ScrollView* v) { v->jumpToBottom(); }, [](ui::ScrollView* v) { v->jumpToTop(); }},
         Vec2(-70, -120)},
        {"right, then left", both,
         {[](ui::ScrollView* v) { v->jumpToRight(); }, [](ui::ScrollView* v) { v->jumpToLeft(); }}, Vec2(0, -50)},
        {"left, then right", both,
         {[](ui::ScrollView* v) { v->jumpToLeft(); }, [](ui::ScrollView* v) { v->jumpToRight(); }},
         Vec2(-150, -50)},
        {"bottom right, then top left", both,
         {[](ui::ScrollView* v) { v->jumpToBottomRight(); }, [](ui::ScrollView* v) { v->jumpToTopLeft(); }},
         Vec2(0, -120)},
        {"top left, then bottom right", both,
         {[](ui::ScrollView* v) { v->jumpToTopLeft(); }, [](ui::ScrollView* v) { v->jumpToBottomRight(); }},
         Vec2(-150, 0)},
        {"top right, then bottom left", both,
         {[](ui::ScrollView* v) { v->jumpToTopRight(); }, [](ui::ScrollView* v) { v->jumpToBottomLeft(); }},
         Vec2(0, 0)},
        {"bottom left, then top right", both,
         {[](ui::ScrollView* v) { v->jumpToBottomLeft(); }, [](ui::ScrollView* v) { v->jumpToTopRight(); }},
         Vec2(-150, -120)},
        {"vertical 0 % and 100 %", both,
         {[](ui::ScrollView* v) { v->jumpToPercentVertical(100); }, [](ui::ScrollView* v) { v->jumpToPercentVertical(0); }},
         Vec2(-70, -120)},
        {"horizontal 100 % and 0 %", both,
         {[](ui::ScrollView* v) { v->jumpToPercentHorizontal(100); },
          [](ui::ScrollView* v) { v->jumpToPercentHorizontal(0); }},
         Vec2(0, -50)},
        {"scroll to the top", both, {[](ui::ScrollView* v) { v->scrollToTop(0.5f, false); }}, Vec2(-70, -120)},
        {"scroll to the bottom", both, {[](ui::ScrollView* v) { v->scrollToBottom(0.5f, false); }}, Vec2(-70, 0)},
        {"scroll to the left", both, {[](ui::ScrollView* v) { v->scrollToLeft(0.5f, false); }}, Vec2(0, -50)},
        {"scroll to the right", both, {[](ui::ScrollView* v) { v->scrollToRight(0.5f, false); }}, Vec2(-150, -50)},
        {"scroll to the top left", both, {[](ui::ScrollView* v) { v->scrollToTopLeft(0.5f, false); }},
         Vec2(0, -120)},
        {"scroll to the top right", both, {[](ui::ScrollView* v) { v->scrollToTopRight(0.5f, false); }},
         Vec2(-150, -120)},
        {"scroll to the bottom left", both, {[](ui::ScrollView* v) { v->scrollToBottomLeft(0.5f, false); }},
         Vec2(0, 0)},
        {"scroll to the bottom right", both, {[](ui::ScrollView* v) { v->scrollToBottomRight(0.5f, false); }},
         Vec2(-150, 0)},
        {"scroll to vertical 75 %", both, {[](ui::ScrollView* v) { v->scrollToPercentVertical(75, 0.5f, false); }},
         Vec2(-70, -30)},
        {"scroll to horizontal 20 %", both,
         {[](ui::ScrollView* v) { v->scrollToPercentHorizontal(20, 0.5f, false); }}, Vec2(-30, -50)},
        {"scroll to both 40 %, 25 %", both,
         {[](ui::ScrollView* v) { v->scrollToPercentBothDirection(Vec2(40, 25), 0.5f, false); }}, Vec2(-60, -90)},
        {"scroll to the top, then the bottom", both,
         {[](ui::ScrollView* v) { v->scrollToTop(0.5f, false); }, [](ui::ScrollView* v) { v->scrollToBottom(0.5f, false); }},
         Vec2(-70, 0)},
        {"vertical: top", Direction::VERTICAL, {[](ui::ScrollView* v) { v->jumpToTop(); }}, Vec2(-70, -120)},
        {"vertical: bottom, then top", Direction::VERTICAL,
         {[](ui::ScrollView* v) { v->jumpToBottom(); }, [](ui::ScrollView* v) { v->jumpToTop(); }},
         Vec2(-70, -120)},
        {"vertical: 25 %", Direction::VERTICAL, {[](ui::ScrollView* v) { v->jumpToPercentVertical(25); }},
         Vec2(-70, -90)},
        {"vertical: scroll to the top", Direction::VERTICAL, {[](ui::ScrollView* v) { v->scrollToTop(0.5f, false); }},
         Vec2(-70, -120)},
        {"vertical: scroll to 25 %", Direction::VERTICAL,
         {[](ui::ScrollView* v) { v->scrollToPercentVertical(25, 0.5f, false); }}, Vec2(-70, -90)},
        {"horizontal: scroll to 40 %", Direction::HORIZONTAL,
         {[](ui::ScrollView* v) { v->scrollToPercentHorizontal(40, 0.5f, false); }}, Vec2(-60, -50)},
        {"horizontal: right", Direction::HORIZONTAL, {[](ui::ScrollView* v) { v->jumpToRight(); }},
         Vec2(-150, -50)},
        {"horizontal: left, then right", Direction::HORIZONTAL,
         {[](ui::ScrollView* v) { v->jumpToLeft(); }, [](ui::ScrollView* v) { v->jumpToRight(); }},
         Vec2(-150, -50)},
        {"horizontal: 40 %", Direction::HORIZONTAL, {[](ui::ScrollView* v) { v->jumpToPercentHorizontal(40); }},
         Vec2(-60, -50)},
        {"horizontal: scroll to the right", Direction::HORIZONTAL,
         {[](ui::ScrollView* v) { v->scrollToRight(0.5f, false); }}, Vec2(-150, -50)},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        ui::ScrollView* view = viewOverAWideContainer(each.direction);
        for (Operation operation : each.operations)
        {
            operation(view);
            // Longer than the half second of any scroll: each has ended before the next starts.
            for (int frame = 0; frame < 40 && view->isAutoScrolling(); ++frame)
                view->update(1.0f / 60.0f);
            // The loop gives up after 40 frames, about 0.67 s, so that a scroll which never ends
            // fails here and does not hang the test. After a jump the loop does not run at all.
            EXPECT_FALSE(view->isAutoScrolling());
        }
        EXPECT_NEAR(view->getInnerContainer()->getPosition().x, each.expected.x, 1e-3);
        EXPECT_NEAR(view->getInnerContainer()->getPosition().y, each.expected.y, 1e-3);
    }
}

// A scroll of half a second, updated in steps of an eighth, goes a quarter of its way a step and
// ends in the step that lands on its destination: one short of the edges, where the edge alone
// would end it.
TEST_F(ScrollViewGeometryTest, AScrollLandingOnItsDestinationEndsInThatStep)
{
    using Direction = ui::ScrollView::Direction;
    using Operation = void (*)(ui::ScrollView*);
    struct Case
    {
        const char* name;
        Direction direction;
        Operation operation;
        Vec2 destination;
    };
    // The view and container of the cases above, the container at (-70, -50).
    const std::vector<Case> cases = {
        {"both directions, up 20 to vertical 75 %", Direction::BOTH,
         [](ui::ScrollView* v) { v->scrollToPercentVertical(75, 0.5f, false); }, Vec2(-70, -30)},
        {"both directions, right 40 to horizontal 20 %", Direction::BOTH,
         [](ui::ScrollView* v) { v->scrollToPercentHorizontal(20, 0.5f, false); }, Vec2(-30, -50)},
        {"vertical, up 20 to 75 %", Direction::VERTICAL,
         [](ui::ScrollView* v) { v->scrollToPercentVertical(75, 0.5f, false); }, Vec2(-70, -30)},
        {"vertical, down 40 to 25 %", Direction::VERTICAL,
         [](ui::ScrollView* v) { v->scrollToPercentVertical(25, 0.5f, false); }, Vec2(-70, -90)},
        {"horizontal, right 40 to 20 %", Direction::HORIZONTAL,
         [](ui::ScrollView* v) { v->scrollToPercentHorizontal(20, 0.5f, false); }, Vec2(-30, -50)},
        {"horizontal, left 20 to 60 %", Direction::HORIZONTAL,
         [](ui::ScrollView* v) { v->scrollToPercentHorizontal(60, 0.5f, false); }, Vec2(-90, -50)},
    };
    // Kept apart from the helper's own numbers, so it has to change together with the position set
    // in viewOverAWideContainer.
    const Vec2 start(-70, -50);
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        ui::ScrollView* view = viewOverAWideContainer(each.direction);
        each.operation(view);
        for (int step = 1; step <= 4; ++step)
        {
            // An eighth has an exact binary value, and the ways of 20 and 40 points split into
            // steps of 5 and 10. That is what allows the exact comparison below.
            view->update(0.125f);
            // Going up 20 from y = -50 the steps land on -45, -40, -35 and -30.
            const Vec2 expected = start + (each.destination - start) * (static_cast<float>(step) / 4.0f);
            EXPECT_EQ(view->getInnerContainer()->getPosition(), expected) << "step " << step;
            // Still running after steps 1 to 3 and over after step 4, without a further update to
            // notice the arrival.
            EXPECT_EQ(view->isAutoScrolling(), step < 4) << "step " << step;
        }
    }
}

// Without init() the view has no inner container to act on. Every call has to return quietly and
// the getters have to give neutral values: children are not kept, the size is zero and the layout
// type stays ABSOLUTE although VERTICAL was asked for.
TEST_F(ScrollViewGeometryTest, AViewMadeWithoutInitIgnoresEveryOperation)
{
    // Made with new and never autoreleased or given a parent, so the test owns the reference and
    // gives it back with the release() at the end.
    auto* view = new ui::ScrollView();
    view->setContentSize(Size(100, 100));
    view->setInnerContainerSize(Size(100, 300));
    view->addChild(ui::Widget::create());
    view->addChild(ui::Widget::create(), 1, "name");
    view->scrollToBottom(1, true);
    view->scrollToPercentBothDirection(Vec2(10, 10), 1, false);
    view->jumpToTop();
    view->jumpToBottomLeft();
    view->jumpToPercentHorizontal(50);
    view->setLayoutType(ui::Layout::Type::VERTICAL);
    view->update(0.1f);
    view->removeAllChildren();
    view->removeChild(nullptr);
    EXPECT_EQ(view->getInnerContainer(), nullptr);
    EXPECT_EQ(view->getInnerContainerSize(), Size::ZERO);
    EXPECT_EQ(view->getChildrenCount(), 0);
    EXPECT_EQ(view->getChildByTag(1), nullptr);
    EXPECT_EQ(view->getLayoutType(), ui::Layout::Type::ABSOLUTE);
    EXPECT_FALSE(view->isAutoScrolling());
    ui::Widget* copy = view->clone();
    EXPECT_NE(copy, nullptr);
    view->release();
}

TEST_F(ScrollViewTest, AnAttenuatedScrollSlowsDownAndStopsAtTheDestinationInTime)
{
    ScrollViewProbe* view = standardScrollView();
    show(view);
    // 200 points in one second under even deceleration start at 400 points a second and lose 400 a
    // second. After half a second that makes 200 - 50 = 150 points, hence y = -50 below.
    view->scrollToBottom(1, true);
    passes(30);
    // Half the time covers three quarters of the way under even deceleration.
    EXPECT_NEAR(containerY(view), -50, 5);
    EXPECT_TRUE(view->isAutoScrolling());
    // Makes 62 passes in all, two more than the second needs, to allow for rounding at the end.
    passes(32);
    EXPECT_NEAR(containerY(view), 0, 0.5);
    EXPECT_FALSE(view->isAutoScrolling());
}

// The container never moves, so it cannot reach a destination that would end the scroll. An
// attenuated scroll still ends when its speed has run out after a second; an even one keeps
// reporting until something stops it.
TEST_F(ScrollViewTest, UnderDirectionNoneAnAnimatedScrollOnlyReportsScrolling)
{
    for (bool attenuated : {false, true})
    {
        SCOPED_TRACE(attenuated);
        ScrollViewProbe* view = standardScrollView();
        view->setDirection(ui::ScrollView::Direction::NONE);
        std::vector<int> events;
        recordScrollEvents(view, events);
        show(view);
        view->scrollToBottom(1, attenuated);
        // Ten passes more than the scroll's second, so that the two kinds can be told apart.
        passes(70);
        EXPECT_EQ(containerY(view), -200);
        EXPECT_EQ(view->isAutoScrolling(), !attenuated);
        EXPECT_EQ(countOfCode(events, 4), static_cast<int>(events.size()));
        // About one event a pass: some 60 until the attenuated scroll ends, and at least one for
        // each of the 70 passes when it does not end.
        if (attenuated)
            EXPECT_NEAR(static_cast<double>(events.size()), 60.0, 2.0);
        else
            EXPECT_GE(events.size(), 70u);
        // A press stops it.
        touchBegin(150, 150);
        touchEnd(150, 150);
        EXPECT_FALSE(view->isAutoScrolling());
    }
}

TEST_F(ScrollViewTest, TouchMovesUnderDirectionNoneMoveNothing)
{
    ScrollViewProbe* view = standardScrollView();
    view->setDirection(ui::ScrollView::Direction::NONE);
    std::vector<int> events;
    recordScrollEvents(view, events);
    show(view);
    touchBegin(150, 120);
    // 40 points are plenty to count as a drag in other directions. Here not even code 4 is sent,
    // unlike for an animated scroll under the same direction.
    touchMove(150, 160);
    touchEnd(150, 160);
    EXPECT_EQ(containerY(view), -200);
    EXPECT_TRUE(events.empty());
}

struct InertiaCase
{
    const char* name;
    float innerHeight;
    // Passes between press and move. They are the time by which the drag is divided to get the
    // speed.
    int framesHeld;
    float drag;
    bool glides;
    float speed;
};

TEST_F(ScrollViewTest, AReleaseGlidesOnAtTheDragSpeedCappedAt1000)
{
    // 40 points in 6 frames are 40 / 0.1 = 400 points a second. 500 in 12 frames would be 2500 and
    // is cut to 1000. With no frame in between there is no time to divide by, so no glide starts.
    const std::vector<InertiaCase> cases = {
        {"40 points in 0.1 s", 300, 6, 40, true, 400},
        {"500 points in 0.2 s", 1000, 12, 500, true, 1000},
        {"a touch of no time", 300, 0, 40, false, 0},
    };
    for (const InertiaCase& each : cases)
    {
        SCOPED_TRACE(each.name);
        // The drag of 500 needs the container of 1000: it goes from -900 to -400 and stays clear
        // of the edges, where one of 300 would be stopped at 0 after 200 points.
        auto* view = scrollViewAt<ScrollViewProbe>(100, 100, 100, 100, each.innerHeight);
        show(view);
        const float startY = containerY(view);
        touchBegin(150, 110);
        passes(each.framesHeld);
        touchMove(150, 110 + each.drag);
        touchEnd(150, 110 + each.drag);
        EXPECT_NEAR(containerY(view), startY + each.drag, 1e-3);
        EXPECT_EQ(view->isAutoScrolling(), each.glides);
        if (each.glides)
        {
            // Two percent leaves room for frame times that do not add up exactly: 8 either way at
            // 400, 20 at 1000.
            EXPECT_NEAR(view->autoScrollSpeed(), each.speed, each.speed * 0.02f);
        }
        liftTouches(0, 9);
    }
}

TEST_F(ScrollViewTest, AReleaseAfterMovesTheViewNeverSawStartsNoGlide)
{
    ScrollViewProbe* view = standardScrollView();
    ScrollSelfishWidget* slider = ScrollSelfishWidget::create();
    slider->ignoreContentAdaptWithSize(false);
    // As large as the whole container, so the press at (150, 110) lands on the slider and not on
    // the view.
    slider->setContentSize(Size(100, 300));
    slider->setAnchorPoint(Vec2::ZERO);
    slider->setTouchEnabled(true);
    view->addChild(slider);
    show(view);
    touchBegin(150, 110);
    // Gives the touch a duration, so that the absent glide cannot be put down to a touch of no
    // time. The finger travels 70 points in a sixth of a second, which would be 420 points a
    // second had the view seen it.
    passes(10);
    touchMove(150, 180);
    touchEnd(150, 180);
    EXPECT_FALSE(view->isAutoScrolling());
    passes(10);
    EXPECT_EQ(containerY(view), -200);
}

TEST_F(ScrollViewTest, ABounceBringsTheContainerBackIn02Seconds)
{
    ScrollViewProbe* view = standardScrollView();
    view->setBounceEnabled(true);
    std::vector<int> events;
    recordScrollEvents(view, events);
    show(view);
    touchBegin(150, 110);
    // A drag of 250 would bring y to 50; the bounce limit holds it at 100 / 3, a third of the
    // view's height past the bottom edge.
    touchMove(150, 360);
    EXPECT_NEAR(containerY(view), 100.0f / 3.0f, 1e-3);
    touchEnd(150, 360);
    EXPECT_TRUE(view->isBouncing());
    // Drops the codes of the drag, so that the last one read below comes from the bounce.
    events.clear();
    // 11 passes are about 0.18 s and the two that follow make 13, about 0.22 s: the checks stand
    // on either side of the 0.2 s.
    passes(11);
    EXPECT_TRUE(view->isBouncing());
    passes(2);
    EXPECT_FALSE(view->isBouncing());
    EXPECT_NEAR(containerY(view), 0, 1e-3);
    EXPECT_EQ(events.back(), 6);
}

TEST_F(ScrollViewTest, AChildKeepsItsTapUntilTheTouchMovesMoreThanFivePoints)
{
    ScrollViewProbe* view = standardScrollView();
    // Container y 250 to 300 with the container at -200 and the view at 100 is scene y 150 to 200,
    // so the press at 170 hits the button.
    ui::Widget* button = touchableWidget(0, 250, 100, 50);
    std::string phases;
    recordTouches(button, phases);
    view->addChild(button);
    show(view);
    touchBegin(150, 170);
    touchMove(150, 174);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(containerY(view), -200);
    // 6 points from the press at 170, so the view takes the touch over. The container moves by the
    // 2 points since the last move and not by all 6, which gives -198.
    touchMove(150, 176);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_NEAR(containerY(view), -198, 1e-3);
    touchEnd(150, 176);
    // One digit an event: 0 for the press, 1 for each of the two moves, and a final 3, the code of
    // a touch that was cancelled and so is no tap.
    EXPECT_EQ(phases, "0113");
    EXPECT_FALSE(view->isPressed());
}

TEST_F(ScrollViewTest, AStencilClippedViewShowsItsContentOnlyInsideAndMovesItWithADrag)
{
    ScrollViewProbe* view = standardScrollView();
    // The pixels below are meant to prove clipping by stencil, so there is no point in going on
    // with another type.
    ASSERT_EQ(view->getClippingType(), ui::Layout::ClippingType::STENCIL);
    // Spans scene x 0 to 300, past both sides of the view at 100 to 200. The black pixels at x 50
    // and 250 are therefore the work of the clipping.
    LayerColor* wide = LayerColor::create(Color4B(255, 0, 0, 255), 300, 50);
    wide->setPosition(Vec2(-100, 250));
    view->addChild(wide);
    show(view);
    // Container top half of the view: y 150..200 red; everything outside the view black.
    EXPECT_EQ(HeadlessGL::readPixel(150, 190), kUiRed);
    EXPECT_EQ(HeadlessGL::readPixel(150, 170), kUiRed);
    EXPECT_EQ(HeadlessGL::readPixel(150, 130), kUiBlack);
    EXPECT_EQ(HeadlessGL::readPixel(50, 170), kUiBlack);
    EXPECT_EQ(HeadlessGL::readPixel(250, 170), kUiBlack);

    touchBegin(150, 110);
    touchMove(150, 140);
    touchEnd(150, 140);
    // Draws the moved content before the pixels are read. The drag of 30 puts the container at
    // -170 and the red band at y 180 to 230: 170 turns black, 190 stays red, and 210 is black
    // because the view ends at 200.
    pass();
    EXPECT_EQ(HeadlessGL::readPixel(150, 170), kUiBlack);
    EXPECT_EQ(HeadlessGL::readPixel(150, 190), kUiRed);
    EXPECT_EQ(HeadlessGL::readPixel(150, 210), kUiBlack);
}

TEST_F(ScrollViewTest, HandlersMayRemoveTheirViewFromEveryPlaceThatSendsEvents)
{
    // The ways by which a view comes to call its listener. On each of them the view goes on
    // working after the listener has taken it out of the scene.
    enum class Route
    {
        AutoScrollReachingTheBottom,
        DragOnAChild,
        DragOnTheView,
        ContainerResize,
    };
    for (Route route : {Route::AutoScrollReachingTheBottom, Route::DragOnAChild, Route::DragOnTheView,
                        Route::ContainerResize})
    {
        SCOPED_TRACE(static_cast<int>(route));
        ui::ScrollView* view = standardScrollView();
        ui::Widget* button = touchableWidget(0, 250, 100, 50);
        view->addChild(button);
        // The automatic scroll waits for code 1, the bottom edge, so that the removal falls into
        // its last step; the others remove the view at the first code 4.
        const int removeOn = route == Route::AutoScrollReachingTheBottom ? 1 : 4;
        int calls = 0;
        view->addEventListener(ui::ScrollView::ccScrollViewCallback(
            [&calls, removeOn](Ref* sender, ui::ScrollView::EventType type)
            {
                if (static_cast<int>(type) != removeOn)
                    return;
                ++calls;
                auto* self = static_cast<ui::ScrollView*>(sender);
                // The listener can be called again after the removal, when there is no parent left
                // to be removed from.
                if (self->getParent() != nullptr)
                    self->removeFromParent();
            }));
        show(view);
        switch (route)
        {
        case Route::AutoScrollReachingTheBottom:
            // The scroll takes about 6 passes, so the remaining ones run after the view has left
            // the scene.
            view->scrollToBottom(0.1f, false);
            for (int i = 0; i < 10; ++i)
                pass();
            break;
        case Route::DragOnAChild:
            // At y 170 the press is on the button, and 10 points are over the limit of five, so
            // the drag reaches the view through its child. The release then comes after the
            // removal.
            touchBegin(150, 170);
            touchMove(150, 180);
            touchEnd(150, 180);
            break;
        case Route::DragOnTheView:
            // y 110 lies below the button, which covers 150 to 200, so the view takes the touch
            // itself.
            touchBegin(150, 110);
            touchMove(150, 130);
            touchEnd(150, 130);
            break;
        case Route::ContainerResize: view->setInnerContainerSize(Size(100, 500)); break;
        }
        // Without this a route that sent no event would pass unnoticed. The count may exceed one,
        // as calls after the removal are counted too.
        EXPECT_GE(calls, 1);
        pass();
    }
}

} // namespace
} // namespace tesmo::test
