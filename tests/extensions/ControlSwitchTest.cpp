/*
 * Checks an on/off switch whose images slide under a mask. A slider position of 0 means on and -80
 * means off, given the sizes the fixture uses. Touches are written as positions local to the
 * switch and converted to screen x. Taps, drags, cancelled touches and direct setter calls are
 * checked against the state, the slider position and the number of value change events, while the
 * mask is checked by drawing a frame and reading pixels back.
 */
#include "extensions/ControlFixtures.h"
#include "extensions/ControlSwitch.h"
#include "extensions/ControlSwitchSprite.h"
#include "sprites-text-menus/Label.h"

#include <vector>

namespace tesmo::test
{

namespace
{

using extension::ControlState;
using extension::ControlSwitch;

// A 100 x 40 mask whose left half only is opaque.
Sprite* halfMask()
{
    // The zero fill leaves every pixel transparent, and the loops then make columns 0 to 49 opaque
    // white. Four bytes make a pixel and 100 pixels a row, so column 49 of row 0 starts at byte
    // 196.
    std::vector<unsigned char> pixels(100 * 40 * 4, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            for (int c = 0; c < 4; ++c)
                pixels[static_cast<size_t>((y * 100 + x) * 4 + c)] = 255;
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 100,
                          40, Size(100, 40));
    // Hands the reference taken by new to the autorelease pool, so the texture lives on through
    // its sprite once the pool is drained.
    texture->autorelease();
    return Sprite::createWithTexture(texture);
}

class ControlSwitchTest : public ControlView
{
protected:
    // Red on image, blue off image, 40-wide green thumb, centred at (320, 480): local x is
    // screen x - 270.
    ControlSwitch* placedSwitch(Sprite* mask = nullptr)
    {
        // The arguments go in the order mask, on image, off image, thumb. A caller may pass its
        // own mask; the default is fully opaque and hides nothing.
        ControlSwitch* control =
            ControlSwitch::create(mask != nullptr ? mask : controlsSolidSprite(100, 40),
                                  controlsSolidSprite(100, 40, {255, 0, 0, 255}),
                                  controlsSolidSprite(100, 40, {0, 0, 255, 255}),
                                  controlsSolidSprite(40, 40, {0, 255, 0, 255}));
        control->setPosition(Vec2(320, 480));
        scene->addChild(control);
        counter.listenTo(control);
        return control;
    }
    // 270 is the left edge of a 100 wide switch centred on x 320.
    static float screenX(float localX) { return 270.0f + localX; }
    float sliderX(ControlSwitch* control) const { return control->getSwitchSprite()->getSliderXPosition(); }

    ControlEventCounter counter;
};

TEST_F(ControlSwitchTest, SetOnWithoutAnimationMovesAtOnceAndReports)
{
    ControlSwitch* control = placedSwitch();
    EXPECT_TRUE(control->isOn());
    // The on image is 100 wide and half the thumb is 20, so the off position is -(100 - 20) = -80.
    EXPECT_FLOAT_EQ(control->getSwitchSprite()->getOffPosition(), -80.0f);
    control->setOn(false);
    EXPECT_FLOAT_EQ(sliderX(control), -80.0f);
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(counter.valueChanges(), 1);
}

TEST_F(ControlSwitchTest, ATapTweensToTheOtherSide)
{
    ControlSwitch* control = placedSwitch();
    // The state flips and the event is sent as soon as the tap ends, while the images follow over
    // later frames. After 3 frames they are between the two ends, and after 18, or 0.3 s, they
    // have arrived.
    tap(screenX(50), 480);
    EXPECT_FALSE(control->isOn());
    EXPECT_FALSE(control->hasMoved());
    EXPECT_EQ(counter.valueChanges(), 1);
    frames(3);
    EXPECT_LT(sliderX(control), 0.0f);
    EXPECT_GT(sliderX(control), -80.0f);
    frames(15);
    EXPECT_FLOAT_EQ(sliderX(control), -80.0f);
}

TEST_F(ControlSwitchTest, ADragSnapsToTheSideOfItsRelease)
{
    ControlSwitch* control = placedSwitch();
    press(screenX(60), 480);
    move(screenX(-100), 480);
    // Beyond the end the images stay at the end.
    EXPECT_FLOAT_EQ(sliderX(control), -80.0f);
    move(screenX(300), 480);
    EXPECT_FLOAT_EQ(sliderX(control), 0.0f);
    move(screenX(70), 480);
    // Local 70 is right of the middle at 50, so the switch settles on. It was on before the drag
    // too, yet the release still sends an event, while the moves send none.
    release(screenX(70), 480);
    EXPECT_TRUE(control->hasMoved());
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(counter.valueChanges(), 1);
}

TEST_F(ControlSwitchTest, ACancelledTapTogglesAsAnEndDoes)
{
    ControlSwitch* control = placedSwitch();
    press(screenX(50), 480);
    // A cancelled touch is handled like one that ended, so the switch toggles and reports it.
    cancel(screenX(50), 480);
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(counter.valueChanges(), 1);
}

TEST_F(ControlSwitchTest, DisablingDimsAndRefusesTouchesButKeepsTheState)
{
    ControlSwitch* control = placedSwitch();
    control->setEnabled(false);
    EXPECT_EQ(control->getSwitchSprite()->getOpacity(), 128);
    // The state stays NORMAL on a disabled switch, unlike the base control, whose tests expect
    // DISABLED. The dimmed opacity is what shows it.
    EXPECT_EQ(control->getState(), ControlState::NORMAL);
    tap(screenX(50), 480);
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(counter.valueChanges(), 0);
}

TEST_F(ControlSwitchTest, LabelsAreOptionalAndPlacedBesideTheThumb)
{
    ControlSwitch* plain = placedSwitch();
    EXPECT_EQ(plain->getSwitchSprite()->getOnLabel(), nullptr);
    Label* on = Label::createWithSystemFont("On", "Arial", 12);
    Label* off = Label::createWithSystemFont("Off", "Arial", 12);
    // This switch never joins the scene, so the label positions checked below come from creation
    // alone. The offset of 7 is a sixth of the thumb's width of 42.
    ControlSwitch* labelled = ControlSwitch::create(controlsSolidSprite(100, 40), controlsSolidSprite(100, 40),
                                                    controlsSolidSprite(100, 40), controlsSolidSprite(42, 40), on, off);
    ASSERT_NE(labelled, nullptr);
    EXPECT_FLOAT_EQ(on->getPosition().x, 50.0f - 7.0f);
    EXPECT_FLOAT_EQ(off->getPosition().x, 150.0f + 7.0f);
}

TEST_F(ControlSwitchTest, OnlyTheMasksOpaqueAreaShows)
{
    ControlSwitch* control = placedSwitch(halfMask());
    pass();
    const auto inside = pixel(static_cast<int>(screenX(20)), 480);
    // Local 75 is under the transparent half, so neither the red image nor the green thumb may
    // show. The limit of 40 leaves room for a dark background.
    const auto outside = pixel(static_cast<int>(screenX(75)), 480);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 0);
    EXPECT_LT(outside[0], 40);
    EXPECT_LT(outside[1], 40);
    control->setOn(false);
    pass();
    // When off, the 40 wide thumb sits at the left end, so local 20 is green. Local 45 is just
    // past the thumb and still under the opaque half, so it shows the blue off image.
    const auto thumb = pixel(static_cast<int>(screenX(20)), 480);
    const auto off = pixel(static_cast<int>(screenX(45)), 480);
    EXPECT_EQ(thumb[1], 255);
    EXPECT_EQ(off[2], 255);
    EXPECT_EQ(off[0], 0);
}

TEST_F(ControlSwitchTest, MissingPartsAreRefusedAndNewSwitchesTolerateThem)
{
    EXPECT_EQ(ControlSwitch::create(nullptr, controlsSolidSprite(4, 4), controlsSolidSprite(4, 4),
                                    controlsSolidSprite(4, 4)),
              nullptr);
    EXPECT_EQ(ControlSwitch::create(controlsSolidSprite(4, 4), controlsSolidSprite(4, 4), controlsSolidSprite(4, 4),
                                    nullptr),
              nullptr);
    ControlSwitch* control = placedSwitch();
    EXPECT_FALSE(control->initWithMaskSprite(controlsSolidSprite(4, 4), controlsSolidSprite(4, 4),
                                             controlsSolidSprite(4, 4), controlsSolidSprite(4, 4)));
    EXPECT_EQ(control->getChildrenCount(), 1);

    // Without a switch sprite, even an animated setOn has nothing to move and must do no harm.
    auto* bare = new ControlSwitch();
    bare->setOn(true, true);
    bare->setEnabled(false);
    EXPECT_EQ(bare->locationFromTouch(nullptr), Vec2::ZERO);
    bare->onTouchEnded(nullptr, nullptr);
    bare->release();
}

} // namespace
} // namespace tesmo::test
