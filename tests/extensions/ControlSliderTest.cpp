/*
 * Drives a slider with simulated touches and direct setter calls, then checks its value, its
 * sprites and how many value change events it sent. The fixture puts a three-colour slider in the
 * scene and attaches an event counter afterwards, so events sent while the slider is being built
 * are not counted. Touch tests turn a position along the bar into a screen x before pressing
 * there. The last tests cover refused initialisation, a slider without sprites and a bar of no
 * width.
 */
#include "extensions/ControlFixtures.h"
#include "extensions/ControlSlider.h"

#include <cmath>
#include <limits>

namespace tesmo::test
{

namespace
{

using extension::ControlEventType;
using extension::ControlSlider;

class ControlSliderTest : public ControlView
{
protected:
    // A 200 x 20 bar of blue with a red progress image and a 20 x 30 thumb, centred at (320, 480).
    ControlSlider* placedSlider()
    {
        ControlSlider* slider = ControlSlider::create(controlsSolidSprite(200, 20, {0, 0, 255, 255}),
                                                      controlsSolidSprite(200, 20, {255, 0, 0, 255}),
                                                      controlsSolidSprite(20, 30, {0, 255, 0, 255}));
        // Centring a 200 wide bar on x 320 puts its left end at 320 - 100 = 220, the offset that
        // barX adds. The two have to change together.
        slider->setPosition(Vec2(320, 480));
        scene->addChild(slider);
        counter.listenTo(slider);
        return slider;
    }
    // The screen x of a bar position.
    static float barX(float x) { return 220.0f + x; }

    ControlEventCounter counter;
};

TEST_F(ControlSliderTest, ANewSliderHoldsZeroAndSpansBarAndThumb)
{
    ControlSlider* slider = placedSlider();
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    EXPECT_FLOAT_EQ(slider->getMaximumValue(), 1.0f);
    EXPECT_EQ(slider->getContentSize().width, 200.0f);
    // The height comes from the thumb, which at 30 is taller than the bar at 20.
    EXPECT_EQ(slider->getContentSize().height, 30.0f);
    EXPECT_EQ(counter.valueChanges(), 0);
}

TEST_F(ControlSliderTest, TouchesSetTheValueFromTheBarPosition)
{
    ControlSlider* slider = placedSlider();
    press(barX(50), 480);
    // Bar position 50 of 200 gives 0.25. The tolerance absorbs the rounding a touch picks up on
    // its way through the projection.
    EXPECT_NEAR(slider->getValue(), 0.25f, 2e-3f);
    EXPECT_TRUE(slider->isSelected());
    EXPECT_TRUE(slider->getSelectedThumbSprite()->isVisible());
    EXPECT_FALSE(slider->getThumbSprite()->isVisible());
    // Position 250 lies past the right end at 200, so the value is held at the maximum.
    move(barX(250), 480);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    release(barX(250), 480);
    EXPECT_FALSE(slider->isSelected());
    EXPECT_TRUE(slider->getThumbSprite()->isVisible());
    // Began, moved, and the end's value read back off the thumb.
    EXPECT_EQ(counter.valueChanges(), 3);
    EXPECT_EQ(counter.count(ControlEventType::TOUCH_DOWN), 0);
}

TEST_F(ControlSliderTest, LimitsAndAllowedRange)
{
    ControlSlider* slider = placedSlider();
    slider->setMaximumAllowedValue(0.5f);
    // Position 180 stands for 0.9, but a touch is held to the allowed maximum of 0.5.
    press(barX(180), 480);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    release(barX(180), 480);
    // The allowed range does not bind setValue: 0.8 is kept because it lies within the minimum and
    // maximum.
    slider->setValue(0.8f);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.8f);
    // A minimum of 5 overtakes the maximum of 1, which moves to 5 + 1 = 6 to keep the range open,
    // and the value of 0.8 is raised to the new minimum.
    slider->setMinimumValue(5.0f);
    EXPECT_FLOAT_EQ(slider->getMinimumValue(), 5.0f);
    EXPECT_FLOAT_EQ(slider->getMaximumValue(), 6.0f);
    EXPECT_FLOAT_EQ(slider->getValue(), 5.0f);
    // An unchanged value is still reported.
    const int before = counter.valueChanges();
    slider->setValue(5.0f);
    EXPECT_EQ(counter.valueChanges(), before + 1);
}

TEST_F(ControlSliderTest, NumbersThatAreNotFiniteChangeNothingAndSendNothing)
{
    ControlSlider* slider = placedSlider();
    slider->setValue(0.5f);
    const int before = counter.valueChanges();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        slider->setValue(bad);
        slider->setMinimumValue(bad);
        // Negating turns infinity into minus infinity, which as a maximum would fall below the
        // minimum if it were accepted.
        slider->setMaximumValue(-bad);
        slider->setMinimumAllowedValue(bad);
    }
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    EXPECT_FLOAT_EQ(slider->getMinimumValue(), 0.0f);
    EXPECT_FLOAT_EQ(slider->getMaximumValue(), 1.0f);
    EXPECT_FLOAT_EQ(slider->getMinimumAllowedValue(), 0.0f);
    EXPECT_EQ(counter.valueChanges(), before);
}

TEST_F(ControlSliderTest, ADisabledSliderIsDimmedAndClaimsNoTouch)
{
    ControlSlider* slider = placedSlider();
    slider->setEnabled(false);
    EXPECT_EQ(slider->getThumbSprite()->getOpacity(), 128);
    // An accepted touch here would give 100 / 200 = 0.5, so a value still at 0 shows that the
    // touch was refused.
    press(barX(100), 480);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    EXPECT_EQ(counter.valueChanges(), 0);
}

TEST_F(ControlSliderTest, ACancelledTouchLeavesTheSliderSelected)
{
    ControlSlider* slider = placedSlider();
    press(barX(100), 480);
    cancel(barX(100), 480);
    EXPECT_TRUE(slider->isSelected());
    EXPECT_TRUE(slider->getSelectedThumbSprite()->isVisible());
    // Cancelling does not reset the selection. It takes the end of a later touch to clear it.
    press(barX(40), 480);
    release(barX(40), 480);
    EXPECT_FALSE(slider->isSelected());
}

TEST_F(ControlSliderTest, TheProgressBarShowsUpToTheThumb)
{
    ControlSlider* slider = placedSlider();
    slider->getThumbSprite()->setVisible(false);
    // At 0.5 the progress image ends at bar position 100, so 50 shows its red and 150 the blue of
    // the bar. The value has to be set before pass() draws the frame that is read back.
    slider->setValue(0.5f);
    pass();
    const auto left = pixel(static_cast<int>(barX(50)), 480);
    const auto right = pixel(static_cast<int>(barX(150)), 480);
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[2], 0);
    EXPECT_EQ(right[0], 0);
    EXPECT_EQ(right[2], 255);
}

TEST_F(ControlSliderTest, MissingPartsAreRefusedAndNewSlidersTolerateThem)
{
    EXPECT_EQ(ControlSlider::create(nullptr, controlsSolidSprite(4, 4), controlsSolidSprite(4, 4)), nullptr);
    EXPECT_EQ(ControlSlider::create("missing-bar.png", "missing-progress.png", "missing-thumb.png"), nullptr);
    ControlSlider* slider = placedSlider();
    // A second initialisation is refused, and the child count of 4 shows that it added no further
    // sprites.
    EXPECT_FALSE(slider->initWithSprites(controlsSolidSprite(4, 4), controlsSolidSprite(4, 4), controlsSolidSprite(4, 4)));
    EXPECT_EQ(slider->getChildrenCount(), 4);

    // Built with new and never initialised, this slider has no sprites, so the calls below must
    // cope without them. The closing release() gives back the reference from new.
    auto* bare = new ControlSlider();
    bare->setValue(3.0f);
    bare->needsLayout();
    bare->setEnabled(false);
    EXPECT_FALSE(bare->isTouchInside(nullptr));
    EXPECT_EQ(bare->locationFromTouch(nullptr), Vec2::ZERO);
    bare->release();
}

TEST_F(ControlSliderTest, AZeroWidthBarSendsNothingOnTouch)
{
    ControlSlider* slider = ControlSlider::create(controlsSolidSprite(1, 20), controlsSolidSprite(1, 20),
                                                  controlsSolidSprite(20, 30));
    ASSERT_NE(slider, nullptr);
    // The width is taken away after creation. Dividing a touch position by it would give no usable
    // value, so the touch must end without an event.
    slider->getBackgroundSprite()->setContentSize(Size(0, 20));
    slider->setPosition(Vec2(320, 480));
    scene->addChild(slider);
    counter.listenTo(slider);
    press(320, 480);
    release(320, 480);
    EXPECT_EQ(counter.valueChanges(), 0);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
}

} // namespace
} // namespace tesmo::test
