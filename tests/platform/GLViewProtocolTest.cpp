/*
 * Checks how a GLView maps a design resolution onto its frame, and how platform touches become the
 * engine's touch events. The layout tests set a design, then compare the view's own figures with
 * the Director's sizes, with GL's viewport and scissor state, and in places with pixels read back.
 * The touch tests feed finger ids and pixel positions to the view's handlers, and a listener on
 * the Director's dispatcher writes down each dispatch for the test to compare. Both rest on the
 * view and Director that the headless fixture provides, so a design has to be set before positions
 * or scales mean anything.
 */
#include "platform/GLViewProtocol.h"

#include "core/EventDispatcher.h"
#include "core/EventListenerTouchAllAtOnce.h"
#include "core/LayerColor.h"
#include "core/Scene.h"
#include "core/Touch.h"
#include "platform/ios/CCEAGLView.h"
#include "platform/ios/GLView.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{
namespace
{

// Wide enough for expected values written to two decimals, such as 540.85 for 540.845; the scales,
// written to five, are held to 1e-4 instead.
constexpr float kTolerance = 0.01f;

// Asks GL for the box in force as x, y, width, height, so a viewport that the view computed but
// did not apply shows up as a difference.
std::array<GLint, 4> glViewportNow()
{
    std::array<GLint, 4> box{};
    glGetIntegerv(GL_VIEWPORT, box.data());
    return box;
}

// ---- Design resolution and policies ----

struct PolicyCase
{
    // Becomes the last part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    ResolutionPolicy policy;
    float scaleX, scaleY;
    // In frame pixels; the origin goes negative when the scaled design is wider than the frame.
    Rect viewPort;
    // The design in force after the call, which the two fixed-side policies change from the 640 x
    // 960 asked for.
    Size design;
    // The part of the design that the frame shows, in design points, as is its origin below.
    Size visibleSize;
    Vec2 visibleOrigin;
};

// HeadlessView already brings the GoogleTest base, so the parameter comes from the interface class
// and not from TestWithParam, which would add a second base.
class GLViewPolicyTest : public HeadlessView, public ::testing::WithParamInterface<PolicyCase>
{
};

// A 640 x 1136 frame with a 640 x 960 design.
TEST_P(GLViewPolicyTest, GivesTheViewportAndTheVisibleArea)
{
    const PolicyCase& expected = GetParam();
    GLView* tall = attachView(640, 1136);
    ASSERT_NE(tall, nullptr);
    ASSERT_EQ(Size(640, 1136), tall->getFrameSize());

    tall->setDesignResolutionSize(640, 960, expected.policy);
    EXPECT_EQ(expected.policy, tall->getResolutionPolicy());
    EXPECT_NEAR(expected.scaleX, tall->getScaleX(), 1e-4f);
    EXPECT_NEAR(expected.scaleY, tall->getScaleY(), 1e-4f);
    const Rect& viewPort = tall->getViewPortRect();
    EXPECT_NEAR(expected.viewPort.origin.x, viewPort.origin.x, kTolerance);
    EXPECT_NEAR(expected.viewPort.origin.y, viewPort.origin.y, kTolerance);
    EXPECT_NEAR(expected.viewPort.size.width, viewPort.size.width, kTolerance);
    EXPECT_NEAR(expected.viewPort.size.height, viewPort.size.height, kTolerance);
    EXPECT_EQ(expected.design, tall->getDesignResolutionSize());
    EXPECT_NEAR(expected.visibleSize.width, tall->getVisibleSize().width, kTolerance);
    EXPECT_NEAR(expected.visibleSize.height, tall->getVisibleSize().height, kTolerance);
    EXPECT_NEAR(expected.visibleOrigin.x, tall->getVisibleOrigin().x, kTolerance);
    EXPECT_NEAR(expected.visibleOrigin.y, tall->getVisibleOrigin().y, kTolerance);
    EXPECT_EQ(tall->getVisibleSize(), tall->getVisibleRect().size);

    // The Director lays out in the design size and draws over the whole viewport.
    EXPECT_EQ(expected.design, director->getWinSize());
    EXPECT_EQ(tall->getVisibleSize(), director->getVisibleSize());
    const std::array<GLint, 4> box = glViewportNow();
    // The casts cut toward zero, as GL holds whole pixels: an origin of -58.67 is expected as -58,
    // and -0.09 as 0.
    EXPECT_EQ(static_cast<GLint>(viewPort.origin.x), box[0]);
    EXPECT_EQ(static_cast<GLint>(viewPort.origin.y), box[1]);
    EXPECT_EQ(static_cast<GLint>(viewPort.size.width), box[2]);
    EXPECT_EQ(static_cast<GLint>(viewPort.size.height), box[3]);

    // The design area, filled through a scissor box in design points, lands where
    // the viewport says.
    const Size design = tall->getDesignResolutionSize();
    // Black goes over the whole frame first, while the scissor test is still off, so that red
    // found later can only come from the clipped clear.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    tall->setScissorInPoints(0, 0, design.width, design.height);
    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(tall->isScissorEnabled());
    // glClear honours the scissor box, so this paints just the design area without needing a
    // shader or a scene.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const Rect scissor = tall->getScissorRect();
    glDisable(GL_SCISSOR_TEST);
    EXPECT_FALSE(tall->isScissorEnabled());
    // The box went from points to whole pixels and back, so each side may be off by a part of a
    // point; one point is allowed.
    EXPECT_NEAR(0.0f, scissor.origin.x, 1.0f);
    EXPECT_NEAR(0.0f, scissor.origin.y, 1.0f);
    EXPECT_NEAR(design.width, scissor.size.width, 1.0f);
    EXPECT_NEAR(design.height, scissor.size.height, 1.0f);

    using Pixel = std::array<std::uint8_t, 4>;
    const Pixel red{255, 0, 0, 255};
    // First row above the viewport, summed from the same truncated parts that GL was given. For
    // ShowAll that is 88 + 960 = 1048, so rows 88 to 1047 are red.
    const int top = static_cast<int>(viewPort.origin.y) + static_cast<int>(viewPort.size.height);
    EXPECT_EQ(red, HeadlessGL::readPixel(320, static_cast<int>(viewPort.origin.y)));
    EXPECT_EQ(red, HeadlessGL::readPixel(320, top - 1));
    // Only ShowAll leaves bars: rows 87 and 1048 must have stayed black. The other cases fill the
    // frame's height, and a row outside it could not be read.
    if (viewPort.origin.y > 0)
    {
        EXPECT_NE(red, HeadlessGL::readPixel(320, static_cast<int>(viewPort.origin.y) - 1));
        EXPECT_NE(red, HeadlessGL::readPixel(320, top));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Policies, GLViewPolicyTest,
    ::testing::Values(PolicyCase{"ExactFit", ResolutionPolicy::EXACT_FIT, 1.0f, 1.18333f,
                                 Rect(0, 0, 640, 1136), Size(640, 960), Size(640, 960), Vec2(0, 0)},
                      PolicyCase{"NoBorder", ResolutionPolicy::NO_BORDER, 1.18333f, 1.18333f,
                                 Rect(-58.67f, 0, 757.33f, 1136), Size(640, 960), Size(540.85f, 960),
                                 Vec2(49.58f, 0)},
                      PolicyCase{"ShowAll", ResolutionPolicy::SHOW_ALL, 1.0f, 1.0f, Rect(0, 88, 640, 960),
                                 Size(640, 960), Size(640, 960), Vec2(0, 0)},
                      PolicyCase{"FixedHeight", ResolutionPolicy::FIXED_HEIGHT, 1.18333f, 1.18333f,
                                 Rect(-0.09f, 0, 640.18f, 1136), Size(541, 960), Size(541, 960), Vec2(0, 0)},
                      PolicyCase{"FixedWidth", ResolutionPolicy::FIXED_WIDTH, 1.0f, 1.0f,
                                 Rect(0, 0, 640, 1136), Size(640, 1136), Size(640, 1136), Vec2(0, 0)},
                      PolicyCase{"UnknownActsAsExactFit", ResolutionPolicy::UNKNOWN, 1.0f, 1.18333f,
                                 Rect(0, 0, 640, 1136), Size(640, 960), Size(640, 960), Vec2(0, 0)}),
    [](const ::testing::TestParamInfo<PolicyCase>& info) { return std::string(info.param.name); });

using GLViewDesignTest = HeadlessView;

// The 640 x 960 frame over a 320 x 480 design gives a scale of 2. Each refused call also names
// another policy, so a policy stored before the sides are checked would be caught.
TEST_F(GLViewDesignTest, AZeroSideChangesNothing)
{
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
    const Rect viewPort = view->getViewPortRect();
    for (const Size& zero : {Size(0, 960), Size(640, 0), Size(0, 0)})
    {
        view->setDesignResolutionSize(zero.width, zero.height, ResolutionPolicy::NO_BORDER);
        EXPECT_EQ(ResolutionPolicy::SHOW_ALL, view->getResolutionPolicy());
        EXPECT_EQ(Size(320, 480), view->getDesignResolutionSize());
        EXPECT_EQ(viewPort, view->getViewPortRect());
        EXPECT_FLOAT_EQ(2.0f, view->getScaleX());
        EXPECT_EQ(Size(320, 480), director->getWinSize());
    }
    // A negative side is stored but lays out nothing.
    view->setDesignResolutionSize(-320, 480, ResolutionPolicy::EXACT_FIT);
    EXPECT_EQ(viewPort, view->getViewPortRect());
    EXPECT_FLOAT_EQ(2.0f, view->getScaleX());
}

// Sides that are not finite, or so small that the frame's scale to them overflows, are refused with
// one line each, and the frame goes on showing the design in force.
TEST_F(GLViewDesignTest, SidesThatScaleToNoNumberAreRefusedWithALine)
{
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
    const Rect viewPort = view->getViewPortRect();
    const float nan = std::nanf("");
    const float infinity = INFINITY;
    // The last size is not zero, so a test for zero sides lets it by, but 640 / 1e-42 is about
    // 6e44, past the largest float of about 3.4e38, and the scale would be infinite.
    const Size refused[] = {Size(nan, 480),       Size(320, nan), Size(infinity, 480),
                            Size(320, -infinity), Size(nan, nan), Size(1e-42f, 480)};
    for (const Size& size : refused)
    {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        ::testing::internal::CaptureStdout();
        view->setDesignResolutionSize(size.width, size.height, ResolutionPolicy::EXACT_FIT);
        const std::string logged = ::testing::internal::GetCapturedStdout();
        // Counting line ends proves that a refusal logs once, neither silently nor once for each
        // bad side, as with the pair of NaNs.
        EXPECT_EQ(1, std::count(logged.begin(), logged.end(), '\n')) << logged;
        EXPECT_NE(logged.find("GLView::setDesignResolutionSize: a design of"), std::string::npos) << logged;
        EXPECT_EQ(ResolutionPolicy::SHOW_ALL, view->getResolutionPolicy());
        EXPECT_EQ(Size(320, 480), view->getDesignResolutionSize());
        EXPECT_EQ(viewPort, view->getViewPortRect());
        EXPECT_EQ(Size(320, 480), director->getWinSize());
    }
    // The frame still shows the design: a corner-to-corner layer fills it.
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 320, 480));
    director->runWithScene(scene);
    pass();
    pass();
    // One pixel in from two opposite corners, and the centre: at a scale of 2 the 320 x 480 layer
    // must cover all 640 x 960 pixels.
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{638, 958}, std::pair{320, 480}})
        EXPECT_EQ((std::array<std::uint8_t, 4>{0, 0, 255, 255}), HeadlessGL::readPixel(x, y))
            << x << ", " << y;
}

TEST_F(GLViewDesignTest, BoxesInPointsFromAnyNumbersSaturate)
{
    // Scripts reach both calls with any numbers; a box past the int range is clamped to it.
    const float huge = 9007199254740992.0f;
    // A float beyond the int range has no defined conversion to int in C++, so the clamp must come
    // before the cast. A height this large has to end at the largest int.
    view->setScissorInPoints(0, 0, 0, huge);
    std::array<GLint, 4> box{};
    glGetIntegerv(GL_SCISSOR_BOX, box.data());
    EXPECT_EQ(2147483647, box[3]);
    view->setScissorInPoints(-huge, std::nanf(""), 10, 10);
    glGetIntegerv(GL_SCISSOR_BOX, box.data());
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int has no
    // plain literal. The NaN given for y becomes 0.
    EXPECT_EQ(-2147483647 - 1, box[0]);
    EXPECT_EQ(0, box[1]);
    // Only x is compared afterwards, since GL itself may cut a viewport's width down to the limit
    // of the implementation.
    view->setViewPortInPoints(std::nanf(""), 0, huge, 4);
    EXPECT_EQ(0, glViewportNow()[0]);
    // glGetError hands back and clears one flag at a time, so it is called until none is left;
    // otherwise an error raised here could be blamed on a later check.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

// A new frame size replaces the 320 x 480 design with 100 x 200, while the scale of 2 and the 640
// x 960 viewport stay from the earlier layout. Code that resizes the frame has to set the design
// again to get a matching layout.
TEST_F(GLViewDesignTest, TheFrameSetsTheDesignButNotTheScales)
{
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
    view->setFrameSize(100, 200);
    EXPECT_EQ(Size(100, 200), view->getFrameSize());
    EXPECT_EQ(Size(100, 200), view->getDesignResolutionSize());
    EXPECT_FLOAT_EQ(2.0f, view->getScaleX());
    EXPECT_EQ(Rect(0, 0, 640, 960), view->getViewPortRect());
    EXPECT_EQ("", view->getViewName());
    view->setViewName("main");
    EXPECT_EQ("main", view->getViewName());
}

// ---- Touch slots ----

struct TouchRecord
{
    EventTouch::EventCode code;
    // Slot numbers from 0 to 4 as the listener sees them, not the platform's finger ids that the
    // test sent.
    std::vector<int> ids;
    // In design points, in the same order as the ids.
    std::vector<Vec2> points;
};

// The view is 640 x 960 pixels over a 320 x 480 design: touches come in at twice
// their design positions.
class GLViewTouchTest : public HeadlessView
{
protected:
    // The base runs first because it provides the view and the Director used below.
    void SetUp() override
    {
        HeadlessView::SetUp();
        ASSERT_NE(view, nullptr);
        view->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
        EventDispatcher* dispatcher = director->getEventDispatcher();
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = recorder(EventTouch::EventCode::BEGAN);
        listener->onTouchesMoved = recorder(EventTouch::EventCode::MOVED);
        listener->onTouchesEnded = recorder(EventTouch::EventCode::ENDED);
        listener->onTouchesCancelled = recorder(EventTouch::EventCode::CANCELLED);
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }

    void TearDown() override
    {
        // Some tests end with fingers still down, the five-slot one for example. They are lifted
        // before the base fixture is taken down, so no slot stays taken for the next test.
        liftTouches(1, 16);
        HeadlessView::TearDown();
    }

    EventListenerTouchAllAtOnce::TouchesCallback recorder(EventTouch::EventCode code)
    {
        // The event code is captured by value, so one function serves all four callbacks. The
        // fixture is captured by pointer, so the callback may run only while the fixture lives.
        return [this, code](const std::vector<Touch*>& touches, Event*)
        {
            TouchRecord record{code, {}, {}};
            for (Touch* touch : touches)
            {
                record.ids.push_back(touch->getID());
                record.points.push_back(touch->getLocationInView());
                // Holding an ended or cancelled touch keeps it alive after the dispatch, so that
                // its reference count can still be read.
                if (retainEnded && code != EventTouch::EventCode::BEGAN &&
                    code != EventTouch::EventCode::MOVED)
                {
                    touch->retain();
                    kept.push_back(touch);
                }
            }
            // One record for each callback call, whatever number of touches it carried, so the
            // size of the list counts dispatches.
            records.push_back(record);
        };
    }

    // Sends one call of touches with ids and pixel positions (x, 2x).
    void send(void (GLViewProtocol::*handler)(int, const intptr_t[], const float[], const float[]),
              std::vector<intptr_t> ids)
    {
        // Finger 5 is sent at pixel (50, 100) and so arrives at point (25, 50); the position tells
        // which finger a slot holds.
        std::vector<float> xs;
        std::vector<float> ys;
        for (intptr_t id : ids)
        {
            xs.push_back(static_cast<float>(id) * 10.0f);
            ys.push_back(static_cast<float>(id) * 20.0f);
        }
        (view->*handler)(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }

    // Grows until a test clears it, which the tests do between steps to look at one dispatch
    // alone.
    std::vector<TouchRecord> records;
    // Has to be set before the touches end; it is read at the time of each dispatch.
    bool retainEnded = false;
    // Each entry owns one reference, which the test that asked for them must release.
    std::vector<Touch*> kept;
};

// Fingers 1 to 5 take slots 0 to 4 in one dispatch. Finger 6 has no slot, so its later move, end
// and cancel must find nothing, rather than act on another finger's touch.
TEST_F(GLViewTouchTest, FiveSlotsAndTheSixthFingerIsIgnoredForItsWholeLife)
{
    send(&GLViewProtocol::handleTouchesBegin, {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(EventTouch::EventCode::BEGAN, records[0].code);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), records[0].ids);
    // Pixels become design points.
    EXPECT_EQ(Vec2(5, 10), records[0].points[0]);
    EXPECT_EQ(Vec2(25, 50), records[0].points[4]);

    records.clear();
    send(&GLViewProtocol::handleTouchesMove, {6});
    send(&GLViewProtocol::handleTouchesEnd, {6});
    send(&GLViewProtocol::handleTouchesCancel, {6});
    EXPECT_TRUE(records.empty());

    // An unknown finger does not spoil the call: 6 is skipped and finger 2, in slot 1, still
    // moves.
    send(&GLViewProtocol::handleTouchesMove, {6, 2});
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(EventTouch::EventCode::MOVED, records[0].code);
    EXPECT_EQ((std::vector<int>{1}), records[0].ids);
}

TEST_F(GLViewTouchTest, ARepeatedBeginDispatchesNothingAndAnEndFreesTheSlot)
{
    send(&GLViewProtocol::handleTouchesBegin, {1, 2, 3});
    records.clear();
    send(&GLViewProtocol::handleTouchesBegin, {2});
    EXPECT_TRUE(records.empty());
    // Finger 3 is already down and is left out, while 7 is new and takes slot 3, the lowest one
    // free after 0, 1 and 2.
    send(&GLViewProtocol::handleTouchesBegin, {3, 7});
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ((std::vector<int>{3}), records[0].ids);

    // An end with an unknown id and a known one ends only the known touch.
    records.clear();
    send(&GLViewProtocol::handleTouchesEnd, {9, 2});
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(EventTouch::EventCode::ENDED, records[0].code);
    EXPECT_EQ((std::vector<int>{1}), records[0].ids);

    // The freed slot is the lowest, so the next finger reuses its id.
    records.clear();
    send(&GLViewProtocol::handleTouchesBegin, {8});
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ((std::vector<int>{1}), records[0].ids);

    records.clear();
    send(&GLViewProtocol::handleTouchesCancel, {1, 3, 7, 8});
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(EventTouch::EventCode::CANCELLED, records[0].code);
    // Touches are reported in the order the call named them, not by slot: fingers 1, 3, 7 and 8
    // hold slots 0, 2, 3 and 1.
    EXPECT_EQ((std::vector<int>{0, 2, 3, 1}), records[0].ids);
}

// Covers both ways a touch can finish, end and cancel. A count of 2 would mean the view still
// holds the touch, and a second release by the view would take the reference that the listener
// owns.
TEST_F(GLViewTouchTest, AnEndedTouchIsReleasedOnceAfterTheDispatch)
{
    retainEnded = true;
    send(&GLViewProtocol::handleTouchesBegin, {1, 2});
    send(&GLViewProtocol::handleTouchesEnd, {1});
    send(&GLViewProtocol::handleTouchesCancel, {2});
    ASSERT_EQ(2u, kept.size());
    for (Touch* touch : kept)
    {
        // Only the listener's reference is left.
        EXPECT_EQ(1u, touch->getReferenceCount());
        touch->release();
    }
}

TEST_F(GLViewTouchTest, EmptyOrMissingArraysDispatchNothing)
{
    // The handlers are called directly because the helper above builds arrays that match their
    // count, and so cannot pass a bad count or a null array.
    const intptr_t id = 1;
    const float position = 0.0f;
    view->handleTouchesBegin(0, &id, &position, &position);
    view->handleTouchesBegin(-1, &id, &position, &position);
    view->handleTouchesBegin(1, nullptr, &position, &position);
    view->handleTouchesBegin(1, &id, &position, nullptr);
    EXPECT_TRUE(records.empty());
}

TEST_F(GLViewTouchTest, TheEAGLViewPassesOnTenTouchesOfAnEvent)
{
    // A view that counts what reaches the protocol's handler.
    class CountingView : public GLView
    {
    public:
        static CountingView* create(CCEAGLView* eaglView)
        {
            auto* counting = new CountingView();
            counting->initWithEAGLView(eaglView);
            counting->autorelease();
            return counting;
        }
        // Notes the count as it arrives, before the slots limit it, then hands on to the base so
        // that the listener still gets its event.
        void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) override
        {
            received.push_back(num);
            GLView::handleTouchesBegin(num, ids, xs, ys);
        }
        std::vector<int> received;
    };

    // Taken from the fixture's view before that is replaced; the counting view is built over the
    // same platform view.
    CCEAGLView* eaglView = static_cast<CCEAGLView*>(view->getEAGLView());
    CountingView* counting = CountingView::create(eaglView);
    director->setOpenGLView(counting);
    // The fixture's helpers act through this pointer, so it has to follow the Director to the new
    // view.
    view = counting;
    counting->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);

    std::vector<platform::TouchPoint> touches;
    // Eleven fingers, one more than the platform view passes on in a single event.
    for (intptr_t id = 1; id <= 11; ++id)
        touches.push_back({id, static_cast<float>(id), 0.0f});
    eaglView->touchesBegan(touches);
    EXPECT_EQ((std::vector<int>{10}), counting->received);
    ASSERT_EQ(1u, records.size());
    // Two limits in turn: the platform view cuts 11 touches to 10, then the five slots cut those
    // to 5.
    EXPECT_EQ(5u, records[0].ids.size());
}

} // namespace
} // namespace tesmo::test
