/*
 * Checks that event objects hold what they are built or filled with, without a dispatcher taking
 * part. Each test makes an event on the stack, reads its type tag through the common base, then
 * reads the values its own class adds. The touch and acceleration tests also change the source
 * data after handing it over, which tells a copy from a reference. No state passes from one test
 * to the next.
 */
#include "core/EventAcceleration.h"
#include "core/EventCustom.h"
#include "core/EventFocus.h"
#include "core/EventKeyboard.h"
#include "core/EventMouse.h"
#include "core/EventTouch.h"
#include "core/Touch.h"

#include <gtest/gtest.h>

namespace
{

using tesmo::Event;
using tesmo::EventKeyboard;
using tesmo::EventMouse;
using tesmo::EventTouch;
using tesmo::Touch;

TEST(EventTest, NewEventsStartUnstoppedWithoutTarget)
{
    EventTouch touch;
    EXPECT_EQ(touch.getType(), Event::Type::TOUCH);
    EXPECT_TRUE(touch.getTouches().empty());
    EXPECT_FALSE(touch.isStopped());
    EXPECT_EQ(touch.getCurrentTarget(), nullptr);

    touch.stopPropagation();
    EXPECT_TRUE(touch.isStopped());
}

TEST(EventTest, TouchEventCopiesTheListItIsGiven)
{
    Touch a;
    Touch b;
    std::vector<Touch*> touches{&a, &b};
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::MOVED);
    event.setTouches(touches);
    // Emptying the caller's list after the call would empty the event's too if it had kept a
    // reference. The touches themselves are not copied: the event still holds the addresses of a
    // and b.
    touches.clear();

    EXPECT_EQ(event.getEventCode(), EventTouch::EventCode::MOVED);
    // An assertion rather than an expectation, because the indexing below would run past the end
    // of a shorter list.
    ASSERT_EQ(event.getTouches().size(), 2u);
    EXPECT_EQ(event.getTouches()[0], &a);
    EXPECT_EQ(event.getTouches()[1], &b);
}

TEST(EventTest, MouseEventStartsAtZero)
{
    EventMouse event(EventMouse::MouseEventType::MOUSE_SCROLL);
    EXPECT_EQ(event.getType(), Event::Type::MOUSE);
    EXPECT_EQ(event.getMouseEventType(), EventMouse::MouseEventType::MOUSE_SCROLL);
    EXPECT_EQ(event.getMouseButton(), 0);
    EXPECT_EQ(event.getCursorX(), 0.0f);
    EXPECT_EQ(event.getCursorY(), 0.0f);
    EXPECT_EQ(event.getScrollX(), 0.0f);
    EXPECT_EQ(event.getScrollY(), 0.0f);

    event.setCursorPosition(3.0f, 4.0f);
    event.setScrollData(-1.0f, 2.0f);
    event.setMouseButton(2);
    EXPECT_EQ(event.getCursorX(), 3.0f);
    EXPECT_EQ(event.getCursorY(), 4.0f);
    EXPECT_EQ(event.getScrollX(), -1.0f);
    EXPECT_EQ(event.getScrollY(), 2.0f);
    EXPECT_EQ(event.getMouseButton(), 2);
}

TEST(EventTest, FocusEventTakesTheLosingWidgetFirst)
{
    // Made-up addresses are enough because the test only compares the pointers. They differ, so
    // swapped constructor arguments would show up.
    auto* losing = reinterpret_cast<tesmo::ui::Widget*>(0x10);
    auto* gaining = reinterpret_cast<tesmo::ui::Widget*>(0x20);
    tesmo::EventFocus event(losing, gaining);
    EXPECT_EQ(event.getType(), Event::Type::FOCUS);
    EXPECT_EQ(event.getWidgetLoseFocus(), losing);
    EXPECT_EQ(event.getWidgetGetFocus(), gaining);
}

TEST(EventTest, CustomEventHasItsNameAndNoUserData)
{
    tesmo::EventCustom event("x");
    EXPECT_EQ(event.getType(), Event::Type::CUSTOM);
    EXPECT_EQ(event.getEventName(), "x");
    EXPECT_EQ(event.getUserData(), nullptr);
}

TEST(EventTest, KeyCodesSharedWithScriptsKeepTheirNumbers)
{
    // Scripts use these as plain numbers, so an enumerator inserted ahead of them without fixed
    // values would shift them and change what a script's number means.
    EXPECT_EQ(static_cast<int>(EventKeyboard::KeyCode::KEY_BACK), 7);
    EXPECT_EQ(static_cast<int>(EventKeyboard::KeyCode::KEY_MENU), 15);
    EXPECT_EQ(static_cast<int>(EventKeyboard::KeyCode::KEY_BACKSPACE), 20);

    EventKeyboard event(EventKeyboard::KeyCode::KEY_MENU, false);
    EXPECT_EQ(event.getType(), Event::Type::KEYBOARD);
    EXPECT_EQ(event.getKeyCode(), EventKeyboard::KeyCode::KEY_MENU);
    EXPECT_FALSE(event.isPressed());
}

TEST(EventTest, AccelerationEventKeepsItsOwnCopy)
{
    tesmo::Acceleration sample(0.1, -0.2, 0.98, 12.5);
    tesmo::EventAcceleration event(sample);
    // Changed after the event was built: the event must go on reporting x as 0.1, not 7.0.
    sample.x = 7.0;

    EXPECT_EQ(event.getType(), Event::Type::ACCELERATION);
    EXPECT_NE(event.getAcceleration(), &sample);
    EXPECT_DOUBLE_EQ(event.getAcceleration()->x, 0.1);
    EXPECT_DOUBLE_EQ(event.getAcceleration()->y, -0.2);
    EXPECT_DOUBLE_EQ(event.getAcceleration()->z, 0.98);
    EXPECT_DOUBLE_EQ(event.getAcceleration()->timestamp, 12.5);
}

} // namespace
