/*
 * Drives a slider widget on a headless stage with simulated touches and checks its percent, its
 * change reports, its renderers and the pixels drawn. Most tests take a slider from the fixture,
 * put it on stage, send touches in screen points and compare strings that gathered the callbacks
 * in order. The slider's left edge is at x 100 and its bar is 200 long, so a touch at screen x
 * gives (x - 100) / 200 of the range. A slider has to be shown before touches or pixel reads mean
 * anything, and reports held back during a widget visit need a further pass.
 */
#include "ui/Slider.h"

#include "core/ObjectFactory.h"
#include "extensions/Scale9Sprite.h"
#include "sprites-text-menus/Sprite.h"
#include "ui/UiImageFixtures.h"

#include "ui/WidgetEventQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tesmo::test
{
namespace
{

// A widget that notes the phases its children report to it, as a scroll view would hear them.
class SliderInterceptingParent : public ui::Widget
{
public:
    // Made in two steps, then handed to the autorelease pool. The caller owns no reference, so the
    // parent must be put on stage before the pool is drained.
    static SliderInterceptingParent* create()
    {
        auto* parent = new SliderInterceptingParent();
        parent->init();
        parent->autorelease();
        return parent;
    }
    // Adds the phase's enum value as one digit and does not call the base version, so the event
    // goes no further up than this widget.
    void interceptTouchEvent(TouchEventType event, ui::Widget*, Touch*) override
    {
        heard += std::to_string(static_cast<int>(event));
    }
    // The phases in order of arrival: a begin followed by an end reads "02".
    std::string heard;
};

// Supplies the three images and a ready slider, and gathers the reported percents for the tests to
// compare.
class SliderTest : public UiImageTest
{
protected:
    // The base set-up comes first because the images are written with its help. Each part has a
    // colour of its own, so one pixel tells which part is on top there.
    void SetUp() override
    {
        UiImageTest::SetUp();
        writeImage("slider-bar.png", 200, 10, kUiBlue);
        writeImage("slider-progress.png", 200, 10, kUiRed);
        writeImage("slider-ball.png", 20, 20, kUiGreen);
    }

    // A 200 x 10 slider with its bottom-left corner at (100, 300), so its x is the screen's
    // minus 100; the ball is 20 x 20, centred on the bar.
    ui::Slider* makeSlider(int percent = 50)
    {
        ui::Slider* slider = ui::Slider::create();
        slider->loadBarTexture("slider-bar.png");
        slider->loadProgressBarTexture("slider-progress.png");
        slider->loadSlidBallTextures("slider-ball.png", "slider-ball.png", "slider-ball.png");
        slider->setAnchorPoint(Vec2::ZERO);
        slider->setPosition(Vec2(100, 300));
        // Set before the listener is added, so that the starting percent cannot turn up in the
        // reported string.
        slider->setPercent(percent);
        // The callback holds the fixture's address, so a slider from here must not report after
        // the test has ended.
        slider->addEventListener([this](Ref* sender, ui::Slider::EventType type)
                                 {
                                     EXPECT_EQ(type, ui::Slider::EventType::ON_PERCENTAGE_CHANGED);
                                     reported += std::to_string(static_cast<ui::Slider*>(sender)->getPercent()) +
                                                 " ";
                                 });
        return slider;
    }

    // Each reported percent followed by a space, so that 4 and 9 ("4 9 ") cannot be mistaken for
    // 49 ("49 ").
    std::string reported;
};

TEST_F(SliderTest, SetPercentClampsToTheRange)
{
    struct Case
    {
        int given;
        int stored;
    };
    // The two ends stay as they are, one value lies between them, and the extreme ints show that
    // clamping does not overflow.
    for (const Case& c : {Case{150, 100}, Case{-3, 0}, Case{0, 0}, Case{100, 100}, Case{37, 37},
                          Case{std::numeric_limits<int>::min(), 0}, Case{std::numeric_limits<int>::max(), 100}})
    {
        SCOPED_TRACE(c.given);
        ui::Slider* slider = ui::Slider::create();
        slider->setPercent(c.given);
        EXPECT_EQ(slider->getPercent(), c.stored);
    }
}

// Converting NaN or a float outside the range of int to int is undefined in C++, so the clamp has
// to come before the conversion.
TEST_F(SliderTest, ATouchPercentIsClampedBeforeItBecomesWhole)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        float x;
        float barLength;
        int percent;
    };
    // 99.9 of 200 is 49.95 percent and is cut to 49, not rounded to 50. A bar length of 0 makes 5
    // / 0 infinite, hence 100, and -5 / 0 minus infinity, hence 0, while 0 / 0 is NaN and gives 0.
    // 1e30 / 1e-30 is too large for a float and ends at 100 as well.
    for (const Case& c : {Case{99.9f, 200, 49}, Case{250, 200, 100}, Case{200, 200, 100}, Case{-5, 200, 0},
                          Case{0, 200, 0}, Case{0, 0, 0}, Case{5, 0, 100}, Case{-5, 0, 0}, Case{nan, 200, 0},
                          Case{infinity, 200, 100}, Case{-infinity, 200, 0}, Case{1e30f, 1e-30f, 100},
                          Case{50, nan, 0}})
    {
        SCOPED_TRACE(std::to_string(c.x) + " / " + std::to_string(c.barLength));
        EXPECT_EQ(ui::Slider::percentAt(c.x, c.barLength), c.percent);
    }
}

// Each position works out as (x - 100) / 200: 199.9 gives 49, 350 gives 125 percent clamped to
// 100, and 161 gives 30.5 cut to 30.
TEST_F(SliderTest, ADragThatStartsOnTheBallSetsAndReportsEveryStep)
{
    auto* parent = SliderInterceptingParent::create();
    ui::Slider* slider = makeSlider();
    std::string phases;
    recordTouches(slider, phases);
    parent->addChild(slider);
    show(parent);
    EXPECT_FLOAT_EQ(slider->getBarLength(), 200);

    // At 50 percent the ball is centred on x 200 and covers 190 to 210, so this touch lands on it.
    // The begin itself already sets the percent.
    touchBegin(199.9f, 305);
    EXPECT_EQ(slider->getPercent(), 49);
    touchMove(350, 305);
    EXPECT_EQ(slider->getPercent(), 100);
    // Reported again though nothing changed.
    touchMove(350, 305);
    // The height of 400 is far off the slider, yet the drag goes on: once the ball is held, x
    // alone sets the percent.
    touchMove(161, 400);
    EXPECT_EQ(slider->getPercent(), 30);
    touchEnd(161, 400);

    // Four entries for one begin and three moves. The release at the last position adds none.
    EXPECT_EQ(reported, "49 100 100 30 ");
    // Moves reach neither the touch callback nor the parent; a release away still ends.
    EXPECT_EQ(phases, "02");
    EXPECT_EQ(parent->heard, "02");
}

TEST_F(SliderTest, ADragDuringAWidgetVisitReportsAtTheNextUpdateLikeEveryWidgetEvent)
{
    ui::Slider* slider = makeSlider();
    show(slider);
    {
        // The scope marks a widget visit as running until the closing brace, so the touch falls
        // inside it and its report is queued.
        ui::WidgetEventQueue::VisitScope visiting;
        touchBegin(199.9f, 305);
    }
    // Leaving the scope does not deliver the report by itself; the pass below does.
    EXPECT_EQ(reported, "");
    pass();
    EXPECT_EQ(reported, "49 ");
    // Ends the touch so that none is left open when the fixture is torn down.
    touchEnd(199.9f, 305);
}

// The ball covers x 190 to 210 and y 295 to 315, and all four points miss it. The one at (120,
// 305) is on the bar and would give 10 percent if the bar took touches.
TEST_F(SliderTest, ATouchOffTheBallIsNotTakenAndSendsNothing)
{
    ui::Slider* slider = makeSlider();
    std::string phases;
    recordTouches(slider, phases);
    show(slider);
    // On the bar left and right of the ball, above it, and far away.
    for (const Vec2& point : {Vec2(120, 305), Vec2(280, 305), Vec2(200, 330), Vec2(600, 900)})
    {
        SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
        touchBegin(point.x, point.y);
        // The move is sent although the begin was refused: a slider that wrongly followed it would
        // leave 50, for example to 65 from (200, 330).
        touchMove(point.x + 30, point.y);
        touchEnd(point.x + 30, point.y);
        EXPECT_EQ(slider->getPercent(), 50);
    }
    EXPECT_EQ(reported, "");
    EXPECT_EQ(phases, "");
}

// Run twice: once the slider is removed in the report of the begin, once in that of the move.
TEST_F(SliderTest, ACallbackMayRemoveTheSliderWhileItReports)
{
    for (bool onMove : {false, true})
    {
        SCOPED_TRACE(onMove);
        ui::Slider* slider = makeSlider();
        Scene* scene = show(slider);
        int calls = 0;
        slider->addEventListener(
            [&calls, onMove, scene](Ref* sender, ui::Slider::EventType)
            {
                ++calls;
                // With onMove false this holds at the first call, as false equals (1 == 2). With
                // onMove true it is false at the first call and true at the second.
                if (onMove == (calls == 2))
                    scene->removeChild(static_cast<Node*>(sender));
            });
        touchBegin(200, 305);
        touchMove(210, 305);
        touchEnd(210, 305);
        // After the removal the count stays put, so the remaining move and release brought no
        // further report. The slider pointer is not used from here on, as the scene may have held
        // its last reference.
        EXPECT_EQ(calls, onMove ? 2 : 1);
        pass();
    }
}

// 25 percent of the 200-point image is 50, so the fill ends at screen x 150, where the ball is
// centred.
TEST_F(SliderTest, TheProgressBarShowsThePercentOfItsImage)
{
    ui::Slider* slider = makeSlider(25);
    show(slider);
    auto* progress = static_cast<Sprite*>(slider->getProgressBarRenderer());
    EXPECT_FLOAT_EQ(progress->getTextureRect().size.width, 50);
    // Anchored at the middle of its left edge, the fill keeps its left end in place while its
    // width changes.
    EXPECT_EQ(progress->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(slider->getSlidBallRenderer()->getPosition(), Vec2(50, 5));
    // 120 lies in the fill; 175 is past both the fill and the ball, which ends at 160. Height 313
    // is above the bar, whose top is 310, but still on the ball, whose top is 315.
    EXPECT_EQ(HeadlessGL::readPixel(120, 305), kUiRed);
    EXPECT_EQ(HeadlessGL::readPixel(175, 305), kUiBlue);
    EXPECT_EQ(HeadlessGL::readPixel(150, 313), kUiGreen);
    EXPECT_EQ(HeadlessGL::readPixel(150, 330), kUiBlack);
    EXPECT_EQ(HeadlessGL::readPixel(90, 305), kUiBlack);

    // Nine-sliced, the progress bar's preferred width is the share of the bar length.
    slider->setScale9Enabled(true);
    // Nine-slicing stops the slider from taking the image's size, so the size is given here.
    slider->setContentSize(Size(200, 10));
    pass();
    // The renderer is asked for again because nine-slicing uses another type; the sprite pointer
    // taken above must not be used after the switch.
    auto* nineSliced = dynamic_cast<extension::Scale9Sprite*>(slider->getProgressBarRenderer());
    ASSERT_NE(nineSliced, nullptr);
    EXPECT_EQ(nineSliced->getPreferredSize(), Size(50, 10));
    EXPECT_EQ(HeadlessGL::readPixel(120, 305), kUiRed);
    EXPECT_EQ(HeadlessGL::readPixel(175, 305), kUiBlue);
}

// The 100 x 5 progress image has to be doubled both ways to cover the 200 x 10 bar, hence scale 2.
// With no image there is no size to divide by, and the scale stays 1.
TEST_F(SliderTest, IgnoringItsSizeTheProgressBarFollowsTheBarOrKeepsScaleOneWithoutAnImage)
{
    writeImage("slider-half-progress.png", 100, 5, kUiRed);
    struct Case
    {
        const char* progressImage;
        float scale;
    };
    for (const Case& c : {Case{"", 1.0f}, Case{"slider-half-progress.png", 2.0f}})
    {
        SCOPED_TRACE(c.progressImage);
        ui::Slider* slider = ui::Slider::create();
        slider->loadBarTexture("slider-bar.png");
        slider->loadProgressBarTexture(c.progressImage);
        ASSERT_TRUE(slider->isIgnoreContentAdaptWithSize());
        show(slider);
        EXPECT_FLOAT_EQ(slider->getProgressBarRenderer()->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(slider->getProgressBarRenderer()->getScaleY(), c.scale);
    }
}

// The two settings are tied: nine-slicing needs a size of its own, so it switches ignoring off,
// and leaving it restores what was there before.
TEST_F(SliderTest, NineSlicingTurnsIgnoringOffAndBackOn)
{
    ui::Slider* slider = makeSlider();
    ASSERT_TRUE(slider->isIgnoreContentAdaptWithSize());
    slider->setScale9Enabled(true);
    EXPECT_FALSE(slider->isIgnoreContentAdaptWithSize());
    slider->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(slider->isIgnoreContentAdaptWithSize()) << "refused while nine-sliced";
    EXPECT_NE(dynamic_cast<extension::Scale9Sprite*>(slider->getBarRenderer()), nullptr);
    slider->setScale9Enabled(false);
    EXPECT_TRUE(slider->isIgnoreContentAdaptWithSize());
    EXPECT_NE(dynamic_cast<Sprite*>(slider->getBarRenderer()), nullptr);
    EXPECT_EQ(slider->getBarRenderer()->getContentSize(), Size(200, 10)) << "reloaded";
}

// The insets are set to something other than zero on the model, so zero on the copy proves that
// they were not carried over.
TEST_F(SliderTest, ACloneKeepsImagesPercentAndNineSlicingButNotCapInsets)
{
    ui::Slider* slider = makeSlider(30);
    slider->setScale9Enabled(true);
    slider->setCapInsets(Rect(2, 2, 4, 4));
    auto* copy = dynamic_cast<ui::Slider*>(slider->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getPercent(), 30);
    EXPECT_EQ(copy->getCapInsetsBarRenderer(), Rect::ZERO);
    EXPECT_EQ(copy->getCapInsetsProgressBarRebderer(), Rect::ZERO);
    EXPECT_EQ(copy->getSlidBallNormalRenderer()->getContentSize(), Size(20, 20));
    EXPECT_EQ(copy->getDescription(), "Slider");
    // The copy must also know that ignoring was on before nine-slicing, or it would stay off here.
    copy->setScale9Enabled(false);
    EXPECT_TRUE(copy->isIgnoreContentAdaptWithSize()) << "as the model would";
}

TEST_F(SliderTest, PressStatesShowOneBall)
{
    ui::Slider* slider = makeSlider();
    show(slider);
    // Gives one letter for each visible ball, so comparing with a single letter also checks that
    // the other two are hidden.
    auto visible = [slider]
    {
        return std::string(slider->getSlidBallNormalRenderer()->isVisible() ? "n" : "") +
               (slider->getSlidBallPressedRenderer()->isVisible() ? "p" : "") +
               (slider->getSlidBallDisabledRenderer()->isVisible() ? "d" : "");
    };
    EXPECT_EQ(visible(), "n");
    touchBegin(200, 305);
    EXPECT_EQ(visible(), "p");
    touchEnd(200, 305);
    EXPECT_EQ(visible(), "n");
    slider->setBright(false);
    EXPECT_EQ(visible(), "d");
}

TEST_F(SliderTest, TheFactoryMakesSlidersByName)
{
    Ref* made = ObjectFactory::getInstance()->createObject("Slider");
    ASSERT_NE(dynamic_cast<ui::Slider*>(made), nullptr);
    EXPECT_TRUE(static_cast<ui::Slider*>(made)->isTouchEnabled());
}

} // namespace
} // namespace tesmo::test
