/*
 * Tests the view that takes touches, typed text and keyboard notices and hands them on to the
 * engine. Input comes in as SDL events through an event pump or by direct calls on the view; touch
 * listeners and a recording text field note what arrives at the other end. Pumped input is seen
 * after the next frame, so those tests pump first and then run a pass, while direct calls take
 * effect at once. Keyboard frames are given in the view's points with y running down and are
 * expected in design points with y running up. Whether the keyboard is shown decides if touches
 * reach the listeners or end the editing instead.
 */
#include "platform/ios/CCEAGLView.h"

#include "core/EventDispatcher.h"
#include "core/EventListenerTouchAllAtOnce.h"
#include "core/IMEDelegate.h"
#include "core/Touch.h"
#include "platform/linux/EditBoxTextField.h"
#include "platform/EditBoxTextFieldRegistry.h"
#include "platform/ios/GLView.h"
#include "platform/linux/EventPump.h"
#include "platform/linux/GLSurface.h"
#include "platform/linux/KeyboardNotificationCenter.h"
#include "platform/linux/RunLoop.h"
#include "support/HeadlessView.h"
#include "support/ScopedEnvironment.h"
#include "support/ViewEventPump.h"

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using platform::KeyboardNotification;
using platform::TouchPoint;
using Notice = KeyboardNotification::Name;

// One listener callback: the touch at an index of ids has its position at the same index of
// points. The defaulted comparison lets a test compare a whole sequence of callbacks at once.
struct ViewTouchRecord
{
    EventTouch::EventCode code;
    std::vector<int> ids;
    std::vector<Vec2> points;

    bool operator==(const ViewTouchRecord&) const = default;
};

// A text field that takes the keyboard whenever asked and records what reaches it.
class RecordingField : public IMEDelegate
{
public:
    std::string text;
    int deletions = 0;
    std::vector<Notice> notices;
    std::vector<IMEKeyboardNotificationInfo> infos;

protected:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    // The length decides how much is taken, so the text need not end in a zero byte.
    void insertText(const char* typed, size_t len) override { text.append(typed, len); }
    void deleteBackward() override { ++deletions; }
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override { record(Notice::WillShow, info); }
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override { record(Notice::DidShow, info); }
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override { record(Notice::WillHide, info); }
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override { record(Notice::DidHide, info); }

private:
    // Both lists grow together, so notices[i] and infos[i] describe the same notice.
    void record(Notice notice, const IMEKeyboardNotificationInfo& info)
    {
        notices.push_back(notice);
        infos.push_back(info);
    }
};

// Counts the requests to stop editing and does nothing else. The base class is not called, so the
// field keeps its state and the test sees just the request.
class EditingField : public EditBoxTextField
{
public:
    void resignFirstResponder() override { ++resigned; }
    int resigned = 0;
};

// Leaves beginFrame at its default; a test that needs the start of the movement sets it on the
// result.
KeyboardNotification notice(Notice name, const Rect& end, double duration = 0.0)
{
    KeyboardNotification notification;
    notification.name = name;
    notification.endFrame = end;
    notification.duration = duration;
    return notification;
}

// The frames pass through scaling in floats, so they are compared within a hundredth of a point.
void expectRect(const Rect& expected, const Rect& actual)
{
    EXPECT_NEAR(expected.origin.x, actual.origin.x, 0.01f);
    EXPECT_NEAR(expected.origin.y, actual.origin.y, 0.01f);
    EXPECT_NEAR(expected.size.width, actual.size.width, 0.01f);
    EXPECT_NEAR(expected.size.height, actual.size.height, 0.01f);
}

// A 640 x 960 view (design the same, so pixels are design points) whose touches
// an all-at-once listener records, and an event pump on its surface that the run
// loop hands to the GL view.
class CCEAGLViewInputTest : public HeadlessView
{
protected:
    // The listener and the pump are in place before the first pass, and the clock is stepped by
    // then, so tests begin with a view that already polls its input.
    void SetUp() override
    {
        HeadlessView::SetUp();
        ASSERT_NE(view, nullptr);
        eaglView = static_cast<CCEAGLView*>(view->getEAGLView());
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = recorder(EventTouch::EventCode::BEGAN);
        listener->onTouchesMoved = recorder(EventTouch::EventCode::MOVED);
        listener->onTouchesEnded = recorder(EventTouch::EventCode::ENDED);
        listener->onTouchesCancelled = recorder(EventTouch::EventCode::CANCELLED);
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

        ASSERT_TRUE(pumpEventsOf(pump, eaglView));
        useSteppedClock(16667);
        pass(); // the first frame after a new view has no time to poll in
    }

    void TearDown() override
    {
        // The pump is a member of this fixture, and the run loop must not keep a pointer to it
        // once the fixture is destroyed.
        platform::RunLoop::main().setEventPump(nullptr);
        // A test may have registered a field that lived on its own stack and is gone by now.
        EditBoxTextFieldRegistry::setActiveField(nullptr);
        // The slot test ends with fingers 7 to 11 still down. Lifting them keeps a later test from
        // starting with its slots taken.
        liftTouches(-1, 16);
        HeadlessView::TearDown();
    }

    // Makes one callback per event code. A callback adds a single record however many touches it
    // carries, so the record count is the number of dispatches, not of fingers.
    EventListenerTouchAllAtOnce::TouchesCallback recorder(EventTouch::EventCode code)
    {
        return [this, code](const std::vector<Touch*>& touches, Event*)
        {
            ViewTouchRecord record{code, {}, {}};
            for (Touch* touch : touches)
            {
                // Ids and positions are copied out, because the Touch objects change with later
                // input.
                record.ids.push_back(touch->getID());
                record.points.push_back(touch->getLocationInView());
            }
            records.push_back(record);
        };
    }

    // Both ends count: fingers(1, 5) is five touches. The x of a touch equals its id, so no two
    // share a position.
    static std::vector<TouchPoint> fingers(intptr_t first, intptr_t last)
    {
        std::vector<TouchPoint> touches;
        for (intptr_t id = first; id <= last; ++id)
            touches.push_back({id, static_cast<float>(id), 0.0f});
        return touches;
    }

    // The slot ids expected for a group of fingers, both ends included: slots(0, 4) is 0, 1, 2, 3,
    // 4.
    static std::vector<int> slots(int first, int last)
    {
        std::vector<int> ids;
        for (int id = first; id <= last; ++id)
            ids.push_back(id);
        return ids;
    }

    // SDL_Event is a union, and motion and button events lay out their fields differently, so the
    // member written has to match the type. The window id ties the event to this view's window.
    void pushMouse(Uint32 type, int x, int y)
    {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION)
        {
            event.motion.windowID = eaglView->context()->getWindowId();
            event.motion.x = x;
            event.motion.y = y;
        }
        else
        {
            event.button.windowID = eaglView->context()->getWindowId();
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative number on error. A failed assertion leaves this helper, not the test that
        // called it.
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    static void pushText(Uint32 type, const char* text)
    {
        SDL_Event event{};
        event.type = type;
        char* target = type == SDL_TEXTINPUT ? event.text.text : event.edit.text;
        // The event starts zeroed and the last byte is not written, so the text stays terminated.
        // Longer text would be cut, possibly inside a UTF-8 character.
        std::strncpy(target, text, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    static void pushKey(SDL_Keycode key)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    CCEAGLView* eaglView = nullptr;
    platform::EventPump pump;
    std::vector<ViewTouchRecord> records;
};

TEST_F(CCEAGLViewInputTest, SdlMouseAndFingersReachTheSlotsAndListenersAtTheNextFrame)
{
    pushMouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    pushMouse(SDL_MOUSEMOTION, 30, 40);
    pushMouse(SDL_MOUSEBUTTONUP, 31, 41);
    SDL_Event finger{};
    // SDL gives finger positions as fractions of the window: 0.5 of 640 is 320 and 0.25 of 960 is
    // 240, the point expected at the end.
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    ASSERT_EQ(SDL_PushEvent(&finger), 1);

    pump.pump();
    EXPECT_TRUE(records.empty()) << "input waits for the frame";
    pass();
    const std::vector<ViewTouchRecord> expected{
        {EventTouch::EventCode::BEGAN, {0}, {Vec2(10, 20)}},
        {EventTouch::EventCode::MOVED, {0}, {Vec2(30, 40)}},
        {EventTouch::EventCode::ENDED, {0}, {Vec2(31, 41)}},
        {EventTouch::EventCode::BEGAN, {0}, {Vec2(320, 240)}}, // the freed slot again
    };
    EXPECT_EQ(expected, records);
}

TEST_F(CCEAGLViewInputTest, TypedTextReachesTheAttachedFieldAndTheKeyboardCoversNothing)
{
    RecordingField field;
    ASSERT_TRUE(field.attachWithIME());
    view->setIMEKeyboardState(true);
    EXPECT_TRUE(eaglView->isFirstResponder());
    EXPECT_TRUE(pump.isTextInputActive());
    EXPECT_EQ((std::vector<Notice>{Notice::WillShow, Notice::DidShow}), field.notices);
    // The keyboard's frame has no height here, yet the field still gets both notices.
    EXPECT_EQ(0.0f, field.infos.back().end.size.height);
    // A keyboard of no height swallows no clicks.
    EXPECT_FALSE(eaglView->isKeyboardShown());

    // The first event becomes marked text and the second replaces it, so the field receives the
    // three bytes of one character and nothing of "ni".
    pushText(SDL_TEXTEDITING, "ni");
    pushText(SDL_TEXTINPUT, "\xE4\xBD\xA0"); // the composition's result
    pushKey(SDLK_BACKSPACE);
    // The click is to reach the listeners as one record; a keyboard counted as shown would have
    // swallowed it.
    pushMouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    pump.pump();
    pass();
    EXPECT_EQ("\xE4\xBD\xA0", field.text);
    EXPECT_EQ(1, field.deletions) << "Backspace deletes once";
    EXPECT_FALSE(eaglView->getMarkedText().has_value());
    EXPECT_EQ(1u, records.size());

    view->setIMEKeyboardState(false);
    EXPECT_FALSE(pump.isTextInputActive());
    EXPECT_EQ((std::vector<Notice>{Notice::WillShow, Notice::DidShow, Notice::WillHide, Notice::DidHide}),
              field.notices);
    field.detachWithIME();
}

TEST_F(CCEAGLViewInputTest, ACompositionIsTypedOnceWhenCommittedAndNeverWhenReplaced)
{
    RecordingField field;
    ASSERT_TRUE(field.attachWithIME());
    eaglView->setMarkedText("ha");
    EXPECT_EQ("", field.text) << "nothing reaches the field while composing";
    // The first call types the marked text and clears it, so the second finds nothing left to
    // type.
    eaglView->unmarkText();
    eaglView->unmarkText();
    EXPECT_EQ("ha", field.text);

    eaglView->setMarkedText("ha");
    // Inserted text takes the place of the composition, so the unmarkText after it adds nothing.
    eaglView->insertText("\xED\x95\x9C");
    eaglView->unmarkText();
    EXPECT_EQ("ha\xED\x95\x9C", field.text);

    // Dropped by a deletion, by an empty composition and by becoming first responder.
    for (int way = 0; way < 3; ++way)
    {
        eaglView->setMarkedText("x");
        if (way == 0)
            eaglView->deleteBackward();
        else if (way == 1)
            eaglView->setMarkedText("");
        else
            view->setIMEKeyboardState(true);
        eaglView->unmarkText();
    }
    EXPECT_EQ("ha\xED\x95\x9C", field.text);
    // The deletion of the first way dropped the composition and was passed on to the field as
    // well; the other two ways delete nothing.
    EXPECT_EQ(1, field.deletions);
    field.detachWithIME();
}

// Keyboard frames of a view of 320 x 480 points, in design points.
struct KeyboardCase
{
    const char* name;
    const char* scale;
    const char* orientation;
    Size design; // zero: the design is the frame
    ResolutionPolicy policy;
    // A rectangle of the screen as held in portrait, whatever the interface orientation, with y
    // running down. The expected one is turned to the interface and measured from the bottom left.
    Rect end;
    Rect expected;
};

class KeyboardFrameTest : public HeadlessView, public ::testing::WithParamInterface<KeyboardCase>
{
};

TEST_P(KeyboardFrameTest, BecomesDesignPoints)
{
    const KeyboardCase& keyboard = GetParam();
    ScopedEnvironment environment;
    // Set before the view is attached, so that the new view is made with this scale and
    // orientation.
    environment.set("TESMO_CONTENT_SCALE_FACTOR", keyboard.scale)
        .set("TESMO_INTERFACE_ORIENTATION", keyboard.orientation);
    GLView* turned = attachView(320, 480);
    ASSERT_NE(turned, nullptr);
    if (keyboard.design.width > 0)
        turned->setDesignResolutionSize(keyboard.design.width, keyboard.design.height, keyboard.policy);
    // The field is not attached, yet it gets the notice: keyboard notices go out to fields that
    // merely exist.
    RecordingField field;
    auto* eaglView = static_cast<CCEAGLView*>(turned->getEAGLView());
    eaglView->onUIKeyboardNotification(notice(Notice::WillShow, keyboard.end));
    ASSERT_EQ(1u, field.infos.size());
    expectRect(keyboard.expected, field.infos[0].end);
}

// Portrait flips y: 480 - 264 - 216 = 0, and the size doubles to 640 x 432. Upside down flips x
// instead: 320 - 0 - 200 = 120, doubled 240. Landscape swaps the axes, so 162 x 400 becomes 800 x
// 324; in landscape-left the bottom is 320 - 0 - 162 = 158, doubled 316. Without a border, 960 of
// 1136 design points are visible, 88 are cut off below, and the height is 432 + 88 = 520. A design
// of 160 x 240 halves 320 x 216 to 160 x 108.
INSTANTIATE_TEST_SUITE_P(
    Orientations, KeyboardFrameTest,
    ::testing::Values(KeyboardCase{"PortraitOnATwoTimesScreen", "2", "portrait", Size::ZERO,
                                   ResolutionPolicy::UNKNOWN, Rect(0, 264, 320, 216), Rect(0, 0, 640, 432)},
                      KeyboardCase{"UpsideDown", "2", "portrait-upside-down", Size::ZERO,
                                   ResolutionPolicy::UNKNOWN, Rect(0, 264, 200, 216),
                                   Rect(240, 528, 400, 432)},
                      KeyboardCase{"LandscapeRight", "2", "landscape-right", Size::ZERO,
                                   ResolutionPolicy::UNKNOWN, Rect(158, 20, 162, 400),
                                   Rect(40, 316, 800, 324)},
                      KeyboardCase{"LandscapeLeft", "2", "landscape-left", Size::ZERO,
                                   ResolutionPolicy::UNKNOWN, Rect(0, 20, 162, 400), Rect(40, 316, 800, 324)},
                      KeyboardCase{"ABorderCutOffBelowGrowsTheKeyboard", "2", "portrait", Size(640, 1136),
                                   ResolutionPolicy::NO_BORDER, Rect(0, 264, 320, 216), Rect(0, 0, 640, 520)},
                      KeyboardCase{"DesignScale", "1", "portrait", Size(160, 240), ResolutionPolicy::SHOW_ALL,
                                   Rect(0, 264, 320, 216), Rect(0, 0, 160, 108)},
                      KeyboardCase{"EveryScreenScaleCounts", "3", "portrait", Size::ZERO,
                                   ResolutionPolicy::UNKNOWN, Rect(0, 264, 320, 216), Rect(0, 0, 960, 648)}),
    [](const ::testing::TestParamInfo<KeyboardCase>& info) { return std::string(info.param.name); });

TEST_F(CCEAGLViewInputTest, KeyboardNoticesSetTheShownStateTheCaretAndTheSavedNotice)
{
    RecordingField field;
    KeyboardNotification willShow = notice(Notice::WillShow, Rect(0, 600, 640, 360), 0.25);
    // The keyboard starts just below the screen: 960 - 960 - 360 gives a bottom of -360. At its
    // end frame the same sum, 960 - 600 - 360, gives 0.
    willShow.beginFrame = Rect(0, 960, 640, 360);
    eaglView->doAnimationWhenAnotherEditBeClicked(); // nothing saved yet
    EXPECT_TRUE(field.notices.empty());

    eaglView->onUIKeyboardNotification(willShow);
    ASSERT_EQ(1u, field.infos.size());
    expectRect(Rect(0, -360, 640, 360), field.infos[0].begin);
    EXPECT_FLOAT_EQ(0.25f, field.infos[0].duration);
    // The announcement saves the notice but does not yet count as shown; DidShow does that further
    // down.
    EXPECT_FALSE(eaglView->isKeyboardShown());
    ASSERT_TRUE(eaglView->keyboardShowNotification().has_value());

    // Posted again for every observer, with the same frames.
    eaglView->doAnimationWhenAnotherEditBeClicked();
    ASSERT_EQ(2u, field.infos.size());
    EXPECT_EQ(Notice::WillShow, field.notices[1]);
    expectRect(field.infos[0].end, field.infos[1].end);

    eaglView->onUIKeyboardNotification(notice(Notice::DidShow, Rect(0, 600, 640, 360)));
    EXPECT_TRUE(eaglView->isKeyboardShown());
    // Twelve points of the small system font above the keyboard's top.
    expectRect(Rect(0, 960 - (0 + 360 + 12), 640, 0), eaglView->caretRectForPosition());

    eaglView->onUIKeyboardNotification(notice(Notice::WillHide, Rect(0, 960, 640, 360)));
    // Hiding works the same way: the keyboard counts as shown until DidHide arrives.
    EXPECT_TRUE(eaglView->isKeyboardShown());
    KeyboardNotification didHide;
    didHide.name = Notice::DidHide; // without frames
    eaglView->onUIKeyboardNotification(didHide);
    EXPECT_FALSE(eaglView->isKeyboardShown());
    EXPECT_EQ(Rect::ZERO, eaglView->caretRectForPosition());
    // A missing frame is a zero rectangle at the top of the screen.
    EXPECT_EQ(Rect(0, 960, 0, 0), field.infos.back().end);
    // The two WillShow notices, one of them repeated, then DidShow, WillHide and DidHide.
    EXPECT_EQ(5u, field.notices.size());
}

TEST_F(CCEAGLViewInputTest, TouchesDownBeforeTheKeyboardShowsStillEndAndFreeTheirSlots)
{
    // Five fingers take the five slots before the keyboard appears.
    eaglView->touchesBegan(fingers(1, 5));
    eaglView->onUIKeyboardNotification(notice(Notice::DidShow, Rect(0, 600, 640, 360)));
    ASSERT_TRUE(eaglView->isKeyboardShown());

    EditingField editing;
    EditBoxTextFieldRegistry::setActiveField(&editing);
    records.clear();
    // Moves are swallowed while the keyboard is shown, and they do not end the editing: the single
    // resignation comes from the new tap.
    eaglView->touchesMoved(fingers(1, 5));
    eaglView->touchesBegan(fingers(6, 6)); // a tap while shown only ends the editing
    EXPECT_EQ(1, editing.resigned);
    EXPECT_TRUE(records.empty());

    // Finger 6 was swallowed when it went down and holds no slot, so lifting all six reports the
    // first five. Were the ends swallowed too, those slots would stay taken for good.
    eaglView->touchesEnded(fingers(1, 6));
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(EventTouch::EventCode::ENDED, records[0].code);
    EXPECT_EQ(slots(0, 4), records[0].ids);

    // Once the keyboard is gone, five new fingers get the five slots.
    eaglView->onUIKeyboardNotification(notice(Notice::DidHide, Rect(0, 960, 640, 360)));
    records.clear();
    eaglView->touchesBegan(fingers(7, 11));
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(slots(0, 4), records[0].ids);
}

TEST_F(CCEAGLViewInputTest, TheViewRisesFromItsOriginalFrameAndComesBack)
{
    ScopedEnvironment environment;
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL); // 2 pixels per design point
    const Rect original = eaglView->getOriginalRect();
    // Fifty design points at 2 pixels each lift the view by 100.
    eaglView->doAnimationWhenKeyboardMoveWithDuration(0.25f, 50.0f);
    EXPECT_EQ(Rect(0, -100, 640, 960), eaglView->getFrame());
    // Moves are measured from the original frame, not from the current one, and a negative
    // distance counts as none. Added to the raised frame it would have given something other than
    // the original.
    eaglView->doAnimationWhenKeyboardMoveWithDuration(0.25f, -10.0f);
    EXPECT_EQ(original, eaglView->getFrame());

    environment.set("TESMO_INTERFACE_ORIENTATION", "landscape-left");
    eaglView->doAnimationWhenKeyboardMoveWithDuration(0.25f, 50.0f);
    // In landscape-left the interface's up is the negative x of the view's own axes, so the same
    // 100 pixels move the frame sideways.
    EXPECT_EQ(Rect(-100, 0, 640, 960), eaglView->getFrame());
    eaglView->setFrame(original);
}

} // namespace
} // namespace tesmo::test
