/*
 * Checks how a loading bar turns a percentage into a visible share of its picture, with a plain
 * sprite and with a nine-sliced one. Two images of different widths are written before each test,
 * and the results are read both from the renderer's texture rectangle and from pixels just inside
 * and outside the expected edge. Placed bars start at x = 100, so an edge in the scene is 100 plus
 * the shown width when the bar grows from the left.
 */
#include "ui/LoadingBar.h"

#include "core/ObjectFactory.h"
#include "extensions/Scale9Sprite.h"
#include "sprites-text-menus/Sprite.h"
#include "ui/UiImageFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tesmo::test
{
namespace
{

class LoadingBarTest : public UiImageTest
{
protected:
    void SetUp() override
    {
        UiImageTest::SetUp();
        // The widths differ so that one percentage gives different shares: 40 percent is 80 points
        // of the red image and 40 of the green one.
        writeImage("loading-red.png", 200, 10, kUiRed);
        writeImage("loading-green.png", 100, 10, kUiGreen);
    }

    // The bar's bottom-left corner at (100, 300).
    static void placeBar(ui::LoadingBar* bar)
    {
        bar->setAnchorPoint(Vec2::ZERO);
        bar->setPosition(Vec2(100, 300));
    }

    // The cast is unchecked, so this is only for a bar that is not nine-sliced; with nine slices
    // the renderer is a Scale9Sprite.
    static float shownWidth(ui::LoadingBar* bar)
    {
        return static_cast<Sprite*>(bar->getVirtualRenderer())->getTextureRect().size.width;
    }
};

TEST_F(LoadingBarTest, PercentagesOutsideTheRangeAreIgnoredAndOthersKept)
{
    struct Case
    {
        float given;
        float stored;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const bool withImage : {false, true})
    {
        // The -1 case tells ignoring from clamping: a clamped value would be stored as 0, while an
        // ignored one leaves the 100 of a fresh bar. For 100.5 both would give 100.
        for (const Case& c : {Case{40, 40}, Case{0, 0}, Case{100, 100}, Case{100.5f, 100}, Case{-1, 100},
                              Case{nan, 100}, Case{std::numeric_limits<float>::infinity(), 100}})
        {
            SCOPED_TRACE(std::to_string(c.given) + (withImage ? " with an image" : " without an image"));
            // Each case gets a new bar, so an ignored value is always compared with the initial
            // 100 and not with the case before.
            ui::LoadingBar* bar = withImage ? ui::LoadingBar::create("loading-red.png", 100) : ui::LoadingBar::create();
            EXPECT_FLOAT_EQ(bar->getPercent(), 100) << "a fresh bar is full";
            bar->setPercent(c.given);
            EXPECT_FLOAT_EQ(bar->getPercent(), c.stored);
        }
    }
}

TEST_F(LoadingBarTest, ABarMadeWithAnImageShowsItsShareFromTheLeft)
{
    ui::LoadingBar* bar = ui::LoadingBar::create("loading-red.png", 40);
    placeBar(bar);
    show(bar);
    EXPECT_FLOAT_EQ(shownWidth(bar), 80);
    EXPECT_EQ(bar->getVirtualRenderer()->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(bar->getVirtualRendererSize(), Size(200, 10));
    EXPECT_EQ(HeadlessGL::readPixel(102, 305), kUiRed);
    // The share ends at 100 + 80 = 180, and the probes sit 2 points to either side of it, at half
    // the bar's height.
    EXPECT_EQ(HeadlessGL::readPixel(178, 305), kUiRed);
    EXPECT_EQ(HeadlessGL::readPixel(182, 305), kUiBlack);
}

TEST_F(LoadingBarTest, APercentageSetBeforeTheImageShowsWhenItLoadsAndSurvivesTheNext)
{
    ui::LoadingBar* bar = ui::LoadingBar::create();
    bar->setPercent(40);
    EXPECT_FLOAT_EQ(bar->getPercent(), 40);
    placeBar(bar);
    show(bar);

    bar->loadTexture("loading-red.png");
    pass();
    EXPECT_FLOAT_EQ(bar->getPercent(), 40);
    EXPECT_FLOAT_EQ(shownWidth(bar), 80);
    EXPECT_EQ(HeadlessGL::readPixel(178, 305), kUiRed);
    EXPECT_EQ(HeadlessGL::readPixel(182, 305), kUiBlack);

    bar->loadTexture("loading-green.png");
    pass();
    EXPECT_FLOAT_EQ(bar->getPercent(), 40);
    // The stored 40 percent is applied to the new image's own width: 0.4 * 100 = 40, which puts
    // the edge at 140.
    EXPECT_FLOAT_EQ(shownWidth(bar), 40);
    EXPECT_EQ(HeadlessGL::readPixel(138, 305), kUiGreen);
    EXPECT_EQ(HeadlessGL::readPixel(142, 305), kUiBlack);

    bar->loadTexture("loading-red.png");
    pass();
    // Back to 80, so the share is taken from the full image and not from the 40 points shown
    // before.
    EXPECT_FLOAT_EQ(shownWidth(bar), 80);
}

TEST_F(LoadingBarTest, GrowingFromTheRightShowsTheMirroredShareAtTheRightEnd)
{
    ui::LoadingBar* bar = ui::LoadingBar::create("loading-red.png", 40);
    bar->setDirection(ui::LoadingBar::Direction::RIGHT);
    placeBar(bar);
    show(bar);
    auto* sprite = static_cast<Sprite*>(bar->getVirtualRenderer());
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(1, 0.5f));
    // Anchored by its right edge at the bar's full width, the sprite covers 300 - 80 = 220 to 300
    // in the scene, and the pixels below check both ends.
    EXPECT_EQ(sprite->getPosition(), Vec2(200, 5));
    EXPECT_EQ(HeadlessGL::readPixel(218, 305), kUiBlack);
    EXPECT_EQ(HeadlessGL::readPixel(222, 305), kUiRed);
    EXPECT_EQ(HeadlessGL::readPixel(298, 305), kUiRed);

    // A value outside the two directions is kept and changes nothing else.
    bar->setDirection(static_cast<ui::LoadingBar::Direction>(7));
    EXPECT_EQ(static_cast<int>(bar->getDirection()), 7);
    EXPECT_TRUE(sprite->isFlippedX());
    bar->setDirection(ui::LoadingBar::Direction::LEFT);
    // Going back to the left has to undo the flip, the anchor and the position together, or the
    // share would be drawn mirrored or at the wrong end.
    EXPECT_FALSE(sprite->isFlippedX());
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(sprite->getPosition(), Vec2(0, 5));
}

TEST_F(LoadingBarTest, NineSlicedTheBarStretchesToItsShareOfTheWidth)
{
    ui::LoadingBar* bar = ui::LoadingBar::create("loading-red.png", 100);
    ASSERT_TRUE(bar->isIgnoreContentAdaptWithSize());
    bar->setScale9Enabled(true);
    EXPECT_FALSE(bar->isIgnoreContentAdaptWithSize());
    // A nine-sliced bar takes its size from setContentSize, so following the image's size again is
    // refused until nine-slicing is off.
    bar->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(bar->isIgnoreContentAdaptWithSize()) << "refused while nine-sliced";
    bar->setContentSize(Size(300, 20));
    placeBar(bar);
    show(bar);
    bar->setPercent(50);
    auto* nineSliced = dynamic_cast<extension::Scale9Sprite*>(bar->getVirtualRenderer());
    ASSERT_NE(nineSliced, nullptr);
    // Half of the content width of 300 is 150, so the edge lies at x = 250. The height is the full
    // 20, which makes y = 310 the middle.
    EXPECT_EQ(nineSliced->getPreferredSize(), Size(150, 20));
    pass();
    EXPECT_EQ(HeadlessGL::readPixel(245, 310), kUiRed);
    EXPECT_EQ(HeadlessGL::readPixel(255, 310), kUiBlack);

    bar->setScale9Enabled(false);
    // The earlier setting comes back when nine-slicing ends, and with it the image's own width: 50
    // percent of 200 is 100.
    EXPECT_TRUE(bar->isIgnoreContentAdaptWithSize());
    EXPECT_NE(dynamic_cast<Sprite*>(bar->getVirtualRenderer()), nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 50);
    EXPECT_FLOAT_EQ(shownWidth(bar), 100);
}

TEST_F(LoadingBarTest, ACloneCopiesImagePercentDirectionAndInsets)
{
    ui::LoadingBar* bar = ui::LoadingBar::create("loading-red.png", 30);
    bar->setDirection(ui::LoadingBar::Direction::RIGHT);
    bar->setCapInsets(Rect(1, 1, 2, 2));
    auto* copy = dynamic_cast<ui::LoadingBar*>(bar->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getPercent(), 30);
    EXPECT_EQ(copy->getDirection(), ui::LoadingBar::Direction::RIGHT);
    EXPECT_EQ(copy->getCapInsets(), Rect(1, 1, 2, 2));
    // The copied percentage has to reach the clone's own sprite as well: 30 percent of 200 is 60.
    EXPECT_FLOAT_EQ(shownWidth(copy), 60);
    EXPECT_EQ(copy->getDescription(), "LoadingBar");

    bar->setScale9Enabled(true);
    auto* nineSlicedCopy = dynamic_cast<ui::LoadingBar*>(bar->clone());
    ASSERT_NE(nineSlicedCopy, nullptr);
    EXPECT_FALSE(nineSlicedCopy->isIgnoreContentAdaptWithSize());
    // The clone must also carry the setting held back during nine-slicing, since it was never
    // switched on by hand here and has no other source for it.
    nineSlicedCopy->setScale9Enabled(false);
    EXPECT_TRUE(nineSlicedCopy->isIgnoreContentAdaptWithSize()) << "as the model would";
}

TEST_F(LoadingBarTest, TheFactoryMakesBarsByNameAndEmptyNamesLoadNothing)
{
    Ref* made = ObjectFactory::getInstance()->createObject("LoadingBar");
    auto* bar = dynamic_cast<ui::LoadingBar*>(made);
    ASSERT_NE(bar, nullptr);
    bar->loadTexture("");
    // No picture has been loaded since the factory made the bar, so its size and length are still
    // zero.
    EXPECT_EQ(bar->getVirtualRendererSize(), Size::ZERO);
    EXPECT_FLOAT_EQ(bar->getTotalLength(), 0);
}

} // namespace
} // namespace tesmo::test
