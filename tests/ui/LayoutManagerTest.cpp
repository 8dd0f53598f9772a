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

ui::Widget* sizedChild(float w, float h, const Vec2& anchor = Vec2(0.5f, 0.5f))
{
    ui::Widget* widget = ui::Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(w, h));
    widget->setAnchorPoint(anchor);
    return widget;
}

ui::Layout* layoutOf(ui::Layout::Type type, float w, float h)
{
    ui::Layout* layout = ui::Layout::create();
    layout->setContentSize(Size(w, h));
    layout->setLayoutType(type);
    return layout;
}

ui::LinearLayoutParameter* linearOf(ui::Widget* widget)
{
    return static_cast<ui::LinearLayoutParameter*>(widget->getLayoutParameter());
}

ui::RelativeLayoutParameter* relativeOf(ui::Widget* widget)
{
    return static_cast<ui::RelativeLayoutParameter*>(widget->getLayoutParameter());
}

struct ColumnCase
{
    const char* name;
    ui::LinearLayoutParameter::LinearGravity gravity;
    float secondTopMargin;
    float firstBottomMargin;
    std::vector<Vec2> centres;
};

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
            linearOf(children.back())->setGravity(column.gravity);
        }
        linearOf(children[1])->setMargin(ui::Margin(0, column.secondTopMargin, 0, 0));
        linearOf(children[0])->setMargin(ui::Margin(0, 0, 0, column.firstBottomMargin));
        layout->doLayout();
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(children[i]->getPosition(), column.centres[i]) << "child " << i;
    }
}

TEST(LinearLayoutManagerTest, RowsRunFromTheLeftAndBottomGravityStillTakesTheTopMargin)
{
    ui::Layout* layout = layoutOf(ui::Layout::Type::HORIZONTAL, 300, 200);
    ui::Widget* first = sizedChild(100, 50, Vec2::ZERO);
    ui::Widget* second = sizedChild(100, 50, Vec2::ZERO);
    layout->addChild(first);
    layout->addChild(second);
    linearOf(first)->setMargin(ui::Margin(0, 0, 20, 0));
    linearOf(second)->setGravity(ui::LinearLayoutParameter::LinearGravity::BOTTOM);
    linearOf(second)->setMargin(ui::Margin(0, 8, 0, 0));
    layout->doLayout();
    EXPECT_EQ(first->getPosition(), Vec2(0, 150));
    EXPECT_EQ(second->getPosition(), Vec2(120, -8));
}

TEST(LinearLayoutManagerTest, ChildrenWithoutALinearParameterStayPut)
{
    ui::Layout* layout = layoutOf(ui::Layout::Type::VERTICAL, 200, 300);
    Node* plain = Node::create();
    plain->setPosition(Vec2(7, 7));
    ui::Widget* widget = sizedChild(10, 10);
    widget->setPosition(Vec2(3, 3));
    layout->addChild(plain);
    layout->addChild(widget);
    widget->setLayoutParameter(ui::RelativeLayoutParameter::create());
    layout->doLayout();
    EXPECT_EQ(plain->getPosition(), Vec2(7, 7));
    EXPECT_EQ(widget->getPosition(), Vec2(3, 3));
}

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

TEST(RelativeLayoutManagerTest, CyclesStayAndAMissingSiblingGoesToTheMargins)
{
    using Align = ui::RelativeLayoutParameter::RelativeAlign;
    ui::Layout* layout = layoutOf(ui::Layout::Type::RELATIVE, 200, 100);
    ui::Widget* a = sizedChild(10, 10, Vec2::ZERO);
    ui::Widget* b = sizedChild(10, 10, Vec2::ZERO);
    ui::Widget* lonely = sizedChild(10, 10, Vec2::ZERO);
    for (ui::Widget* widget : {a, b, lonely})
    {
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
    relativeOf(twin)->setAlign(Align::PARENT_LEFT_BOTTOM);
    layout->doLayout();
    for (int i = 0; i < kChain; ++i)
        ASSERT_EQ(chain[static_cast<size_t>(i)]->getPosition(), Vec2(static_cast<float>(198 - 2 * (kChain - 1 - i)), 0))
            << i;
}

TEST(LayoutParameterTest, ClonesKeepTheirKindAndFieldsButNotThePlacedFlag)
{
    auto* relative = ui::RelativeLayoutParameter::create();
    relative->setAlign(ui::RelativeLayoutParameter::RelativeAlign::LOCATION_LEFT_OF_CENTER);
    relative->setRelativeName("me");
    relative->setRelativeToWidgetName("you");
    relative->setMargin(ui::Margin(1, 2, 3, 4));
    relative->setPlaced(true);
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
    linear->copyProperties(nullptr);
    EXPECT_EQ(ui::LayoutParameter::create()->getLayoutType(), ui::LayoutParameter::Type::NONE);
    EXPECT_EQ(linear->createCloneInstance()->getLayoutType(), ui::LayoutParameter::Type::LINEAR);
}

TEST(LayoutParameterTest, LayoutsSupplyTheParameterKindTheirTypeNeeds)
{
    ui::Layout* layout = ui::Layout::create();
    ui::Widget* child = ui::Widget::create();
    layout->addChild(child);
    EXPECT_EQ(child->getLayoutParameter(), nullptr);
    layout->setLayoutType(ui::Layout::Type::HORIZONTAL);
    ASSERT_NE(child->getLayoutParameter(), nullptr);
    EXPECT_EQ(child->getLayoutParameter()->getLayoutType(), ui::LayoutParameter::Type::LINEAR);
    ui::LayoutParameter* linear = child->getLayoutParameter();
    layout->setLayoutType(ui::Layout::Type::VERTICAL);
    EXPECT_EQ(child->getLayoutParameter(), linear);
    layout->setLayoutType(ui::Layout::Type::RELATIVE);
    EXPECT_EQ(child->getLayoutParameter()->getLayoutType(), ui::LayoutParameter::Type::RELATIVE);
}

} // namespace
} // namespace tesmo::test
