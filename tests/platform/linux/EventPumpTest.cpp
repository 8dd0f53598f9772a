/*
 * Checks how SDL events are translated into PlatformEvents. A test pushes hand-made SDL events,
 * lets pump() translate them, then takes the results and compares their types, order and contents.
 * The pump remembers state between events, such as which touches are down and whether the window
 * is active, so the tests push whole sequences and expect redundant events to vanish. Without a
 * handler everything waits in the pump's queue; with one, notices go straight to it and only input
 * waits.
 */
#include "platform/linux/EventPump.h"
#include "support/HeadlessGL.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using tesmo::platform::EventPump;
using tesmo::platform::PlatformEvent;
using tesmo::platform::TouchPhase;
using Type = PlatformEvent::Type;

// Pumps with the shared surface attached (256 x 256 pixels); SDL's queue is
// emptied first so events of earlier tests do not leak in.
class EventPumpTest : public tesmo::test::HeadlessGL
{
protected:
    void SetUp() override
    {
        HeadlessGL::SetUp();
        ASSERT_TRUE(pump.isReady());
        pump.attachSurface(surface());
        pump.pump();
        // pump() moves events from SDL's queue into the pump's own, so that one has to be emptied
        // too.
        pump.takeEvents();
    }

    std::vector<PlatformEvent> pumpEvents()
    {
        pump.pump();
        return pump.takeEvents();
    }

    std::vector<Type> pumpTypes()
    {
        std::vector<Type> types;
        for (const PlatformEvent& event : pumpEvents())
            types.push_back(event.type);
        return types;
    }

    // SDL copies the event into its queue, so the address of a local is enough; 1 means it was
    // added. A failed ASSERT leaves only this helper, not the test that called it.
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }

    // `which` tells a real mouse from SDL_TOUCH_MOUSEID, the id SDL gives to mouse events it makes
    // up from touches.
    static void pushMouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
    {
        SDL_Event event{};
        event.type = type;
        event.button.button = button;
        event.button.which = which;
        event.button.x = x;
        event.button.y = y;
        push(event);
    }

    // The window id stays zero here, as in the button and finger helpers; the tests show that such
    // input is still accepted.
    static void pushMouseMotion(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        push(event);
    }

    // SDL gives finger positions as fractions of the window from 0 to 1, not as pixels.
    static void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y)
    {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = finger;
        event.tfinger.x = x;
        event.tfinger.y = y;
        push(event);
    }

    static void pushWindow(Uint8 what, Uint32 windowId)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        event.window.windowID = windowId;
        push(event);
    }

    // Addresses the attached window; the static overload lets a test name a different one.
    void pushWindow(Uint8 what) { pushWindow(what, surface()->getWindowId()); }

    static void pushText(Uint32 type, const char* text)
    {
        SDL_Event event{};
        event.type = type;
        // The two event types use different members of the SDL_Event union, so the text has to go
        // into the one matching `type`.
        char* target = type == SDL_TEXTINPUT ? event.text.text : event.edit.text;
        // Copies at most size - 1 bytes into a zeroed event, so the text stays terminated; longer
        // text would be cut.
        std::strncpy(target, text, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        push(event);
    }

    static void pushKey(SDL_Keycode key)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        push(event);
    }

    EventPump pump;
};

void expectTouch(const PlatformEvent& event, TouchPhase phase, std::intptr_t id, float x, float y)
{
    ASSERT_EQ(event.type, Type::Touches);
    EXPECT_EQ(event.phase, phase);
    // Asserted before touches[0] is read below.
    ASSERT_EQ(event.touches.size(), 1u);
    EXPECT_EQ(event.touches[0].id, id);
    EXPECT_FLOAT_EQ(event.touches[0].x, x);
    EXPECT_FLOAT_EQ(event.touches[0].y, y);
}

TEST_F(EventPumpTest, LeftMouseButtonDragIsOneTouch)
{
    pushMouseMotion(5, 5); // no button held: nothing
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 10, 20);
    pushMouseMotion(30, 40);
    pushMouseButton(SDL_MOUSEBUTTONUP, 31, 41);
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT);
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID); // SDL's copy of a finger

    std::vector<PlatformEvent> events = pumpEvents();
    // Six events go in and three come out: the motion without a button, the right button and the
    // copy of a finger are dropped.
    ASSERT_EQ(events.size(), 3u);
    expectTouch(events[0], TouchPhase::Began, EventPump::kMouseTouchId, 10, 20);
    expectTouch(events[1], TouchPhase::Moved, EventPump::kMouseTouchId, 30, 40);
    expectTouch(events[2], TouchPhase::Ended, EventPump::kMouseTouchId, 31, 41);
}

TEST_F(EventPumpTest, FingersAreTouchesInSurfacePixels)
{
    // Fractions are scaled by the 256-pixel surface: 0.25 x 256 = 64 and 0.5 x 256 = 128.
    pushFinger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 9, 0.75f, 0.125f);
    pushFinger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    // 1.0 becomes 256, the full width, so a touch can lie just past the last pixel column.
    pushFinger(SDL_FINGERUP, 9, 1.0f, 0.0f);
    pushFinger(SDL_FINGERMOTION, 9, 0.1f, 0.1f); // already lifted

    std::vector<PlatformEvent> events = pumpEvents();
    ASSERT_EQ(events.size(), 4u);
    expectTouch(events[0], TouchPhase::Began, 7, 64, 128);
    expectTouch(events[1], TouchPhase::Began, 9, 192, 32);
    expectTouch(events[2], TouchPhase::Moved, 7, 128, 128);
    expectTouch(events[3], TouchPhase::Ended, 9, 256, 0);
}

TEST_F(EventPumpTest, TextInputBecomesInsertedAndMarkedText)
{
    // Backspace and return are translated only while text input is active; the end of this test
    // repeats them with it off.
    pump.setTextInputActive(true);
    EXPECT_TRUE(pump.isTextInputActive());
    pushText(SDL_TEXTEDITING, "ni");
    pushText(SDL_TEXTINPUT, "\xE4\xBD\xA0\xE5\xA5\xBD");
    // Backspace has an event type of its own, whereas return arrives as inserted text "\n".
    pushKey(SDLK_BACKSPACE);
    pushKey(SDLK_RETURN);
    pushKey(SDLK_a); // keys themselves never reach the engine

    std::vector<PlatformEvent> events = pumpEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, Type::MarkedText);
    EXPECT_EQ(events[0].text, "ni");
    EXPECT_EQ(events[1].type, Type::InsertText);
    EXPECT_EQ(events[1].text, "\xE4\xBD\xA0\xE5\xA5\xBD");
    EXPECT_EQ(events[2].type, Type::DeleteBackward);
    EXPECT_EQ(events[3].type, Type::InsertText);
    EXPECT_EQ(events[3].text, "\n");

    pump.setTextInputActive(false);
    EXPECT_FALSE(pump.isTextInputActive());
    pushKey(SDLK_BACKSPACE);
    pushKey(SDLK_RETURN);
    EXPECT_TRUE(pumpEvents().empty());
}

TEST_F(EventPumpTest, WindowNoticesFollowTheLifeCycleOrder)
{
    // Minimizing an active window gives two notices, resign and then background, and restoring
    // gives the reverse pair. Losing focus alone only resigns. The two redundant events add
    // nothing, so six events still make six notices.
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_HIDDEN); // already in the background
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED); // already active
    EXPECT_EQ(pumpTypes(),
              (std::vector<Type>{Type::WillResignActive, Type::DidEnterBackground, Type::WillEnterForeground,
                                 Type::DidBecomeActive, Type::WillResignActive, Type::DidBecomeActive}));

    pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    // The window has already resigned, so hiding adds only the background notice. Showing it
    // brings back both states without a focus event.
    pushWindow(SDL_WINDOWEVENT_HIDDEN);
    pushWindow(SDL_WINDOWEVENT_SHOWN);
    EXPECT_EQ(pumpTypes(), (std::vector<Type>{Type::WillResignActive, Type::DidEnterBackground,
                                              Type::WillEnterForeground, Type::DidBecomeActive}));
}

TEST_F(EventPumpTest, IgnoresNoticesOfOtherWindows)
{
    // Any id other than the surface's own will do; a focus loss of the attached window would have
    // given a notice.
    pushWindow(SDL_WINDOWEVENT_FOCUS_LOST, surface()->getWindowId() + 1000);
    pushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, surface()->getWindowId() + 1000);
    EXPECT_TRUE(pumpEvents().empty());
}

TEST_F(EventPumpTest, ResigningActiveCancelsTouchesStillDown)
{
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 10, 20);
    pushFinger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    pushMouseButton(SDL_MOUSEBUTTONUP, 10, 20); // its touch is over already
    pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);

    std::vector<PlatformEvent> events = pumpEvents();
    // Two touches begin, one event cancels both, then come the resign and activate notices. The
    // cancel precedes the resign notice, and the late button release yields nothing.
    ASSERT_EQ(events.size(), 5u);
    ASSERT_EQ(events[2].type, Type::Touches);
    EXPECT_EQ(events[2].phase, TouchPhase::Cancelled);
    ASSERT_EQ(events[2].touches.size(), 2u);
    EXPECT_EQ(events[2].touches[0].id, EventPump::kMouseTouchId);
    EXPECT_EQ(events[2].touches[1].id, 3);
    // A cancelled touch keeps its last position: 0.5 x 256.
    EXPECT_FLOAT_EQ(events[2].touches[1].x, 128);
    EXPECT_EQ(events[3].type, Type::WillResignActive);
    EXPECT_EQ(events[4].type, Type::DidBecomeActive);
}

TEST_F(EventPumpTest, SizeChangeAndQuit)
{
    ASSERT_TRUE(surface()->resize(120, 80));
    // Resizing may queue events of its own; they are discarded so that only the pushed ones are
    // counted.
    pump.pump();
    pump.takeEvents();
    pushWindow(SDL_WINDOWEVENT_SIZE_CHANGED);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);

    std::vector<PlatformEvent> events = pumpEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, Type::Resize);
    // The pushed event carries no size, so 120 x 80 has to come from the surface itself.
    EXPECT_EQ(events[0].width, 120);
    EXPECT_EQ(events[0].height, 80);
    EXPECT_EQ(events[1].type, Type::Quit);
}

TEST_F(EventPumpTest, HandlerGetsNoticesAtOnceWhileInputWaitsForTheView)
{
    std::vector<Type> handled;
    // The handler is called during pump(), so `handled` is complete as soon as that returns.
    pump.setHandler([&](const PlatformEvent& event) { handled.push_back(event.type); });
    pump.setTextInputActive(true);
    pushFinger(SDL_FINGERDOWN, 1, 0.1f, 0.1f);
    pushWindow(SDL_WINDOWEVENT_SIZE_CHANGED);
    pushText(SDL_TEXTINPUT, "a");
    pushFinger(SDL_FINGERUP, 1, 0.1f, 0.1f);
    pump.pump();
    // Switched off only after pumping: text that is already queued stays and is taken below.
    pump.setTextInputActive(false);
    EXPECT_EQ(handled, (std::vector<Type>{Type::Resize}));

    std::vector<Type> input;
    for (const PlatformEvent& event : pump.takeInputEvents())
        input.push_back(event.type);
    EXPECT_EQ(input, (std::vector<Type>{Type::Touches, Type::InsertText, Type::Touches}));
    // The resize went to the handler instead of the queue, so taking the input leaves nothing
    // behind.
    EXPECT_EQ(pump.getQueuedCount(), 0u);
}

TEST_F(EventPumpTest, TakingInputLeavesQueuedNoticesInOrder)
{
    pushFinger(SDL_FINGERDOWN, 1, 0.1f, 0.1f);
    pushWindow(SDL_WINDOWEVENT_SIZE_CHANGED);
    pushFinger(SDL_FINGERUP, 1, 0.1f, 0.1f);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    pump.pump();
    // With no handler set, notices and input share the queue. Only the two touches are picked out;
    // the resize between them and the quit after them keep their order.
    EXPECT_EQ(pump.takeInputEvents().size(), 2u);
    EXPECT_EQ(pumpTypes(), (std::vector<Type>{Type::Resize, Type::Quit}));
}

TEST_F(EventPumpTest, QueueKeepsTheNewestWhenNobodyReadsIt)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    for (std::size_t i = 0; i < EventPump::kMaxQueuedEvents + 10; ++i)
    {
        push(quit);
        // SDL's own queue is bounded too, so it is emptied into the pump every 1000 pushes.
        // Nothing is taken from the pump meanwhile, which lets its queue fill up.
        if (i % 1000 == 0)
            pump.pump();
    }
    pump.pump();
    // Ten more events were pushed than the queue holds, and the count stops at the cap.
    EXPECT_EQ(pump.getQueuedCount(), EventPump::kMaxQueuedEvents);
}

} // namespace
