// The extension scroll view: its container, drags and flings through touches on the view, zoom,
// and clipping read back from the drawn frame.

#include "extensions/ScrollView.h"

#include "actions/DelayTime.h"
#include "core/LayerColor.h"
#include "extensions/ScrollViewFixtures.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace tesmo::test
{
namespace
{

using extension::ScrollView;

// Shares one recording delegate and the usual vertical view. The view covers 100 to 300 on both
// axes, so a finger at (200, 200) starts in its middle. For a container of height h the offset in
// range runs from 200 - h to 0.
class ScrollViewTest : public ScrollTouchViewTest
{
protected:
    // A vertical view of 200 x 200 at (100, 100) over a container of 200 x `height`.
    ScrollView* verticalView(float height)
    {
        ScrollView* scroll = ScrollView::create(Size(200.0f, 200.0f));
        scroll->setPosition(Vec2(100.0f, 100.0f));
        scroll->setDirection(ScrollView::Direction::VERTICAL);
        scroll->setContentSize(Size(200.0f, height));
        scroll->setDelegate(&delegate);
        scene->addChild(scroll);
        // The dispatcher orders scene-graph listeners by the last drawn frame.
        pass();
        return scroll;
    }

    // Drags finger 1 from (200, 200) past the threshold, then by `step` on y `steps` times.
    void dragBy(float step, int steps)
    {
        begin(1, 200.0f, 200.0f);
        // The first move goes 2 points past the threshold in the direction of `step` and only
        // starts the drag. The offset therefore changes by the later steps alone: dragBy(-40, 2)
        // scrolls by -80.
        float y = 200.0f + std::copysign(dragThreshold() + 2.0f, step);
        move(1, 200.0f, y);
        for (int i = 0; i < steps; ++i)
        {
            y += step;
            move(1, 200.0f, y);
        }
        // Kept so that a test can lift the finger exactly where it last was, adding no movement of
        // its own.
        lastY = y;
    }

    RecordingScrollDelegate delegate;
    float lastY = 0.0f;
};

TEST_F(ScrollViewTest, CreateMakesItsOwnContainerAndDefaults)
{
    ScrollView* sized = ScrollView::create(Size(120.0f, 80.0f));
    ASSERT_NE(sized, nullptr);
    Node* container = sized->getContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getParent(), sized);
    EXPECT_EQ(container->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(sized->getDirection(), ScrollView::Direction::BOTH);
    EXPECT_TRUE(sized->isBounceable());
    EXPECT_TRUE(sized->isClippingToBounds());
    EXPECT_TRUE(sized->isTouchEnabled());
    EXPECT_EQ(sized->getViewSize(), Size(120.0f, 80.0f));

    ScrollView* plain = ScrollView::create();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getViewSize(), Size(200.0f, 200.0f));

    // Other children go into the container.
    Node* child = Node::create();
    // The child is redirected to the container, and its z order must survive the detour.
    sized->addChild(child, 3, 9);
    EXPECT_EQ(child->getParent(), container);
    EXPECT_EQ(child->getLocalZOrder(), 3);
}

TEST_F(ScrollViewTest, ContainerOutlivesRemovalOfTheViewsChildren)
{
    ScrollView* scroll = ScrollView::create(Size(100.0f, 100.0f));
    Node* container = scroll->getContainer();
    // This takes the container out of the view's children as well, yet the view goes on using it
    // for its content size.
    scroll->removeAllChildren();
    // Still held by the view: reading it must not touch freed memory.
    EXPECT_GE(container->getReferenceCount(), 1u);
    scroll->setContentSize(Size(300.0f, 300.0f));
    EXPECT_EQ(scroll->getContentSize(), Size(300.0f, 300.0f));
}

TEST_F(ScrollViewTest, SetContainerRefusesForeignAndCurrentNodes)
{
    ScrollView* scroll = ScrollView::create(Size(100.0f, 100.0f));
    scene->addChild(scroll);
    Node* original = scroll->getContainer();
    // The long action is a marker: if setting the current container again took it out and put it
    // back with cleanup, the action would be gone and the count below would be 0.
    original->runAction(DelayTime::create(10.0f));

    Node* foreign = Node::create();
    scene->addChild(foreign);
    scroll->setContainer(foreign);
    EXPECT_EQ(scroll->getContainer(), original);
    EXPECT_EQ(foreign->getParent(), scene);

    scroll->setContainer(original);
    EXPECT_EQ(scroll->getContainer(), original);
    EXPECT_EQ(original->getNumberOfRunningActions(), 1);

    scroll->setContainer(nullptr);
    EXPECT_EQ(scroll->getContainer(), original);

    // The view itself, and the scene above it, have no parent of their own but would hold the view.
    for (Node* above : {static_cast<Node*>(scroll), static_cast<Node*>(scene)})
    {
        scroll->setContainer(above);
        EXPECT_EQ(scroll->getContainer(), original);
        // Sizing the content works through the container, so this exercises the one that was kept
        // after each refusal.
        scroll->setContentSize(Size(50.0f, 50.0f));
    }

    Node* fresh = Node::create();
    scroll->setContainer(fresh);
    EXPECT_EQ(scroll->getContainer(), fresh);
    EXPECT_EQ(fresh->getParent(), scroll);
    // `original` has lost its parent and its place in the view. It can still be read because no
    // frame has run in this test, so the autorelease pool still holds it. A pass() before this
    // line could free it.
    EXPECT_EQ(original->getParent(), nullptr);
}

TEST_F(ScrollViewTest, ShortDragMovesNothingAndTheFirstMovePastTheThresholdOnlyStartsIt)
{
    ScrollView* scroll = verticalView(1000.0f);
    begin(1, 200.0f, 200.0f);
    move(1, 200.0f, 200.0f - dragThreshold() * 0.5f);
    EXPECT_FALSE(scroll->isTouchMoved());
    EXPECT_EQ(scroll->getContentOffset(), Vec2::ZERO);

    const float startY = 200.0f - dragThreshold() - 2.0f;
    move(1, 200.0f, startY);
    EXPECT_TRUE(scroll->isTouchMoved());
    EXPECT_EQ(scroll->getContentOffset(), Vec2::ZERO);

    // The finger also goes 10 points sideways, which a vertical view must drop. On y it scrolls by
    // the distance since the last move, not since the touch began.
    move(1, 210.0f, startY - 30.0f);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().y, -30.0f);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().x, 0.0f);
    // One call more than the single change of offset above: the delegate is not called only when
    // the position differs.
    EXPECT_EQ(delegate.count("scroll"), 2u);
    end(1, 210.0f, startY - 30.0f);
}

TEST_F(ScrollViewTest, ContainerOutsideItsRangeFollowsAThirdOfTheFinger)
{
    ScrollView* scroll = verticalView(1000.0f);
    // The range ends at 0. The first step starts at 0 and counts in full, reaching 30; the second
    // starts outside and adds only 30 x 0.35 = 10.5, making 40.5.
    dragBy(30.0f, 2);
    // The first 30 starts in range; the second finds the container above its top.
    EXPECT_NEAR(scroll->getContentOffset().y, 30.0f + 30.0f * 0.35f, 1e-4f);
    end(1, 200.0f, lastY);
}

TEST_F(ScrollViewTest, ReleasedDragDecaysByFivePercentAFrame)
{
    // Starts halfway down a very long container so that no edge interferes. A fling starting at 40
    // a frame and losing 5 percent each time travels at most 40 / 0.05 = 800 points, far from the
    // end at -19800.
    ScrollView* scroll = verticalView(20000.0f);
    scroll->setContentOffset(Vec2(0.0f, -10000.0f));
    dragBy(-40.0f, 2);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().y, -10080.0f);
    end(1, 200.0f, lastY);
    // The deceleration starts with the next frame's timers.
    pass();

    std::vector<float> positions{scroll->getContentOffset().y};
    for (int i = 0; i < 4; ++i)
    {
        pass();
        positions.push_back(scroll->getContentOffset().y);
    }
    // The speed is the length of the last move, 40. Each further frame keeps 95 percent of it: 40
    // x 0.95 = 38, then 38 x 0.95 = 36.1.
    EXPECT_NEAR(positions[1] - positions[0], -40.0f, 1e-2f);
    EXPECT_NEAR(positions[2] - positions[1], -38.0f, 1e-2f);
    EXPECT_NEAR(positions[3] - positions[2], -36.1f, 1e-2f);

    // After this many frames the step has shrunk to under a tenth of a point. The view must have
    // stopped completely by then, since the next frame may not change the offset.
    frames(120);
    const float rest = scroll->getContentOffset().y;
    pass();
    EXPECT_FLOAT_EQ(scroll->getContentOffset().y, rest);
    EXPECT_FALSE(scroll->isDragging());
}

TEST_F(ScrollViewTest, FlingPastTheInsetStopsThereAndSlidesBack)
{
    ScrollView* scroll = verticalView(400.0f);
    // The container of 400 has a range of -200 to 0, so this single step leaves it 40 above the
    // top and gives the fling a speed of 40.
    dragBy(40.0f, 1);
    EXPECT_NEAR(scroll->getContentOffset().y, 40.0f, 1e-3f);
    end(1, 200.0f, lastY);
    pass();
    // The fling adds its 40 to the 40 already there, reaching about 80, beyond the inset of 0.2 x
    // 200 = 40. Only a lower bound is checked, as the slide back may already have begun.
    pass();
    // Moved once by the fling, at the 0.2 x view inset it stops and relocates.
    EXPECT_GT(scroll->getContentOffset().y, 70.0f);
    frames(20);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().y, 0.0f);
}

TEST_F(ScrollViewTest, WithoutBounceTheOffsetStaysInRange)
{
    ScrollView* scroll = verticalView(400.0f);
    scroll->setBounceable(false);
    // The range on y is 200 - 400 = -200 to 0. On x the container is as wide as the view, so 0 is
    // the only offset allowed and any sideways request is dropped.
    const struct
    {
        Vec2 requested;
        Vec2 placed;
    } cases[] = {
        {{0.0f, 50.0f}, {0.0f, 0.0f}},
        {{0.0f, -500.0f}, {0.0f, -200.0f}},
        {{30.0f, -100.0f}, {0.0f, -100.0f}},
        {{-30.0f, -100.0f}, {0.0f, -100.0f}},
    };
    for (const auto& c : cases)
    {
        scroll->setContentOffset(c.requested);
        EXPECT_EQ(scroll->getContentOffset(), c.placed) << c.requested.x << ", " << c.requested.y;
    }
}

TEST_F(ScrollViewTest, PinchZoomsWithinTheScaleLimits)
{
    ScrollView* scroll = verticalView(1000.0f);
    scroll->setDirection(ScrollView::Direction::BOTH);
    begin(1, 150.0f, 200.0f);
    begin(2, 250.0f, 200.0f);
    // The fingers were 100 apart and are now 200, a factor of 2. Finger 2 ends outside the view,
    // whose right edge is at 300, but a touch that began inside is still followed.
    move(2, 350.0f, 200.0f);
    // Default limits keep scale 1, yet the view still reports the zoom and the scroll.
    EXPECT_FLOAT_EQ(scroll->getZoomScale(), 1.0f);
    EXPECT_EQ(delegate.count("zoom"), 1u);
    EXPECT_EQ(delegate.count("scroll"), 1u);
    end(2, 350.0f, 200.0f);
    end(1, 150.0f, 200.0f);

    // The same pinch again with room to grow. Both fingers were lifted in between, so the starting
    // distance is once more 100 and the scale becomes 2, below the limit of 3.
    scroll->setMaxScale(3.0f);
    begin(1, 150.0f, 200.0f);
    begin(2, 250.0f, 200.0f);
    move(2, 350.0f, 200.0f);
    EXPECT_FLOAT_EQ(scroll->getZoomScale(), 2.0f);
    end(2, 350.0f, 200.0f);
    end(1, 150.0f, 200.0f);
}

TEST_F(ScrollViewTest, PinchFromOnePointKeepsTheScale)
{
    ScrollView* scroll = verticalView(1000.0f);
    // Raised so that a wrong scale would show. With the default limits it would be held at 1
    // anyway and the test could not fail on it.
    scroll->setMaxScale(3.0f);
    begin(1, 200.0f, 200.0f);
    begin(2, 200.0f, 200.0f);
    // The starting distance is 0, so 80 / 0 has no usable factor. The move must be ignored as a
    // zoom, with no call to the delegate.
    move(2, 280.0f, 200.0f);
    EXPECT_FLOAT_EQ(scroll->getZoomScale(), 1.0f);
    EXPECT_TRUE(std::isfinite(scroll->getContentOffset().x));
    EXPECT_EQ(delegate.count("zoom"), 0u);
}

TEST_F(ScrollViewTest, ViewThatLeftTheStageMidDragTakesTouchesOnceBack)
{
    ScrollView* scroll = verticalView(1000.0f);
    dragBy(-20.0f, 1);
    ASSERT_TRUE(scroll->isTouchMoved());
    // The pass in verticalView() emptied the autorelease pool, so the scene is the sole owner.
    // Without this reference the removal would destroy the view; it is given back once the scene
    // holds the view again.
    scroll->retain();
    scroll->removeFromParentAndCleanup(false);
    EXPECT_FALSE(scroll->isTouchMoved());
    EXPECT_TRUE(scroll->getTrackedTouches().empty());
    scene->addChild(scroll);
    scroll->release();
    pass();
    // The finger that began the old drag is lifted only now. The view forgot it on leaving the
    // stage, so this late end must not disturb the next touch.
    end(1, 200.0f, lastY);

    begin(2, 200.0f, 200.0f);
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_EQ(scroll->getTrackedTouches().size(), 1u);
    end(2, 200.0f, 200.0f);
}

TEST_F(ScrollViewTest, ViewHiddenMidDragForgetsTheTouchAtItsEnd)
{
    ScrollView* scroll = verticalView(1000.0f);
    // Well inside the range of -800 to 0, so any movement seen while hidden could come only from a
    // fling, not from a slide back to the edge.
    scroll->setContentOffset(Vec2(0.0f, -400.0f));
    dragBy(-20.0f, 2);
    ASSERT_TRUE(scroll->isTouchMoved());
    scroll->setVisible(false);
    end(1, 200.0f, lastY);
    const Vec2 hiddenAt = scroll->getContentOffset();
    frames(3);
    // Hidden, it does not fling; shown again, it takes the next touch.
    EXPECT_EQ(scroll->getContentOffset(), hiddenAt);
    EXPECT_TRUE(scroll->getTrackedTouches().empty());
    EXPECT_FALSE(scroll->isTouchMoved());
    scroll->setVisible(true);
    begin(2, 200.0f, 200.0f);
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_EQ(scroll->getTrackedTouches().size(), 1u);
    end(2, 200.0f, 200.0f);
}

TEST_F(ScrollViewTest, NonFiniteSizesOffsetsAndScalesChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        // A single bad component must refuse the whole value: the view width case carries a valid
        // height of 10, which may not be applied either.
        const char* name;
        std::function<void(ScrollView*)> call;
    } cases[] = {
        {"view size", [nan](ScrollView* v) { v->setViewSize(Size(nan, nan)); }},
        {"view width", [inf](ScrollView* v) { v->setViewSize(Size(inf, 10.0f)); }},
        {"content size", [nan](ScrollView* v) { v->setContentSize(Size(200.0f, nan)); }},
        {"offset", [nan](ScrollView* v) { v->setContentOffset(Vec2(0.0f, nan)); }},
        {"animated offset", [inf](ScrollView* v) { v->setContentOffset(Vec2(-inf, 0.0f), true); }},
        {"offset duration", [nan](ScrollView* v) { v->setContentOffsetInDuration(Vec2(0.0f, -10.0f), nan); }},
        {"zoom", [nan](ScrollView* v) { v->setZoomScale(nan); }},
        {"animated zoom", [inf](ScrollView* v) { v->setZoomScale(inf, true); }},
    };
    for (const auto& c : cases)
    {
        ScrollView* scroll = verticalView(1000.0f);
        // Lets a zoom take effect, so an unchanged scale is the result of the refusal and not of
        // the limits.
        scroll->setMaxScale(4.0f);
        scroll->setContentOffset(Vec2(0.0f, -300.0f));
        ::testing::internal::CaptureStdout();
        c.call(scroll);
        // The frames give the animated calls time to act. An animation that had been started in
        // spite of the bad number would move the offset or the scale here.
        frames(3);
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(scroll->getViewSize(), Size(200.0f, 200.0f)) << c.name;
        EXPECT_EQ(scroll->getContentSize(), Size(200.0f, 1000.0f)) << c.name;
        EXPECT_EQ(scroll->getContentOffset(), Vec2(0.0f, -300.0f)) << c.name;
        EXPECT_EQ(scroll->getZoomScale(), 1.0f) << c.name;
        EXPECT_NE(output.find("not finite"), std::string::npos) << c.name << ": " << output;
        // Each case builds its own view at the same place, so the last one has to go first.
        scroll->removeFromParent();
    }
}

TEST_F(ScrollViewTest, SecondInitialisationIsRefused)
{
    ScrollView* scroll = verticalView(1000.0f);
    Node* container = scroll->getContainer();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(scroll->initWithViewSize(Size(50.0f, 50.0f), nullptr));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("already initialised"), std::string::npos);
    EXPECT_EQ(scroll->getContainer(), container);
    // Just the container: the refused call must not add a second one.
    EXPECT_EQ(scroll->getChildrenCount(), 1);
    EXPECT_EQ(scroll->getViewSize(), Size(200.0f, 200.0f));
    EXPECT_EQ(scroll->getContentSize(), Size(200.0f, 1000.0f));

    // One made with "new" may still be initialised once.
    auto* fresh = new ScrollView();
    EXPECT_TRUE(fresh->initWithViewSize(Size(50.0f, 50.0f)));
    EXPECT_FALSE(fresh->init());
    EXPECT_EQ(fresh->getViewSize(), Size(50.0f, 50.0f));
    fresh->release();
}

TEST_F(ScrollViewTest, TouchOutsideTheViewIsRefusedAndThirdFingerChangesNothing)
{
    ScrollView* scroll = verticalView(1000.0f);
    // (50, 50) lies left of and below the view, which starts at (100, 100).
    begin(4, 50.0f, 50.0f);
    EXPECT_TRUE(scroll->getTrackedTouches().empty());
    end(4, 50.0f, 50.0f);
    begin(1, 150.0f, 150.0f);
    begin(2, 160.0f, 150.0f);
    begin(3, 170.0f, 150.0f);
    EXPECT_EQ(scroll->getTrackedTouches().size(), 3u);
    // Id 4 was lifted above and now comes down inside the view, so it is refused for being a
    // fourth finger and not for its place.
    begin(4, 180.0f, 150.0f);
    EXPECT_EQ(scroll->getTrackedTouches().size(), 3u);
}

TEST_F(ScrollViewTest, ViewRectangleIsPositiveUnderAMirroredParent)
{
    Node* mirror = Node::create();
    // The parent maps x to 300 - x, so the view's edges 0 and 100 land at 300 and 200. The
    // rectangle must start at the smaller one, 200, with a width of +100 instead of running
    // backwards from 300.
    mirror->setPosition(Vec2(300.0f, 0.0f));
    mirror->setScaleX(-1.0f);
    ScrollView* scroll = ScrollView::create(Size(100.0f, 50.0f));
    mirror->addChild(scroll);
    scene->addChild(mirror);
    const Rect rect = scroll->getViewRect();
    EXPECT_FLOAT_EQ(rect.origin.x, 200.0f);
    EXPECT_FLOAT_EQ(rect.size.width, 100.0f);
    EXPECT_FLOAT_EQ(rect.size.height, 50.0f);
}

class ScrollViewDrawTest : public ScrollTouchViewTest
{
protected:
    // A clipping view of 100 x 100 at `position` whose container holds a red square of 400.
    static ScrollView* redView(Vec2 position, Vec2 offset)
    {
        // The content is four times as wide and high as the view, so without clipping red would
        // show far beyond it.
        ScrollView* scroll = ScrollView::create(Size(100.0f, 100.0f));
        scroll->setPosition(position);
        scroll->setContentSize(Size(400.0f, 400.0f));
        scroll->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 400.0f, 400.0f));
        scroll->setContentOffset(offset);
        return scroll;
    }

    // Reads the drawn frame, so a frame must have been run since the last change to the scene.
    static bool isRed(int x, int y) { return HeadlessGL::readPixel(x, y)[0] > 200; }
};

TEST_F(ScrollViewDrawTest, ContentDrawsOnlyInsideTheView)
{
    scene->addChild(redView(Vec2(50.0f, 50.0f), Vec2::ZERO));
    frames(2);
    EXPECT_TRUE(isRed(60, 60));
    // The view covers 50 up to 150, so 149 is just inside its far edge.
    EXPECT_TRUE(isRed(149, 149));
    EXPECT_FALSE(isRed(40, 40));
    EXPECT_FALSE(isRed(160, 160));

    // The clipped view is taken out first, so that the red read below can come from the unclipped
    // one alone.
    scene->removeAllChildren();
    ScrollView* unclipped = redView(Vec2(50.0f, 50.0f), Vec2::ZERO);
    unclipped->setClippingToBounds(false);
    scene->addChild(unclipped);
    frames(2);
    // Outside the view but inside the content, which reaches from 50 to 450.
    EXPECT_TRUE(isRed(300, 300));
}

TEST_F(ScrollViewDrawTest, NestedViewDrawsInTheIntersectionOfBothClips)
{
    ScrollView* outer = ScrollView::create(Size(100.0f, 100.0f));
    // The inner view covers 50 to 150, and its offset of -50 makes the content reach from 0 to
    // 400. All three points read below thus have red content under them, and clipping alone
    // decides.
    outer->addChild(redView(Vec2(50.0f, 50.0f), Vec2(-50.0f, -50.0f)));
    scene->addChild(outer);
    frames(2);
    // 75 lies in both views. 25 is in the outer one only and 125 in the inner one only, so each
    // false result tests one of the two clips.
    EXPECT_TRUE(isRed(75, 75));
    EXPECT_FALSE(isRed(25, 25));
    EXPECT_FALSE(isRed(125, 125));
}

TEST_F(ScrollViewDrawTest, ViewWhollyOutsideItsParentsClipDrawsNothing)
{
    ScrollView* outer = ScrollView::create(Size(100.0f, 100.0f));
    // The content reaches back over the outer view, but the inner view lies beyond it.
    outer->addChild(redView(Vec2(150.0f, 150.0f), Vec2(-150.0f, -150.0f)));
    scene->addChild(outer);
    frames(2);
    // The outer view covers 0 to 100 and the inner one 150 to 250, while the content spans 0 to
    // 400 and so lies under both points. The two clips share no area, and that must mean drawing
    // nothing, not drawing without a clip or with just one of them.
    EXPECT_FALSE(isRed(50, 50));
    EXPECT_FALSE(isRed(160, 160));
}

} // namespace
} // namespace tesmo::test
