/*
 * Checks how arrow keys move the focus between widgets in boxes, including ends, wrapping, empty
 * layouts and a destroyed focus holder. A test builds a row, focuses a widget, switches navigation
 * on, dispatches key events and then asks which widget holds the focus. That answer is shared by
 * all widgets, so any widget can be asked for it. The focus and the navigation switch outlive a
 * single row, so they are reset between cases and at the end of tests.
 */
#include "ui/Widget.h"

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventKeyboard.h"
#include "core/EventListenerFocus.h"
#include "core/PoolManager.h"
#include "ui/HBox.h"
#include "ui/Layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace tesmo::test
{
namespace
{

// press() casts these straight to KeyCode, so they must equal the enum's own values for the arrow
// keys.
constexpr int kKeyLeft = 156;
constexpr int kKeyRight = 157;
constexpr int kKeyUp = 158;
constexpr int kKeyDown = 159;

class FocusNavigationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Director::getInstance()->getEventDispatcher()->setEnabled(true);
        focusListener = EventListenerFocus::create();
        focusListener->onFocusChanged = [this](ui::Widget*, ui::Widget*) { ++focusEvents; };
        // The listener is tied to no node and its lambda captures this fixture, so TearDown has to
        // remove it before the fixture goes away.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(focusListener, 1);
    }

    void TearDown() override
    {
        // Some tests leave navigation on, so it is switched off here, before the rows are
        // released.
        ui::Widget::enableDpadNavigation(false);
        Director::getInstance()->getEventDispatcher()->removeEventListener(focusListener);
        for (ui::Widget* widget : kept)
            widget->release();
    }

    // A row of `count` focusable widgets 10 points apart.
    ui::HBox* row(int count, std::vector<ui::Widget*>& widgets)
    {
        ui::HBox* box = ui::HBox::create();
        // This retain is balanced by the release in TearDown. It keeps the row alive for the whole
        // test, and the raw pointers handed back in widgets rely on that.
        box->retain();
        kept.push_back(box);
        for (int i = 0; i < count; ++i)
        {
            ui::Widget* widget = ui::Widget::create();
            widget->setContentSize(Size(10, 10));
            box->addChild(widget);
            widgets.push_back(widget);
        }
        box->doLayout();
        return box;
    }

    void press(int keyCode)
    {
        // The event lives on the stack, so it is dispatched and finished within this call, and
        // callers can check the focus right after it.
        EventKeyboard event(static_cast<EventKeyboard::KeyCode>(keyCode), true);
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }

    EventListenerFocus* focusListener = nullptr;
    int focusEvents = 0;
    std::vector<ui::Widget*> kept;
};

TEST_F(FocusNavigationTest, TheRightKeyWalksARowAndStopsOrWrapsAtItsEnd)
{
    for (bool loop : {false, true})
    {
        SCOPED_TRACE(loop);
        std::vector<ui::Widget*> widgets;
        ui::HBox* box = row(3, widgets);
        box->setLoopFocus(loop);
        // With the middle widget out of the way, one key press must go from 0 straight to 2 and
        // count as a single focus change.
        widgets[1]->setFocusEnabled(false);
        widgets[0]->setFocused(true);
        ui::Widget::enableDpadNavigation(true);
        // Reset only now, so that focus changes from the setup above are not counted.
        focusEvents = 0;
        press(kKeyRight);
        EXPECT_TRUE(widgets[2]->isFocused());
        EXPECT_FALSE(widgets[0]->isFocused());
        EXPECT_EQ(focusEvents, 1);
        press(kKeyRight);
        EXPECT_EQ(widgets[0]->getCurrentFocusedWidget(), loop ? widgets[0] : widgets[2]);
        // This is none of the four arrow codes. No check follows, so the press only has to return.
        press(42);
        ui::Widget::enableDpadNavigation(false);
        // The focus ends on widget 0 when looping and on widget 2 when not, so both are cleared
        // before the next round.
        widgets[0]->setFocused(false);
        widgets[2]->setFocused(false);
    }
}

// In a row that does not loop, the keys across it and those past its ends keep the focus where it
// is; a second key then moves on from there.
TEST_F(FocusNavigationTest, KeysAcrossARowOrPastItsEndsKeepTheFocus)
{
    struct Case
    {
        int start;
        int firstKey;
        int afterFirst;
        int secondKey;
        int afterSecond;
    };
    // For example, {2, kKeyRight, 2, kKeyLeft, 1} starts on the last widget: right finds nothing
    // beyond it and stays at 2, then left moves to 1.
    const Case cases[] = {
        {0, kKeyLeft, 0, kKeyRight, 1},  {2, kKeyRight, 2, kKeyLeft, 1}, {1, kKeyUp, 1, kKeyRight, 2},
        {1, kKeyDown, 1, kKeyLeft, 0},   {1, kKeyLeft, 0, kKeyRight, 1}, {1, kKeyRight, 2, kKeyDown, 2},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << item.start << " keys " << item.firstKey << ", "
                                        << item.secondKey);
        std::vector<ui::Widget*> widgets;
        row(3, widgets);
        widgets[static_cast<size_t>(item.start)]->setFocused(true);
        ui::Widget::enableDpadNavigation(true);
        press(item.firstKey);
        EXPECT_EQ(widgets[0]->getCurrentFocusedWidget(), widgets[static_cast<size_t>(item.afterFirst)]);
        press(item.secondKey);
        EXPECT_EQ(widgets[0]->getCurrentFocusedWidget(), widgets[static_cast<size_t>(item.afterSecond)]);
        ui::Widget::enableDpadNavigation(false);
        // The focus may be on any of the three widgets by now, so the current holder is looked up
        // and cleared.
        if (ui::Widget* focused = widgets[0]->getCurrentFocusedWidget())
            focused->setFocused(false);
    }
}

// A box that holds the focus itself hands it to its first child that takes focus.
TEST_F(FocusNavigationTest, AFocusedBoxPassesTheFocusToItsFirstFocusableChild)
{
    std::vector<ui::Widget*> widgets;
    ui::HBox* box = row(3, widgets);
    widgets[0]->setFocusEnabled(false);
    box->setFocused(true);
    ui::Widget::enableDpadNavigation(true);
    press(kKeyRight);
    EXPECT_EQ(widgets[0]->getCurrentFocusedWidget(), widgets[1]);
    EXPECT_TRUE(widgets[1]->isFocused());
    EXPECT_FALSE(widgets[0]->isFocused());
    ui::Widget::enableDpadNavigation(false);
    if (ui::Widget* focused = widgets[0]->getCurrentFocusedWidget())
        focused->setFocused(false);
    // The box was focused directly, so its own flag is cleared as well as the child's.
    box->setFocused(false);
}

TEST_F(FocusNavigationTest, ALayoutHoldingOnlyAnEmptyLayoutEndsTheSearchWithTheFocusUnchanged)
{
    std::vector<ui::Widget*> widgets;
    ui::HBox* outer = row(1, widgets);
    ui::Layout* holder = ui::Layout::create();
    // The search can enter holder and the layout inside it but finds no widget to stop at, so it
    // has to give up instead of going round again.
    holder->addChild(ui::Layout::create());
    outer->addChild(holder);
    widgets[0]->setFocused(true);
    ui::Widget::enableDpadNavigation(true);
    press(kKeyRight);
    EXPECT_EQ(widgets[0]->getCurrentFocusedWidget(), widgets[0]);
    EXPECT_TRUE(widgets[0]->isFocused());
    widgets[0]->setFocused(false);
}

TEST_F(FocusNavigationTest, ALoopingBoxWrapsBackIntoTheRowTheSearchStartedIn)
{
    std::vector<ui::Widget*> outerChildren;
    ui::HBox* outer = row(0, outerChildren);
    outer->setLoopFocus(true);
    std::vector<ui::Widget*> widgets;
    ui::HBox* inner = row(2, widgets);
    outer->addChild(inner);
    // The inner row was added after row() had laid out the empty outer box, so the layout is done
    // again.
    outer->doLayout();
    widgets[1]->setFocused(true);
    ui::Widget::enableDpadNavigation(true);
    // The second key shows that the first left no layout waiting to pass the focus on.
    for (ui::Widget* expected : {widgets[0], widgets[1]})
    {
        press(kKeyRight);
        EXPECT_EQ(widgets[0]->getCurrentFocusedWidget(), expected);
    }
    widgets[0]->getCurrentFocusedWidget()->setFocused(false);
}

TEST_F(FocusNavigationTest, DestroyingTheFocusedWidgetEndsNavigation)
{
    ui::Widget* widget = ui::Widget::create();
    widget->setFocused(true);
    ui::Widget::enableDpadNavigation(true);
    // Nothing retained the widget, so clearing the pool destroys it while it holds the focus. The
    // pointer must not be used after this, which is why a new probe is asked.
    PoolManager::getInstance()->getCurrentPool()->clear();
    press(kKeyRight);
    ui::Widget* probe = ui::Widget::create();
    EXPECT_EQ(probe->getCurrentFocusedWidget(), nullptr);
    probe->requestFocus();
    EXPECT_EQ(probe->getCurrentFocusedWidget(), probe);
    // Asks again while already holding the focus, a request that has to be harmless.
    probe->requestFocus();
    probe->setFocused(false);
}

} // namespace
} // namespace tesmo::test
