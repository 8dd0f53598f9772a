/*
 * Drives a list view through its public calls. Items go in first, then a refresh or layout pass
 * turns the list's margin, direction and gravity into layout parameters on the items and a size
 * for the inner container. The early tests read those values back, the middle ones try refused
 * items, bad indices and clones, and the last ones send touches or let handlers remove the list
 * while it reports an event. The helpers that build the lists run no refresh themselves, so a test
 * asks for one before it reads margins or sizes.
 */
#include "ui/ListView.h"

#include "core/AutoreleasePool.h"
#include "core/PoolManager.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/RelativeLayoutParameter.h"
#include "ui/ScrollFixtures.h"
#include "ui/WidgetEventQueue.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using ListGravity = ui::LinearLayoutParameter::LinearGravity;

// A vertical list of 100 x 100 at (100, 100).
ui::ListView* listAt100()
{
    ui::ListView* list = ui::ListView::create();
    list->setContentSize(Size(100, 100));
    list->setPosition(Vec2(100, 100));
    return list;
}

// Sets the margin before the items go in and leaves refreshing to the caller. With a height of 40
// and a margin of 10 the content comes to 3 * 40 + 2 * 10 = 140.
ui::ListView* listOfThree(float itemHeight, float margin)
{
    ui::ListView* list = listAt100();
    list->setItemsMargin(margin);
    for (int i = 0; i < 3; ++i)
        list->pushBackCustomItem(scrollItem(100, itemHeight));
    return list;
}

// The cast gives null when the item has no parameter or one of another kind. Callers that
// dereference the result rely on the list having given the item a linear one.
ui::LinearLayoutParameter* listLinearOf(ui::Widget* item)
{
    return dynamic_cast<ui::LinearLayoutParameter*>(item->getLayoutParameter());
}

// Appends each event's number to the string, so that the order can be compared as text; a tap
// reads "01". The callback holds a reference, so the string has to be alive whenever the list
// reports an event.
void recordSelections(ui::ListView* list, std::string& events)
{
    list->addEventListener(ui::ListView::ccListViewCallback(
        [&events](Ref*, ui::ListView::EventType type) { events += std::to_string(static_cast<int>(type)); }));
}

class ListViewTest : public UiViewTest
{
};

TEST_F(ListViewTest, ItemsGetGapsGravityAndAContainerSizedToThem)
{
    ui::ListView* list = listOfThree(40, 10);
    // The items get a gravity of their own before the refresh, so the loop below can tell whether
    // the refresh overwrote it.
    for (ui::Widget* item : list->getItems())
        listLinearOf(item)->setGravity(ListGravity::RIGHT);
    list->refreshView();
    // Three heights of 40 and two gaps of 10 make 140; the width stays that of the list.
    EXPECT_EQ(list->getInnerContainerSize(), Size(100, 140));
    // The gap is stored as a top margin on the items after the first, so nothing is left above
    // item 0.
    const std::vector<float> tops = {0, 10, 10};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(listLinearOf(list->getItem(static_cast<ssize_t>(i)))->getMargin().top, tops[i]);
        // The default gravity belongs to rows, so a column leaves the items' own.
        EXPECT_EQ(listLinearOf(list->getItem(static_cast<ssize_t>(i)))->getGravity(), ListGravity::RIGHT);
    }
    // A horizontal gravity does apply to a column, and the refresh puts it in place of the RIGHT
    // set on the items.
    list->setGravity(ui::ListView::Gravity::CENTER_HORIZONTAL);
    list->refreshView();
    for (ui::Widget* item : list->getItems())
        EXPECT_EQ(listLinearOf(item)->getGravity(), ListGravity::CENTER_HORIZONTAL);
}

TEST_F(ListViewTest, ARowGetsLeftGapsAndTheRowGravities)
{
    ui::ListView* list = listAt100();
    list->setDirection(ui::ScrollView::Direction::HORIZONTAL);
    list->setItemsMargin(10);
    for (int i = 0; i < 3; ++i)
        list->pushBackCustomItem(scrollItem(40, 100));
    list->refreshView();
    // In a row the sum runs along the width, 3 * 40 + 2 * 10 = 140, while the height stays that of
    // the list.
    EXPECT_EQ(list->getInnerContainerSize(), Size(140, 100));
    const std::vector<float> lefts = {0, 10, 10};
    for (size_t i = 0; i < 3; ++i)
    {
        ui::LinearLayoutParameter* parameter = listLinearOf(list->getItem(static_cast<ssize_t>(i)));
        EXPECT_EQ(parameter->getMargin().left, lefts[i]);
        // The gap goes on one axis only; a top margin here would push the items down as well as
        // apart.
        EXPECT_EQ(parameter->getMargin().top, 0);
        // No gravity was set on this list, so this is the default that the column test saw left
        // unapplied.
        EXPECT_EQ(parameter->getGravity(), ListGravity::CENTER_VERTICAL);
    }
    list->setGravity(ui::ListView::Gravity::BOTTOM);
    list->refreshView();
    EXPECT_EQ(listLinearOf(list->getItem(2))->getGravity(), ListGravity::BOTTOM);
}

TEST_F(ListViewTest, EdgeCasesOfItemsAndSettings)
{
    {
        SCOPED_TRACE("an empty list gets a container of the view's size");
        ui::ListView* list = listAt100();
        list->setItemsMargin(10);
        // The margin counts between items, so with no items it must not change the size.
        list->refreshView();
        EXPECT_EQ(list->getInnerContainerSize(), Size(100, 100));
    }
    {
        SCOPED_TRACE("directions none and both are ignored");
        ui::ListView* list = listAt100();
        // The list starts as a column, so switching it to a row first makes a fall back to the
        // initial direction visible.
        list->setDirection(ui::ScrollView::Direction::HORIZONTAL);
        for (auto direction : {ui::ScrollView::Direction::BOTH, ui::ScrollView::Direction::NONE})
        {
            list->setDirection(direction);
            EXPECT_EQ(list->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
            EXPECT_EQ(list->getLayoutType(), ui::Layout::Type::HORIZONTAL);
        }
    }
    {
        SCOPED_TRACE("default items need a model");
        ui::ListView* list = listAt100();
        list->pushBackDefaultItem();
        list->insertDefaultItem(0);
        EXPECT_TRUE(list->getItems().empty());
    }
    {
        SCOPED_TRACE("indices outside the items change nothing");
        ui::ListView* list = listOfThree(40, 0);
        // A model is set so that the refusals below come from the index and not from having
        // nothing to clone.
        list->setItemModel(scrollItem(100, 40));
        for (ssize_t index : {ssize_t(-1), ssize_t(3)})
            list->removeItem(index);
        // With three items, 3 is the place just past the end. The removals use it because no item
        // sits there, while the insertions use 4 and 5, which would leave a hole.
        list->insertDefaultItem(-1);
        list->insertDefaultItem(4);
        list->insertCustomItem(scrollItem(10, 10), 5);
        EXPECT_EQ(list->getItems().size(), 3u);
        // The child count is checked beside the item list, since a widget added to one but not to
        // the other would put the two out of step.
        EXPECT_EQ(list->getChildrenCount(), 3);
        EXPECT_EQ(list->getItem(-1), nullptr);
        EXPECT_EQ(list->getItem(3), nullptr);
        EXPECT_EQ(list->getIndex(nullptr), -1);
        EXPECT_EQ(list->getIndex(scrollItem(1, 1)), -1);
    }
    {
        SCOPED_TRACE("a NaN or infinite margin changes nothing");
        ui::ListView* list = listOfThree(40, 5);
        // Refreshing and laying out first leaves no refresh pending, so the last check can show
        // that the bad margins did not ask for one.
        list->refreshView();
        list->doLayout();
        // NaN compares unequal to everything, itself included, so a plain test for a changed value
        // would let it through.
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
            list->setItemsMargin(bad);
        EXPECT_EQ(list->getItemsMargin(), 5);
        EXPECT_FALSE(list->isRefreshViewDirty());
    }
    {
        SCOPED_TRACE("a parameter of another kind is replaced by a linear one");
        ui::ListView* list = listAt100();
        ui::Layout* item = scrollItem(100, 40);
        // The parameter is set before the item goes in, and no refresh follows, so the swap has to
        // happen while the item is being added.
        item->setLayoutParameter(ui::RelativeLayoutParameter::create());
        list->pushBackCustomItem(item);
        ASSERT_NE(listLinearOf(item), nullptr);
    }
}

TEST_F(ListViewTest, InsertingAtTheFrontMovesTheGapAndTheDrawingOrder)
{
    ui::ListView* list = listOfThree(40, 10);
    ui::Widget* formerFirst = list->getItem(0);
    ui::Layout* inserted = scrollItem(100, 40);
    list->insertCustomItem(inserted, 0);
    list->doLayout();
    EXPECT_EQ(list->getIndex(inserted), 0);
    // The gap follows the position and not the item: the new first item has 0, and the one that
    // had 0 now has 10.
    EXPECT_EQ(listLinearOf(inserted)->getMargin().top, 0);
    EXPECT_EQ(inserted->getLocalZOrder(), 0);
    EXPECT_EQ(listLinearOf(formerFirst)->getMargin().top, 10);
    EXPECT_EQ(formerFirst->getLocalZOrder(), 1);
    // Four heights of 40 and three gaps of 10 make 190.
    EXPECT_EQ(list->getInnerContainerSize(), Size(100, 190));
}

TEST_F(ListViewTest, ItemsThatAreNullOrHaveAParentAreRefused)
{
    ui::ListView* list = listOfThree(40, 0);
    ui::ListView* other = listOfThree(40, 0);
    ui::Widget* own = list->getItem(1);
    ui::Widget* foreign = other->getItem(0);
    list->pushBackCustomItem(own);
    // Inserting an item the list already holds must not move it either, so its index stays 1
    // below.
    list->insertCustomItem(own, 0);
    list->pushBackCustomItem(foreign);
    list->insertCustomItem(foreign, 1);
    list->pushBackCustomItem(nullptr);
    list->insertCustomItem(nullptr, 0);
    EXPECT_EQ(list->getItems().size(), 3u);
    EXPECT_EQ(list->getIndex(own), 1);
    EXPECT_EQ(foreign->getParent(), other->getInnerContainer());
    EXPECT_EQ(other->getItems().size(), 3u);

    // A list made without init has no container, so nothing becomes an item.
    auto* bare = new ui::ListView();
    ui::Layout* item = scrollItem(10, 10);
    bare->addChild(item);
    bare->pushBackCustomItem(scrollItem(10, 10));
    bare->insertCustomItem(scrollItem(10, 10), 0);
    bare->setItemModel(item);
    bare->pushBackDefaultItem();
    bare->insertDefaultItem(0);
    bare->refreshView();
    bare->doLayout();
    EXPECT_TRUE(bare->getItems().empty());
    EXPECT_EQ(item->getParent(), nullptr);
    // Given again the model it alone holds, the list keeps it.
    ui::Layout* model = ui::Layout::create();
    bare->setItemModel(model);
    // Clearing the pool drops the reference that create() left there, which makes the list's own
    // the last one. A setter that released the old model before retaining the new one would then
    // free it in the next call. Pooled objects made earlier may go here too, so the test uses none
    // of them afterwards.
    PoolManager::getInstance()->getCurrentPool()->clear();
    bare->setItemModel(model);
    EXPECT_EQ(model->getReferenceCount(), 1u);
    // The list was made with new and put in no pool, so the test has to give up its reference by
    // hand.
    bare->release();
}

TEST_F(ListViewTest, ACloneHasClonedItemsAndTheSameMarginAndGravity)
{
    ui::ListView* list = listOfThree(40, 7);
    list->setGravity(ui::ListView::Gravity::RIGHT);
    ui::Widget* copy = list->clone();
    auto* clone = dynamic_cast<ui::ListView*>(copy);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->getItems().size(), 3u);
    // Three and not six: an item must not be cloned once as a child and again as an item.
    EXPECT_EQ(clone->getChildrenCount(), 3);
    for (ssize_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(clone->getItem(i), list->getItem(i));
        EXPECT_EQ(clone->getItem(i)->getParent(), clone->getInnerContainer());
    }
    EXPECT_EQ(clone->getItemsMargin(), 7);
    EXPECT_EQ(clone->getGravity(), ui::ListView::Gravity::RIGHT);
    EXPECT_EQ(clone->getLayoutType(), ui::Layout::Type::VERTICAL);
    clone->refreshView();
    // Three heights of 40 and two gaps of 7 make 134, so the copied margin is really applied.
    EXPECT_EQ(clone->getInnerContainerSize(), Size(100, 134));
}

TEST_F(ListViewTest, TouchingAnItemSelectsItAndADragEndsWithoutTheEndEvent)
{
    struct SelectionCase
    {
        const char* name;
        bool nestedButton;
        // Distance the finger moves along y, not a target position; at 0 no move is sent at all.
        float moveTo;
        std::string events;
    };
    const std::vector<SelectionCase> cases = {
        {"tap on an item", false, 0, "01"},
        {"tap on a button inside an item", true, 0, "01"},
        {"drag of 20 points", false, 20, "0"},
    };
    for (const SelectionCase& each : cases)
    {
        SCOPED_TRACE(each.name);
        ui::ListView* list = listOfThree(40, 0);
        // The button has the item's full size, so it lies under the finger and the list must learn
        // of the touch through a nested child.
        if (each.nestedButton)
            list->getItem(1)->addChild(touchableWidget(0, 0, 100, 40));
        std::string events;
        recordSelections(list, events);
        show(list);
        // The items stack down from the top: item 1 covers y 120..160 in the scene.
        touchBegin(150, 140);
        if (each.moveTo != 0)
            touchMove(150, 140 + each.moveTo);
        touchEnd(150, 140 + each.moveTo);
        EXPECT_EQ(events, each.events);
        // The index reads 1 after the drag too, although no end event was reported.
        EXPECT_EQ(list->getCurSelectedIndex(), 1);
    }
}

TEST_F(ListViewTest, AnItemsHandlerMayFreeTheListItIsAddedToOrRemovedFrom)
{
    // The flag is true for the calls that remove a child and false for those that add one. The
    // container arrives as a Node pointer, and the casts are valid because the factory below makes
    // list views.
    const ContainerFreeingCase cases[] = {
        {"pushed back", false, [](Node* l, ui::Widget* c) { static_cast<ui::ListView*>(l)->pushBackCustomItem(c); }},
        {"inserted", false, [](Node* l, ui::Widget* c) { static_cast<ui::ListView*>(l)->insertCustomItem(c, 0); }},
        {"added with a tag", false, [](Node* l, ui::Widget* c) { static_cast<ui::ListView*>(l)->addChild(c, 0, 5); }},
        {"added with a name", false,
         [](Node* l, ui::Widget* c) { static_cast<ui::ListView*>(l)->addChild(c, 0, "item"); }},
        {"removed by index", true, [](Node* l, ui::Widget*) { static_cast<ui::ListView*>(l)->removeItem(0); }},
        {"all removed", true, [](Node* l, ui::Widget*) { static_cast<ui::ListView*>(l)->removeAllChildren(); }},
    };
    for (const ContainerFreeingCase& each : cases)
        runWhileAChildsHandlerFreesItsContainer(director, each, [] { return ui::ListView::create(); });
}

TEST_F(ListViewTest, HandlersMayRemoveTheirListOnASelectionsEnd)
{
    ui::ListView* list = listOfThree(40, 0);
    int calls = 0;
    list->addEventListener(ui::ListView::ccListViewCallback(
        [&calls](Ref* sender, ui::ListView::EventType type)
        {
            // The start of the selection is let through without action, so that the list is still
            // in the scene when the end is reported.
            if (type != ui::ListView::EventType::ON_SELECTED_ITEM_END)
                return;
            ++calls;
            static_cast<ui::ListView*>(sender)->removeFromParent();
        }));
    show(list);
    tap(150, 140);
    EXPECT_EQ(calls, 1);
    // Another pass runs with the list gone, so that a pointer to it left behind in the scene or
    // the touch handling would be used here.
    pass();
}

TEST_F(ListViewTest, AScrollingHandlerRemovingItsListHearsTheFirstLayoutPassAtTheNextUpdate)
{
    ui::ListView* list = listOfThree(40, 0);
    int calls = 0;
    bool heardDuringAVisit = false;
    // The qualified name reaches the scroll view's listener, which the list view's function of the
    // same name hides.
    list->ui::ScrollView::addEventListener(ui::ScrollView::ccScrollViewCallback(
        [&calls, &heardDuringAVisit](Ref* sender, ui::ScrollView::EventType type)
        {
            if (type != ui::ScrollView::EventType::SCROLLING)
                return;
            ++calls;
            // Kept as a running OR, so a single call during a visit is remembered even if later
            // ones come outside it.
            heardDuringAVisit = heardDuringAVisit || ui::WidgetEventQueue::isVisitRunning();
            auto* self = static_cast<ui::ListView*>(sender);
            // The guard keeps a repeated event from removing a list that has already left its
            // parent; the count below would still reveal the repeat.
            if (self->getParent() != nullptr)
                self->removeFromParent();
        }));
    Scene* scene = show(list);
    pass();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(heardDuringAVisit);
    EXPECT_EQ(scene->getChildrenCount(), 0);
    // Nothing may stay in the queue, or an event would still be waiting for a list that has been
    // removed.
    EXPECT_EQ(ui::WidgetEventQueue::getHeldCount(), 0u);
}

} // namespace
} // namespace tesmo::test
