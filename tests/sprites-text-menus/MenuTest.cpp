/*
 * Drives whole menus from outside: touches sent to the view reach the menu, which selects,
 * unselects and activates its items, and layout calls move its children. Most touch cases read the
 * outcome from the fixture's log, where LoggingMenuItem writes each event, so the order of entries
 * is checked too. They need the menu in a running scene before the first touch. The layout cases
 * show nothing and compare child positions, measured from the menu's origin.
 */
#include "sprites-text-menus/Menu.h"

#include "MenuFixtures.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerTouchOneByOne.h"
#include "core/Layer.h"
#include "sprites-text-menus/MenuItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{

namespace
{

using Log = std::vector<std::string>;

// Items A and B, 100 x 50, side by side: A centred at menu (-100, 0), B at (100, 0).
struct TwoItemMenu
{
    Menu* menu = nullptr;
    LoggingMenuItem* a = nullptr;
    LoggingMenuItem* b = nullptr;
};

// The items keep the log pointer, so the log must outlive them. A covers x from -150 to -50 and B
// from 50 to 150, which leaves the menu's centre free. Nothing here retains the menu; a caller
// that needs it after its scene is gone must do so.
TwoItemMenu twoItemMenu(Log* log)
{
    TwoItemMenu made;
    made.a = LoggingMenuItem::make("A", log, Size(100, 50));
    made.b = LoggingMenuItem::make("B", log, Size(100, 50));
    made.a->setPosition(-100, 0);
    made.b->setPosition(100, 0);
    made.menu = Menu::create(made.a, made.b, nullptr);
    return made;
}

} // namespace

TEST_F(MenuTouches, ATouchIsClaimedOnlyOnAnEnabledVisibleItemOfAShownMenu)
{
    struct Case
    {
        const char* what;
        // Applied once the menu is shown, so the menu has to look at these states when the touch
        // arrives, not when it enters the scene.
        std::function<void(TwoItemMenu&, Node* parent)> change;
        bool claimed;
    };
    const std::vector<Case> cases = {
        {"on item A", [](TwoItemMenu&, Node*) {}, true},
        {"a disabled menu", [](TwoItemMenu& m, Node*) { m.menu->setEnabled(false); }, false},
        {"an invisible menu", [](TwoItemMenu& m, Node*) { m.menu->setVisible(false); }, false},
        {"a menu under an invisible parent", [](TwoItemMenu&, Node* parent) { parent->setVisible(false); }, false},
        {"a disabled item", [](TwoItemMenu& m, Node*) { m.a->setEnabled(false); }, false},
        {"an invisible item", [](TwoItemMenu& m, Node*) { m.a->setVisible(false); }, false},
    };
    for (const Case& c : cases)
    {
        log.clear();
        TwoItemMenu m = twoItemMenu(&log);
        Node* parent = Node::create();
        parent->addChild(m.menu);
        int behind = 0;
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&behind](Touch*, Event*)
        {
            ++behind;
            // Counts the touch without claiming it.
            return false;
        };
        // A positive fixed priority comes after the listeners that follow the scene graph, so this
        // one hears just the touches the menu leaves unclaimed.
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        showRoot(parent);
        c.change(m, parent);

        tap(kCentreX - 100, kCentreY);

        // The item is unselected before it is activated, so a callback finds it already at rest.
        const Log expected = c.claimed ? Log{"A:selected", "A:unselected", "A:activate"} : Log{};
        EXPECT_EQ(log, expected) << c.what;
        EXPECT_EQ(behind, c.claimed ? 0 : 1) << c.what << ": a listener behind the menu";
        // The callback refers to a counter local to this round, so the listener must go before the
        // round ends.
        director->getEventDispatcher()->removeEventListener(listener);
    }
}

TEST_F(MenuTouches, ATouchOutsideEveryItemPassesToTheListenerBehind)
{
    TwoItemMenu m = twoItemMenu(&log);
    int behind = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&behind](Touch*, Event*)
    {
        ++behind;
        return false;
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    showRoot(m.menu);

    // The menu fills the window, so this point lies inside it but well above the items, which
    // reach only 25 up from the centre.
    tap(kCentreX, kCentreY + 200);

    EXPECT_TRUE(log.empty());
    EXPECT_EQ(behind, 1);
    EXPECT_EQ(m.menu->getState(), Menu::State::WAITING);
}

TEST_F(MenuTouches, TheFingerIsFollowedAcrossItemsAndOnlyTheLastIsActivated)
{
    TwoItemMenu m = twoItemMenu(&log);
    showRoot(m.menu);

    begin(kCentreX - 100, kCentreY);
    // The move has to unselect A before it selects B, so that two items are never selected
    // together. The touch then ends on B, and A is not activated though it was pressed first.
    move(kCentreX + 100, kCentreY);
    end(kCentreX + 100, kCentreY);
    EXPECT_EQ(log, (Log{"A:selected", "A:unselected", "B:selected", "B:unselected", "B:activate"}));

    log.clear();
    begin(kCentreX - 100, kCentreY);
    // Once the finger is off A there is no tracked item left, so lifting it adds nothing to the
    // log.
    move(kCentreX, kCentreY + 300);
    end(kCentreX, kCentreY + 300);
    EXPECT_EQ(log, (Log{"A:selected", "A:unselected"})) << "moving off every item activates nothing";
    EXPECT_EQ(m.menu->getState(), Menu::State::WAITING);

    log.clear();
    begin(kCentreX - 100, kCentreY);
    // Cancelling over the item still unselects it; only the activation is left out.
    cancel(kCentreX - 100, kCentreY);
    EXPECT_EQ(log, (Log{"A:selected", "A:unselected"})) << "a cancelled touch activates nothing";
}

TEST_F(MenuTouches, OfTwoOverlappingItemsTheLaterChildWins)
{
    auto* under = LoggingMenuItem::make("under", &log, Size(100, 100));
    auto* over = LoggingMenuItem::make("over", &log, Size(100, 100));
    over->setPosition(50, 0);
    Menu* menu = Menu::create(under, over, nullptr);
    showRoot(menu);

    // under covers x from -50 to 50 and over from 0 to 100, so 25 lies in both.
    tap(kCentreX + 25, kCentreY);

    EXPECT_EQ(log, (Log{"over:selected", "over:unselected", "over:activate"}));
}

TEST_F(MenuTouches, AnItemThatLeavesTheMenuWhileTrackedIsNeverActivated)
{
    struct Case
    {
        const char* what;
        std::function<void(TwoItemMenu&)> remove;
    };
    const std::vector<Case> cases = {
        {"removeChild", [](TwoItemMenu& m) { m.menu->removeChild(m.a, true); }},
        {"removeChild without cleanup", [](TwoItemMenu& m) { m.menu->removeChild(m.a, false); }},
        {"removeFromParent", [](TwoItemMenu& m) { m.a->removeFromParent(); }},
        {"removeChildByTag",
         [](TwoItemMenu& m)
         {
             m.a->setTag(7);
             m.menu->removeChildByTag(7);
         }},
        {"removeAllChildren", [](TwoItemMenu& m) { m.menu->removeAllChildren(); }},
        {"removeAllChildrenWithCleanup(false)", [](TwoItemMenu& m) { m.menu->removeAllChildrenWithCleanup(false); }},
    };
    for (const Case& c : cases)
    {
        log.clear();
        TwoItemMenu m = twoItemMenu(&log);
        // Most of these removals would otherwise leave the menu's reference as the last one to go,
        // and the item has to stay valid until the log is checked.
        m.a->retain();
        showRoot(m.menu);

        begin(kCentreX - 100, kCentreY);
        c.remove(m);
        end(kCentreX - 100, kCentreY);

        // Removal forgets the item without unselecting it, so even "A:unselected" is missing.
        // Lifting the finger then finds nothing to activate, and the menu is ready for the next
        // touch.
        EXPECT_EQ(log, (Log{"A:selected"})) << c.what;
        EXPECT_EQ(m.menu->getState(), Menu::State::WAITING) << c.what;
        m.a->release();
    }
}

TEST_F(MenuTouches, LeavingTheSceneWhileTrackingUnselectsTheItem)
{
    TwoItemMenu m = twoItemMenu(&log);
    // Replacing the scene gives up the old one with its children, and the menu is still read at
    // the end.
    m.menu->retain();
    showRoot(m.menu);

    begin(kCentreX - 100, kCentreY);
    director->replaceScene(Scene::create());
    // The new scene takes over in the next frame, and only then does the menu leave.
    pass();
    end(kCentreX - 100, kCentreY);

    // Unlike a removed item, A still belongs to the menu here and is unselected. The late end of
    // the touch adds nothing.
    EXPECT_EQ(log, (Log{"A:selected", "A:unselected"}));
    EXPECT_EQ(m.menu->getState(), Menu::State::WAITING);
    EXPECT_EQ(m.menu->getSelectedItem(), nullptr);
    m.menu->release();
}

TEST_F(MenuTouches, CallbacksThatRemoveTheirItemOrTheirMenuRunClean)
{
    for (const bool removeMenu : {false, true})
    {
        auto* item = MenuItem::create();
        item->setContentSize(Size(100, 50));
        Menu* menu = Menu::create(item, nullptr);
        int calls = 0;
        item->setCallback(
            [&calls, menu, removeMenu](Ref* sender)
            {
                ++calls;
                if (removeMenu)
                    menu->removeFromParent();
                else
                    static_cast<Node*>(static_cast<MenuItem*>(sender))->removeFromParent();
            });
        showRoot(menu);
        // Drops the pool's references, so the scene tree alone keeps the menu and the item. The
        // removal inside the callback can then destroy them while the activation is still under
        // way.
        drainPool();

        tap(kCentreX, kCentreY);
        pass();

        // Reads the local counter only, since the item and the menu may no longer exist.
        EXPECT_EQ(calls, 1) << (removeMenu ? "removing the menu" : "removing the item");
    }
}

// ---- Layouts ----

class MenuLayouts : public HeadlessView
{
protected:
    // Items of the sizes, in a menu that is not shown.
    Menu* menuOf(const std::vector<Size>& sizes)
    {
        Menu* menu = Menu::create();
        for (const Size& size : sizes)
        {
            auto* item = MenuItem::create();
            item->setContentSize(size);
            menu->addChild(item);
        }
        return menu;
    }

    static std::vector<Vec2> positions(Menu* menu)
    {
        std::vector<Vec2> found;
        for (Node* child : menu->getChildren())
            found.push_back(child->getPosition());
        return found;
    }

    static void expectPositions(Menu* menu, const std::vector<Vec2>& expected, const char* what)
    {
        const std::vector<Vec2> found = positions(menu);
        // Ends this helper on a mismatch, so the loop never reads past the shorter list.
        ASSERT_EQ(found.size(), expected.size()) << what;
        for (size_t i = 0; i < found.size(); ++i)
        {
            EXPECT_NEAR(found[i].x, expected[i].x, 0.01f) << what << " item " << i;
            EXPECT_NEAR(found[i].y, expected[i].y, 0.01f) << what << " item " << i;
        }
    }
};

TEST_F(MenuLayouts, AColumnAndARowAreCentredWithTheirPadding)
{
    Menu* column = menuOf({Size(10, 40), Size(10, 60), Size(10, 20)});
    // Heights 40, 60 and 20 with two gaps of 5 make 130, so the top is at 65. The centres follow
    // at 65 - 20 = 45, 20 - 30 = -10 and -45 - 10 = -55.
    column->alignItemsVerticallyWithPadding(5);
    expectPositions(column, {Vec2(0, 45), Vec2(0, -10), Vec2(0, -55)}, "vertical");

    Menu* row = menuOf({Size(40, 10), Size(60, 10), Size(20, 10)});
    // The layout has to use the scaled width, 30 instead of 60.
    row->getChildren().at(1)->setScale(0.5f);
    row->alignItemsHorizontally();
    // Widths 40, 30 and 20 with padding 5: 100 in all, from -50.
    expectPositions(row, {Vec2(-30, 0), Vec2(10, 0), Vec2(40, 0)}, "horizontal, scaled");

    Menu* empty = Menu::create();
    empty->alignItemsHorizontally();
    empty->alignItemsVertically();
    EXPECT_EQ(empty->getChildrenCount(), 0);
}

TEST_F(MenuLayouts, GridsPlaceItemsInRowsOrColumnsAcrossTheWindow)
{
    Menu* rows = menuOf({Size(40, 20), Size(40, 20), Size(40, 20)});
    // A row of two divides the width of 640 into thirds: 640 / 3 - 320 = -106.67. Two rows of 20
    // with a gap of 5 make 45, and the top edge lies at 22, half of that without the fraction.
    rows->alignItemsInColumns(2, 1);
    expectPositions(rows, {Vec2(-106.6667f, 12), Vec2(106.6667f, 12), Vec2(0, -13)}, "alignItemsInColumns(2, 1)");

    Menu* columns = menuOf({Size(40, 20), Size(40, 20), Size(40, 20)});
    // Here the counts are items per column: two in the first, one in the second. The columns are
    // 45 apart, an item's width of 40 plus 5.
    columns->alignItemsInRows(2, 1);
    expectPositions(columns, {Vec2(-25, -435), Vec2(-25, -465), Vec2(20, -460)}, "alignItemsInRows(2, 1)");

    Menu* six = menuOf(std::vector<Size>(6, Size(40, 20)));
    // The first two counts already place all six items, so the third is not needed and does not
    // make the call fail.
    six->alignItemsInColumns(3, 3, 3);
    std::vector<float> rowYs;
    for (const Vec2& position : positions(six))
        rowYs.push_back(position.y);
    EXPECT_EQ(rowYs, (std::vector<float>{12, 12, 12, -13, -13, -13})) << "trailing counts are ignored";
}

TEST_F(MenuLayouts, CountsThatDoNotFitTheItemsMoveNothing)
{
    // In turn: a zero among counts that add up to 3, too few places, a last group that stays
    // incomplete, a negative count that still adds up to 3, and no counts at all.
    const std::vector<std::vector<int>> badCounts = {{2, 0, 1}, {1, 1}, {2, 2}, {-1, 4}, {}};
    for (const std::vector<int>& counts : badCounts)
    {
        ValueVector values;
        for (int count : counts)
            values.emplace_back(count);
        for (const bool inRows : {false, true})
        {
            Menu* menu = menuOf({Size(40, 20), Size(40, 20), Size(40, 20)});
            // A common starting point that no layout would give, so even a partly applied layout
            // shows up.
            for (Node* child : menu->getChildren())
                child->setPosition(7, 7);
            if (inRows)
                menu->alignItemsInRowsWithArray(values);
            else
                menu->alignItemsInColumnsWithArray(values);
            expectPositions(menu, {Vec2(7, 7), Vec2(7, 7), Vec2(7, 7)}, inRows ? "in rows" : "in columns");
        }
    }
}

TEST_F(MenuLayouts, AMenuFillsTheWindowAroundItsCentre)
{
    Menu* menu = Menu::create();
    EXPECT_EQ(menu->getContentSize(), Size(kWidth, kHeight));
    EXPECT_EQ(menu->getPosition(), Vec2(kWidth / 2, kHeight / 2));
    // The position therefore places the menu's lower left corner, not its middle. That is why an
    // item at (0, 0) appears at the window's centre.
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(menu->getDescription(), "<Menu | Tag = -1>");

    auto* a = MenuItem::create();
    auto* b = MenuItem::create();
    // b comes after the null and is never added.
    Menu* upToNull = Menu::createWithItems(a, nullptr, b);
    EXPECT_EQ(upToNull->getChildrenCount(), 1) << "a null ends the list";
    EXPECT_EQ(Menu::create(nullptr)->getChildrenCount(), 0);
}

} // namespace tesmo::test
