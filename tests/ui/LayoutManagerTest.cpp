/*
 * Builds small widget trees, runs doLayout on them and compares the children's positions with
 * numbers worked out by hand for rows, columns and relative layouts. The helpers at the top make a
 * child of fixed size, a layout of a given type, and a typed view of the child's layout parameter.
 * A test adds the child first and sets gravity, align or margins afterwards, because the layout
 * supplies the parameter when the child is added. Table-driven tests build a fresh layout for
 * every row, so one case leaves nothing behind for the next. The last two tests deal with the
 * parameter objects themselves: cloning, copying between kinds, and which kind a layout type hands
 * out.
 */
#include "ui/Layout.h"

#include "core/Node.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/RelativeLayoutParameter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// The expected positions rest on the child being exactly w by h, so adapting to content is turned
// off before the size is set. A position is that of the anchor point: with the default anchor it
// is the child's centre, with Vec2::ZERO its bottom left corner.
ui::Widget* sizedChild(float w, float h, const Vec2& anchor = Vec2(0.5f, 0.5f))
{
    ui::Widget* widget = ui::Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(w, h));
    widget->setAnchorPoint(anchor);
    return widget;
}

// The type is set before children are added, so that addChild can already give each child the
// parameter kind the type needs.
ui::Layout* layoutOf(ui::Layout::Type type, float w, float h)
{
    ui::Layout* layout = ui::Layout::create();
    layout->setContentSize(Size(w, h));
    layout->setLayoutType(type);
    return layout;
}

// The cast is unchecked. It holds only for a widget that a HORIZONTAL or VERTICAL layout has
// already taken as a child; a widget in a layout without a type has a null parameter, and one in a
// relative layout has another kind.
ui::LinearLayoutParameter* linearOf(ui::Widget* widget)
{
    return static_cast<ui::LinearLayoutParameter*>(widget->getLayoutParameter());
}

// The counterpart of linearOf for children of a RELATIVE layout, with the same condition: add the
// child first, then ask for its parameter.
ui::RelativeLayoutParameter* relativeOf(ui::Widget* widget)
{
    return static_cast<ui::RelativeLayoutParameter*>(widget->getLayoutParameter());
}

// Positions worked out by hand in decimals, which single precision keeps within a thousandth.
void expectAt(const Vec2& actual, const Vec2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
}

// One column of three 100 x 50 children in a 200 x 300 layout. The children keep the default
// anchor, so the expected positions are their centres, one for each child from the top down.
struct ColumnCase
{
    const char* name;
    ui::LinearLayoutParameter::LinearGravity gravity;
    // Goes to the second child alone, but also lowers the third, which is stacked beneath it.
    float secondTopMargin;
    // Goes to the first child alone. It lies in the same gap as secondTopMargin, and the two add
    // up.
    float firstBottomMargin;
    std::vector<Vec2> centres;
};

// Without margins the centres are 300 - 25 = 275, then 50 lower for each child. The gravity
// changes only x: 50 at the left edge, 100 in the middle, 200 - 50 = 150 at the right. These are
// whole numbers that a float holds exactly, so they are compared without a tolerance.
TEST(LinearLayoutManagerTest, ColumnsStackFromTheTop)
{
    using Gravity = ui::LinearLayoutParameter::LinearGravity;
    const std::vector<ColumnCase> cases = {
        {"no margins", Gravity::NONE, 0, 0, {Vec2(50, 275), Vec2(50, 225), Vec2(50, 175)}},
        {"centred", Gravity::CENTER_HORIZONTAL, 0, 0, {Vec2(100, 275), Vec2(100, 225), Vec2(100, 175)}},
        {"right", Gravity::RIGHT, 0, 0, {Vec2(150, 275), Vec2(150, 225), Vec2(150, 175)}},
        {"margins", Gravity::NONE, 10, 5, {Vec2(50, 275), Vec2(50, 210), Vec2(50, 160)}},
    };
    for (const ColumnCase& column : cases)
    {
        SCOPED_TRACE(column.name);
        ui::Layout* layout = layoutOf(ui::Layout::Type::VERTICAL, 200, 300);
        std::vector<ui::Widget*> children;
        for (int i = 0; i < 3; ++i)
        {
            children.push_back(sizedChild(100, 50));
            layout->addChild(children.back());
            // The parameter exists only from the addChild above on; asking for it earlier would
            // give null.
            linearOf(children.back())->setGravity(column.gravity);
        }
        // Margins are given as left, top, right, bottom. In the last case the gap between the
        // first two children is 5 + 10 = 15, which takes the second from 225 to 210 and the third
        // from 175 to 160.
        linearOf(children[1])->setMargin(ui::Margin(0, column.secondTopMargin, 0, 0));
        linearOf(children[0])->setMargin(ui::Margin(0, 0, 0, column.firstBottomMargin));
        layout->doLayout();
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(children[i]->getPosition(), column.centres[i]) << "child " << i;
    }
}

// Both children are anchored at their bottom left. The first stands at the top, 200 - 50 = 150.
// The second starts after the first's width and right margin, 100 + 20 = 120; bottom gravity puts
// it at 0, and its top margin of 8 is still taken off, which gives -8.
TEST(LinearLayoutManagerTest, RowsRunFromTheLeftAndBottomGravityStillTakesTheTopMargin)
{
    ui::Layout* layout = layoutOf(ui::Layout::Type::HORIZONTAL, 300, 200);
    ui::Widget* first = sizedChild(100, 50, Vec2::ZERO);
    ui::Widget* second = sizedChild(100, 50, Vec2::ZERO);
    layout->addChild(first);
    layout->addChild(second);
    // Only the right margin is set, so it shows up in the second child's x and nowhere else.
    linearOf(first)->setMargin(ui::Margin(0, 0, 20, 0));
    linearOf(second)->setGravity(ui::LinearLayoutParameter::LinearGravity::BOTTOM);
    linearOf(second)->setMargin(ui::Margin(0, 8, 0, 0));
    layout->doLayout();
    EXPECT_EQ(first->getPosition(), Vec2(0, 150));
    EXPECT_EQ(second->getPosition(), Vec2(120, -8));
}

// Two children whose anchors, sizes and margins all differ in x and y, so that a swapped axis,
// field or sign moves one of them: a 40 x 30 child anchored at (0.2, 0.7) with margins left 3,
// top 5, right 7, bottom 11, then a 60 x 20 child anchored at (0.9, 0.1) with margins 2, 4, 6, 8.
struct LinearCase
{
    const char* name;
    // Given to both children, so a row of the table checks two different anchors under the same
    // gravity.
    ui::LinearLayoutParameter::LinearGravity gravity;
    // Expected position of the anchor point, margins included; the same holds for second.
    Vec2 first;
    Vec2 second;
};

// Runs one LinearCase for a row or a column; only the type and the size of the layout differ
// between the two callers. The comparison goes through expectAt because anchors such as 0.2 and
// 0.7 have no exact float value.
void layOutTwoChildren(ui::Layout::Type type, float w, float h, const LinearCase& each)
{
    SCOPED_TRACE(each.name);
    ui::Layout* layout = layoutOf(type, w, h);
    ui::Widget* first = sizedChild(40, 30, Vec2(0.2f, 0.7f));
    ui::Widget* second = sizedChild(60, 20, Vec2(0.9f, 0.1f));
    layout->addChild(first);
    layout->addChild(second);
    // The four margins differ within a child and between the children, so taking the wrong one
    // gives a wrong number.
    linearOf(first)->setMargin(ui::Margin(3, 5, 7, 11));
    linearOf(second)->setMargin(ui::Margin(2, 4, 6, 8));
    linearOf(first)->setGravity(each.gravity);
    linearOf(second)->setGravity(each.gravity);
    layout->doLayout();
    expectAt(first->getPosition(), each.first);
    expectAt(second->getPosition(), each.second);
}

// Gravities that belong to a column act like NONE here, which is the top. The top margin is
// subtracted whatever the gravity: bottom gives 21 - 5 = 16 and 2 - 4 = -2, centred 106 - 5 = 101
// and 92 - 4 = 88. The bottom margins 11 and 8 have no part in a row.
TEST(LinearLayoutManagerTest, RowsPlaceAnchorsSizesAndMarginsOfEachGravity)
{
    using Gravity = ui::LinearLayoutParameter::LinearGravity;
    // In a 300 x 200 row. x: 0 + 0.2 * 40 + 3 = 11; the line goes on at 11 - 8 + 40 + 7 = 50, so
    // 50 + 0.9 * 60 + 2 = 106. y, less the top margin: top 200 - 0.3 * 30 = 191 and 200 - 0.9 * 20
    // = 182; bottom 0.7 * 30 = 21 and 0.1 * 20 = 2; centred 100 - 30 * (0.5 - 0.7) = 106 and
    // 100 - 20 * (0.5 - 0.1) = 92.
    const std::vector<LinearCase> cases = {
        {"none", Gravity::NONE, Vec2(11, 186), Vec2(106, 178)},
        {"top", Gravity::TOP, Vec2(11, 186), Vec2(106, 178)},
        {"left, a column's gravity", Gravity::LEFT, Vec2(11, 186), Vec2(106, 178)},
        {"right, a column's gravity", Gravity::RIGHT, Vec2(11, 186), Vec2(106, 178)},
        {"centred horizontally, a column's gravity", Gravity::CENTER_HORIZONTAL, Vec2(11, 186), Vec2(106, 178)},
        {"bottom", Gravity::BOTTOM, Vec2(11, 16), Vec2(106, -2)},
        {"centred vertically", Gravity::CENTER_VERTICAL, Vec2(11, 101), Vec2(106, 88)},
    };
    for (const LinearCase& each : cases)
        layOutTwoChildren(ui::Layout::Type::HORIZONTAL, 300, 200, each);
}

// The mirror of the row test: gravities that belong to a row act like NONE, which is the left
// edge. The left margin is added even at the right edge, 168 + 3 = 171 and 194 + 2 = 196, and when
// centred, 88 + 3 = 91 and 124 + 2 = 126. The right margins 7 and 6 have no part in a column.
TEST(LinearLayoutManagerTest, ColumnsPlaceAnchorsSizesAndMarginsOfEachGravity)
{
    using Gravity = ui::LinearLayoutParameter::LinearGravity;
    // In a 200 x 300 column. y: 300 - 0.3 * 30 - 5 = 286; the line goes on at 286 - 21 - 11 = 254,
    // so 254 - 0.9 * 20 - 4 = 232. x, plus the left margin: left 0.2 * 40 = 8 and 0.9 * 60 = 54;
    // right 200 - 0.8 * 40 = 168 and 200 - 0.1 * 60 = 194; centred 100 - 40 * (0.5 - 0.2) = 88
    // and 100 - 60 * (0.5 - 0.9) = 124.
    const std::vector<LinearCase> cases = {
        {"none", Gravity::NONE, Vec2(11, 286), Vec2(56, 232)},
        {"left", Gravity::LEFT, Vec2(11, 286), Vec2(56, 232)},
        {"top, a row's gravity", Gravity::TOP, Vec2(11, 286), Vec2(56, 232)},
        {"bottom, a row's gravity", Gravity::BOTTOM, Vec2(11, 286), Vec2(56, 232)},
        {"centred vertically, a row's gravity", Gravity::CENTER_VERTICAL, Vec2(11, 286), Vec2(56, 232)},
        {"right", Gravity::RIGHT, Vec2(171, 286), Vec2(196, 232)},
        {"centred horizontally", Gravity::CENTER_HORIZONTAL, Vec2(91, 286), Vec2(126, 232)},
    };
    for (const LinearCase& each : cases)
        layOutTwoChildren(ui::Layout::Type::VERTICAL, 200, 300, each);
}

// A pass that has already run must not keep the next one from seeing a changed set of children.
// The overloads of addChild are tried one by one, because each of them has to lead to the same
// placement.
TEST(LinearLayoutManagerTest, AChildAddedOrRemovedAfterALayoutPassIsPlacedAtTheNext)
{
    using Add = void (*)(ui::Layout*, ui::Widget*);
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        Add add;
    };
    // Where an order is given it is 0, and the new child is still expected below the first one,
    // not above it.
    const Case cases[] = {
        {"child", [](ui::Layout* l, ui::Widget* w) { l->addChild(w); }},
        {"child and order", [](ui::Layout* l, ui::Widget* w) { l->addChild(w, 0); }},
        {"child, order and tag", [](ui::Layout* l, ui::Widget* w) { l->addChild(w, 0, 7); }},
        {"child, order and name", [](ui::Layout* l, ui::Widget* w) { l->addChild(w, 0, "second"); }},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        // The column of the test above, the second child coming after a pass.
        ui::Layout* layout = layoutOf(ui::Layout::Type::VERTICAL, 200, 300);
        ui::Widget* first = sizedChild(40, 30, Vec2(0.2f, 0.7f));
        layout->addChild(first);
        linearOf(first)->setMargin(ui::Margin(3, 5, 7, 11));
        // This pass settles the layout with one child, so that what follows is a change to a
        // finished layout and not part of its first pass.
        layout->doLayout();
        expectAt(first->getPosition(), Vec2(11, 286));

        ui::Widget* second = sizedChild(60, 20, Vec2(0.9f, 0.1f));
        each.add(layout, second);
        // Set after the child is added, because adding it is what supplies the linear parameter.
        linearOf(second)->setMargin(ui::Margin(2, 4, 6, 8));
        layout->doLayout();
        expectAt(second->getPosition(), Vec2(56, 232));

        // Without the first, the second moves up to the top: 300 - 0.9 * 20 - 4 = 278.
        layout->removeChild(first);
        layout->doLayout();
        // x stays at 0.9 * 60 + 2 = 56, as only the vertical stacking depends on the removed
        // child.
        expectAt(second->getPosition(), Vec2(56, 278));
    }
}

// A column skips two sorts of children: a plain Node, which is no widget, and a widget whose
// parameter is of another kind. Both start at positions the column would not give them, so staying
// put can be told from being placed.
TEST(LinearLayoutManagerTest, ChildrenWithoutALinearParameterStayPut)
{
    ui::Layout* layout = layoutOf(ui::Layout::Type::VERTICAL, 200, 300);
    Node* plain = Node::create();
    plain->setPosition(Vec2(7, 7));
    ui::Widget* widget = sizedChild(10, 10);
    widget->setPosition(Vec2(3, 3));
    layout->addChild(plain);
    layout->addChild(widget);
    // Replaces the linear parameter that the column supplied when the widget was added; done
    // before addChild, there would be nothing yet to replace.
    widget->setLayoutParameter(ui::RelativeLayoutParameter::create());
    layout->doLayout();
    EXPECT_EQ(plain->getPosition(), Vec2(7, 7));
    EXPECT_EQ(widget->getPosition(), Vec2(3, 3));
}

// A margin counts only on the side the child is aligned to: left 0 + 1 = 1, right 200 - 20 - 3 =
// 177, top 100 - 10 - 2 = 88, bottom 0 + 4 = 4. On a centred axis no margin is applied: (200 - 20)
// / 2 = 90 and (100 - 10) / 2 = 45.
TEST(RelativeLayoutManagerTest, ParentAlignsPlaceAgainstTheEdges)
{
    using Align = ui::RelativeLayoutParameter::RelativeAlign;
    struct AlignCase
    {
        Align align;
        Vec2 position;
    };
    // A 20 x 10 child anchored at its bottom left in a 200 x 100 layout, margins 1, 2, 3, 4.
    const std::vector<AlignCase> cases = {
        {Align::NONE, Vec2(1, 88)},
        {Align::PARENT_TOP_LEFT, Vec2(1, 88)},
        {Align::PARENT_TOP_CENTER_HORIZONTAL, Vec2(90, 88)},
        {Align::PARENT_TOP_RIGHT, Vec2(177, 88)},
        {Align::PARENT_LEFT_CENTER_VERTICAL, Vec2(1, 45)},
        {Align::CENTER_IN_PARENT, Vec2(90, 45)},
        {Align::PARENT_RIGHT_CENTER_VERTICAL, Vec2(177, 45)},
        {Align::PARENT_LEFT_BOTTOM, Vec2(1, 4)},
        {Align::PARENT_BOTTOM_CENTER_HORIZONTAL, Vec2(90, 4)},
        {Align::PARENT_RIGHT_BOTTOM, Vec2(177, 4)},
    };
    for (const AlignCase& test : cases)
    {
        // A failing case is named by the number of its enum value.
        SCOPED_TRACE(static_cast<int>(test.align));
        ui::Layout* layout = layoutOf(ui::Layout::Type::RELATIVE, 200, 100);
        ui::Widget* child = sizedChild(20, 10, Vec2::ZERO);
        layout->addChild(child);
        relativeOf(child)->setAlign(test.align);
        relativeOf(child)->setMargin(ui::Margin(1, 2, 3, 4));
        layout->doLayout();
        EXPECT_EQ(child->getPosition(), test.position);
    }
}

// Two rows traced: above with left align is x 120 + 8 + 3 = 131 and y 110 + 21 + 11 = 142; left of
// with top align is x 120 - 32 - 7 = 81 and y 110 - 9 - 5 = 96. Centring on the sibling uses the
// middle of its box, (150, 100), and not its anchor point (174, 92), so x is 150 - 0.3 * 40 = 138.
TEST(RelativeLayoutManagerTest, EveryAlignPlacesAnAnchoredChildWithItsMargins)
{
    using Align = ui::RelativeLayoutParameter::RelativeAlign;
    struct AlignCase
    {
        Align align;
        Vec2 position;
    };
    // In a 300 x 200 layout, a 40 x 30 child anchored at (0.2, 0.7), margins left 3, top 5,
    // right 7, bottom 11: ap.x * w = 8, (1 - ap.x) * w = 32, ap.y * h = 21, (1 - ap.y) * h = 9.
    // The sibling: 60 x 20 anchored at (0.9, 0.1), centred at (174, 92), so left 120, right 180,
    // bottom 90, top 110. Positions from the align table, then the margins.
    const std::vector<AlignCase> cases = {
        {Align::NONE, Vec2(11, 186)},
        {Align::PARENT_TOP_LEFT, Vec2(11, 186)},
        {Align::PARENT_TOP_CENTER_HORIZONTAL, Vec2(138, 186)},
        {Align::PARENT_TOP_RIGHT, Vec2(261, 186)},
        {Align::PARENT_LEFT_CENTER_VERTICAL, Vec2(11, 106)},
        {Align::CENTER_IN_PARENT, Vec2(138, 106)},
        {Align::PARENT_RIGHT_CENTER_VERTICAL, Vec2(261, 106)},
        {Align::PARENT_LEFT_BOTTOM, Vec2(11, 32)},
        {Align::PARENT_BOTTOM_CENTER_HORIZONTAL, Vec2(138, 32)},
        {Align::PARENT_RIGHT_BOTTOM, Vec2(261, 32)},
        {Align::LOCATION_ABOVE_LEFTALIGN, Vec2(131, 142)},
        {Align::LOCATION_ABOVE_CENTER, Vec2(138, 142)},
        {Align::LOCATION_ABOVE_RIGHTALIGN, Vec2(141, 142)},
        {Align::LOCATION_LEFT_OF_TOPALIGN, Vec2(81, 96)},
        {Align::LOCATION_LEFT_OF_CENTER, Vec2(81, 106)},
        {Align::LOCATION_LEFT_OF_BOTTOMALIGN, Vec2(81, 122)},
        {Align::LOCATION_RIGHT_OF_TOPALIGN, Vec2(191, 96)},
        {Align::LOCATION_RIGHT_OF_CENTER, Vec2(191, 106)},
        {Align::LOCATION_RIGHT_OF_BOTTOMALIGN, Vec2(191, 122)},
        {Align::LOCATION_BELOW_LEFTALIGN, Vec2(131, 76)},
        {Align::LOCATION_BELOW_CENTER, Vec2(138, 76)},
        {Align::LOCATION_BELOW_RIGHTALIGN, Vec2(141, 76)},
    };
    for (const AlignCase& test : cases)
    {
        SCOPED_TRACE(static_cast<int>(test.align));
        ui::Layout* layout = layoutOf(ui::Layout::Type::RELATIVE, 300, 200);
        ui::Widget* child = sizedChild(40, 30, Vec2(0.2f, 0.7f));
        ui::Widget* sibling = sizedChild(60, 20, Vec2(0.9f, 0.1f));
        // The child comes before the sibling it refers to, so it can be placed only once the
        // sibling has been, later in the same pass.
        layout->addChild(child);
        layout->addChild(sibling);
        relativeOf(sibling)->setAlign(Align::CENTER_IN_PARENT);
        relativeOf(sibling)->setRelativeName("sibling");
        relativeOf(child)->setAlign(test.align);
        // Set for the parent aligns too, where the expected positions show that the name plays no
        // part.
        relativeOf(child)->setRelativeToWidgetName("sibling");
        relativeOf(child)->setMargin(ui::Margin(3, 5, 7, 11));
        layout->doLayout();
        // Checked first, because a misplaced sibling would put every sibling-relative position off
        // as well.
        expectAt(sibling->getPosition(), Vec2(174, 92));
        expectAt(child->getPosition(), test.position);
    }
}

// The dependent child is added first. The base ends at (0, 0) with a height of 20, so the child
// above it, sharing its left edge, belongs at (0, 20). The placed flag tells that the pass has
// dealt with it.
TEST(RelativeLayoutManagerTest, SiblingAlignsResolveWhateverTheChildOrder)
{
    using Align = ui::RelativeLayoutParameter::RelativeAlign;
    ui::Layout* layout = layoutOf(ui::Layout::Type::RELATIVE, 200, 100);
    ui::Widget* above = sizedChild(20, 10, Vec2::ZERO);
    ui::Widget* base = sizedChild(40, 20, Vec2::ZERO);
    layout->addChild(above);
    layout->addChild(base);
    relativeOf(base)->setAlign(Align::PARENT_LEFT_BOTTOM);
    relativeOf(base)->setRelativeName("base");
    relativeOf(above)->setAlign(Align::LOCATION_ABOVE_LEFTALIGN);
    relativeOf(above)->setRelativeToWidgetName("base");
    layout->doLayout();
    EXPECT_EQ(above->getPosition(), Vec2(0, 20));
    EXPECT_TRUE(relativeOf(above)->isPlaced());
}

// The children a and b each wait for the other, so neither can be placed and both keep their old
// position. The third names no sibling at all; it is laid out as if from the origin, with only the
// margins of its align applied: right 0 - 6 = -6, bottom 0 + 9 = 9.
TEST(RelativeLayoutManagerTest, CyclesStayAndAMissingSiblingGoesToTheMargins)
{
    using Align = ui::RelativeLayoutParameter::RelativeAlign;
    ui::Layout* layout = layoutOf(ui::Layout::Type::RELATIVE, 200, 100);
    ui::Widget* a = sizedChild(10, 10, Vec2::ZERO);
    ui::Widget* b = sizedChild(10, 10, Vec2::ZERO);
    ui::Widget* lonely = sizedChild(10, 10, Vec2::ZERO);
    for (ui::Widget* widget : {a, b, lonely})
    {
        // A starting point that no expected result shares, so that an untouched child can be
        // recognised.
        widget->setPosition(Vec2(33, 33));
        layout->addChild(widget);
    }
    relativeOf(a)->setRelativeName("a");
    relativeOf(a)->setRelativeToWidgetName("b");
    relativeOf(a)->setAlign(Align::LOCATION_BELOW_CENTER);
    relativeOf(b)->setRelativeName("b");
    relativeOf(b)->setRelativeToWidgetName("a");
    relativeOf(b)->setAlign(Align::LOCATION_BELOW_CENTER);
    relativeOf(lonely)->setAlign(Align::LOCATION_ABOVE_RIGHTALIGN);
    relativeOf(lonely)->setMargin(ui::Margin(0, 0, 6, 9));
    layout->doLayout();
    EXPECT_EQ(a->getPosition(), Vec2(33, 33));
    EXPECT_EQ(b->getPosition(), Vec2(33, 33));
    EXPECT_EQ(lonely->getPosition(), Vec2(-6, 9));
}

// Every child but the last depends on one added after it, so sweeping the children in order and
// placing what is ready would settle one link a sweep, 3000 sweeps in all. One doLayout has to be
// enough, at this depth as well.
TEST(RelativeLayoutManagerTest, ALongChainInReverseOrderAndDuplicateNamesSettleInOnePass)
{
    using Align = ui::RelativeLayoutParameter::RelativeAlign;
    constexpr int kChain = 3000;
    ui::Layout* layout = layoutOf(ui::Layout::Type::RELATIVE, 200, 100);
    std::vector<ui::Widget*> chain;
    // Child i sits left of child i + 1; the last sits at the right edge.
    for (int i = 0; i < kChain; ++i)
    {
        ui::Widget* widget = sizedChild(2, 2, Vec2::ZERO);
        layout->addChild(widget);
        relativeOf(widget)->setRelativeName(std::to_string(i));
        if (i + 1 < kChain)
        {
            // The name refers to a child that does not exist yet. That is allowed, as names are
            // looked up when the layout runs and not when they are set.
            relativeOf(widget)->setRelativeToWidgetName(std::to_string(i + 1));
            relativeOf(widget)->setAlign(Align::LOCATION_LEFT_OF_BOTTOMALIGN);
        }
        else
        {
            relativeOf(widget)->setAlign(Align::PARENT_RIGHT_BOTTOM);
        }
        chain.push_back(widget);
    }
    // A second child named like the last is ignored: the first of a name counts.
    ui::Widget* twin = sizedChild(2, 2, Vec2::ZERO);
    layout->addChild(twin);
    relativeOf(twin)->setRelativeName(std::to_string(kChain - 1));
    // Puts the twin at x = 0, far from the real end of the chain at 198. If the twin's name won,
    // child 2998 would land at -2 instead of 196.
    relativeOf(twin)->setAlign(Align::PARENT_LEFT_BOTTOM);
    layout->doLayout();
    // The last child is at 200 - 2 = 198 and each one before it 2 further left, down to 198 - 2 *
    // 2999 = -5800 for the first. The assertion ends the test at the first mismatch, since one
    // broken link shifts all those before it.
    for (int i = 0; i < kChain; ++i)
        ASSERT_EQ(chain[static_cast<size_t>(i)]->getPosition(), Vec2(static_cast<float>(198 - 2 * (kChain - 1 - i)), 0))
            << i;
}

// The placed flag belongs to a layout pass and not to the settings, so a clone starts without it.
// Copying between kinds carries over what both have, the margin, and leaves the target's own
// fields alone.
TEST(LayoutParameterTest, ClonesKeepTheirKindAndFieldsButNotThePlacedFlag)
{
    auto* relative = ui::RelativeLayoutParameter::create();
    relative->setAlign(ui::RelativeLayoutParameter::RelativeAlign::LOCATION_LEFT_OF_CENTER);
    relative->setRelativeName("me");
    relative->setRelativeToWidgetName("you");
    relative->setMargin(ui::Margin(1, 2, 3, 4));
    // Set on the source so that the false expected of the copy cannot simply be inherited.
    relative->setPlaced(true);
    // The cast yields null if the clone is of another kind, and the assertion below stops before
    // the null is used.
    auto* copy = dynamic_cast<ui::RelativeLayoutParameter*>(relative->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getAlign(), relative->getAlign());
    EXPECT_EQ(copy->getRelativeName(), "me");
    EXPECT_EQ(copy->getRelativeToWidgetName(), "you");
    EXPECT_TRUE(copy->getMargin().equals(ui::Margin(1, 2, 3, 4)));
    EXPECT_FALSE(copy->isPlaced());

    auto* linear = ui::LinearLayoutParameter::create();
    linear->copyProperties(relative);
    EXPECT_TRUE(linear->getMargin().equals(ui::Margin(1, 2, 3, 4)));
    EXPECT_EQ(linear->getGravity(), ui::LinearLayoutParameter::LinearGravity::NONE);
    // A null source must be tolerated; the parameter is used again two lines further down.
    linear->copyProperties(nullptr);
    EXPECT_EQ(ui::LayoutParameter::create()->getLayoutType(), ui::LayoutParameter::Type::NONE);
    EXPECT_EQ(linear->createCloneInstance()->getLayoutType(), ui::LayoutParameter::Type::LINEAR);
}

// Follows one child through changes of the layout's type. Without a type it gets no parameter; a
// row supplies a linear one to a child that is already there; a column uses the same kind and
// keeps it; a relative layout replaces it.
TEST(LayoutParameterTest, LayoutsSupplyTheParameterKindTheirTypeNeeds)
{
    ui::Layout* layout = ui::Layout::create();
    ui::Widget* child = ui::Widget::create();
    layout->addChild(child);
    EXPECT_EQ(child->getLayoutParameter(), nullptr);
    layout->setLayoutType(ui::Layout::Type::HORIZONTAL);
    ASSERT_NE(child->getLayoutParameter(), nullptr);
    EXPECT_EQ(child->getLayoutParameter()->getLayoutType(), ui::LayoutParameter::Type::LINEAR);
    // Kept to compare identity: going from row to column must leave the very same object in place,
    // and with it the gravity and margins set on it. It is not used after the change to RELATIVE,
    // which puts another parameter in its place.
    ui::LayoutParameter* linear = child->getLayoutParameter();
    layout->setLayoutType(ui::Layout::Type::VERTICAL);
    EXPECT_EQ(child->getLayoutParameter(), linear);
    layout->setLayoutType(ui::Layout::Type::RELATIVE);
    EXPECT_EQ(child->getLayoutParameter()->getLayoutType(), ui::LayoutParameter::Type::RELATIVE);
}

} // namespace
} // namespace tesmo::test
