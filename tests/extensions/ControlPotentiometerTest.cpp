/*
 * Turns a round knob by touches and direct calls and checks the value, the progress shown and the
 * thumb's rotation against each other. The knob is centred on (320, 480), so a touch's offset from
 * that point gives its angle, and the angle swept between two touches is what changes the value. A
 * full circle stands for the whole range, which starts as 0 to 1. Other tests cover the limits,
 * which touches are claimed, a handler that frees the knob during a drag, and a knob without its
 * parts.
 */
#include "core/PoolManager.h"
#include "extensions/ControlFixtures.h"
#include "extensions/ControlPotentiometer.h"
#include "renderer/ProgressTimer.h"

#include <limits>
#include <utility>

namespace tesmo::test
{

namespace
{

using extension::ControlPotentiometer;

class ControlPotentiometerTest : public ControlView
{
protected:
    // A 100 x 100 track centred on the knob's origin, placed at (320, 480).
    ControlPotentiometer* placedKnob()
    {
        // Built from solid sprites rather than by the creator that takes file names, so no image
        // files are needed.
        auto* knob = new ControlPotentiometer();
        const bool made = knob->initWithTrackSprite_ProgressTimer_ThumbSprite(
            controlsSolidSprite(100, 100), ProgressTimer::create(controlsSolidSprite(100, 100)),
            controlsSolidSprite(20, 20));
        EXPECT_TRUE(made);
        knob->autorelease();
        // With the anchor point ignored, the position places the knob's origin, which is the
        // centre of the track.
        knob->ignoreAnchorPointForPosition(true);
        knob->setPosition(Vec2(320, 480));
        scene->addChild(knob);
        counter.listenTo(knob);
        return knob;
    }

    ControlEventCounter counter;
};

TEST_F(ControlPotentiometerTest, AQuarterTurnClockwiseAddsAQuarterOfTheRange)
{
    ControlPotentiometer* knob = placedKnob();
    press(320, 520);
    EXPECT_TRUE(knob->isSelected());
    EXPECT_EQ(knob->getThumbSprite()->getColor(), Color3B::GRAY);
    // The press was straight above the centre and this point is straight to its right, so the turn
    // is 90 degrees clockwise. 90 / 360 adds 0.25 to a value of 0, which shows as 25 percent.
    move(360, 480);
    EXPECT_NEAR(knob->getValue(), 0.25f, 1e-5f);
    EXPECT_NEAR(knob->getProgressTimer()->getPercentage(), 25.0f, 1e-3f);
    EXPECT_NEAR(knob->getThumbSprite()->getRotation(), 90.0f, 1e-3f);
    release(360, 480);
    EXPECT_FALSE(knob->isSelected());
    EXPECT_EQ(knob->getThumbSprite()->getColor(), Color3B::WHITE);
}

TEST_F(ControlPotentiometerTest, CrossingSixOClockCountsOnlyTheSweptAngle)
{
    ControlPotentiometer* knob = placedKnob();
    knob->setValue(0.5f);
    // The two points lie 10 to either side of six o'clock and 40 below the centre, so the sweep is
    // 2 * atan(10 / 40), about 28.07 degrees. The value rises by about 0.078. Taking the long way
    // round would give about 332 degrees instead.
    press(330, 440);
    move(310, 440);
    EXPECT_NEAR(knob->getValue(), 0.5f + 28.0724869f / 360.0f, 1e-4f);
}

TEST_F(ControlPotentiometerTest, ChangingALimitMovesTheValueToAnEnd)
{
    ControlPotentiometer* knob = placedKnob();
    // Setting the minimum moves the value to the maximum, here from 0 to 1.
    knob->setMinimumValue(0.5f);
    EXPECT_FLOAT_EQ(knob->getMinimumValue(), 0.5f);
    EXPECT_FLOAT_EQ(knob->getMaximumValue(), 1.0f);
    EXPECT_FLOAT_EQ(knob->getValue(), 1.0f);
    // The new maximum lies below the minimum of 0.5, so the minimum moves to one below it: 0.2 - 1
    // = -0.8. The value goes to that end.
    knob->setMaximumValue(0.2f);
    EXPECT_FLOAT_EQ(knob->getMinimumValue(), -0.8f);
    EXPECT_FLOAT_EQ(knob->getValue(), -0.8f);
    // The limit changes above may have sent events, so only the count from here on shows that NaN
    // and infinity are ignored silently.
    const int before = counter.valueChanges();
    knob->setValue(std::numeric_limits<float>::quiet_NaN());
    knob->setMinimumValue(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(knob->getValue(), -0.8f);
    EXPECT_EQ(counter.valueChanges(), before);
}

TEST_F(ControlPotentiometerTest, OnlyTouchesInsideTheCircleAreClaimed)
{
    ControlPotentiometer* knob = placedKnob();
    // The offset of 45 by 45 is about 63.6 from the centre, outside the circle of radius 50
    // although inside the square track. The move, at about 51, is outside too.
    press(365, 525);
    move(330, 530);
    EXPECT_FALSE(knob->isSelected());
    release(330, 530);
    knob->setEnabled(false);
    EXPECT_EQ(knob->getThumbSprite()->getOpacity(), 128);
    // Only 20 from the centre, this point would be claimed by an enabled knob.
    press(320, 500);
    EXPECT_FALSE(knob->isSelected());
    EXPECT_EQ(counter.valueChanges(), 0);
}

TEST_F(ControlPotentiometerTest, AHandlerRemovingTheKnobMidDragRunsClean)
{
    ControlPotentiometer* knob = placedKnob();
    // The scene is the knob's last holder: the handler of its first change of value frees it.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The counter hears other events too, such as the press, so the handler waits for a change of
    // value. It clears the pointer before the removal, so a later call returns early.
    counter.whenCalled = [&]
    {
        if (knob == nullptr || counter.valueChanges() == 0)
            return;
        ControlPotentiometer* freed = std::exchange(knob, nullptr);
        freed->removeFromParent();
    };
    press(320, 520);
    move(360, 480);
    EXPECT_EQ(knob, nullptr);
    release(360, 480);

    // Turned by a direct call, which no touch listener holds the knob across.
    knob = placedKnob();
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The counter still holds the first knob's changes, so here the first event of any type frees
    // the knob, in the middle of this call.
    knob->potentiometerMoved(Vec2(100, 50));
    EXPECT_EQ(knob, nullptr);
}

TEST_F(ControlPotentiometerTest, MissingPartsAreRefusedAndNewKnobsTolerateThem)
{
    EXPECT_EQ(ControlPotentiometer::create("no-track.png", "no-progress.png", "no-thumb.png"), nullptr);
    auto* bare = new ControlPotentiometer();
    // Without a progress timer the initialisation fails, and the knob is left without its parts
    // for the calls below.
    EXPECT_FALSE(bare->initWithTrackSprite_ProgressTimer_ThumbSprite(controlsSolidSprite(4, 4), nullptr,
                                                                      controlsSolidSprite(4, 4)));
    bare->setValue(0.5f);
    bare->setMaximumValue(3.0f);
    bare->potentiometerMoved(Vec2(3, 4));
    bare->setEnabled(false);
    EXPECT_FALSE(bare->isTouchInside(nullptr));
    EXPECT_FLOAT_EQ(bare->distanceBetweenPointAndPoint(Vec2(0, 0), Vec2(3, 4)), 5.0f);
    bare->release();
}

} // namespace
} // namespace tesmo::test
