/*
 * Checks a two-button stepper: its range, its label colours, wrapping, and the steps it makes
 * while a half is held. Touches go to fixed points inside the minus and plus halves, and time
 * advances by running frames, so the repeat schedule can be tested exactly. A press does not step
 * by itself; a step comes from the running schedule or from a release inside the half. A counter
 * attached by the fixture tracks the value change events.
 */
#include "extensions/ControlFixtures.h"
#include "extensions/ControlStepper.h"
#include "sprites-text-menus/Label.h"

#include <limits>

namespace tesmo::test
{

namespace
{

using extension::ControlStepper;

// A label takes the dim colour when the value is at that end of the range and its half has nowhere
// to go, and the dark one otherwise.
const Color3B kDimLabel{147, 147, 147};
const Color3B kDarkLabel{55, 55, 55};

class ControlStepperTest : public ControlView
{
protected:
    // Two 50 x 40 halves with their lower left corner at (300, 400): "-" under x 300..350,
    // "+" under 350..400.
    ControlStepper* placedStepper()
    {
        ControlStepper* stepper = ControlStepper::create(controlsSolidSprite(50, 40), controlsSolidSprite(50, 40));
        // With the anchor at the lower left corner, the position is that corner, which keeps the
        // touch points below simple to derive.
        stepper->setAnchorPoint(Vec2(0, 0));
        stepper->setPosition(Vec2(300, 400));
        scene->addChild(stepper);
        counter.listenTo(stepper);
        return stepper;
    }
    static constexpr float kMinusX = 320.0f;
    static constexpr float kPlusX = 380.0f;
    static constexpr float kY = 420.0f;

    ControlEventCounter counter;
};

TEST_F(ControlStepperTest, AFreshStepperDimsMinusOnly)
{
    ControlStepper* stepper = placedStepper();
    EXPECT_EQ(stepper->getMinusLabel()->getColor(), kDimLabel);
    EXPECT_EQ(stepper->getPlusLabel()->getColor(), kDarkLabel);
    EXPECT_EQ(stepper->getMinusLabel()->getString(), "-");
    EXPECT_EQ(stepper->getContentSize().width, 100.0f);
    EXPECT_EQ(stepper->getContentSize().height, 40.0f);
    EXPECT_TRUE(stepper->isContinuous());
}

TEST_F(ControlStepperTest, ValuesAreHeldToTheRangeAndAlwaysReported)
{
    ControlStepper* stepper = placedStepper();
    stepper->setValue(150);
    EXPECT_EQ(stepper->getValue(), 100.0);
    // Setting the value it already holds still sends an event, hence 2 after two calls.
    stepper->setValue(100);
    EXPECT_EQ(counter.valueChanges(), 2);
    EXPECT_EQ(stepper->getPlusLabel()->getColor(), kDimLabel);
    // The exact comparison holds because the value stays a double. A trip through float would
    // change 0.1.
    stepper->setValue(0.1);
    EXPECT_EQ(stepper->getValue(), 0.1);
    // Raising the minimum lifts 0.1 to 10 and reports it, which makes the fourth event.
    stepper->setMinimumValue(10);
    EXPECT_EQ(stepper->getValue(), 10.0);
    EXPECT_EQ(counter.valueChanges(), 4);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is ignored as a value, a maximum and a step, and sends no event.
    stepper->setValue(nan);
    stepper->setMaximumValue(nan);
    stepper->setStepValue(nan);
    EXPECT_EQ(stepper->getValue(), 10.0);
    EXPECT_EQ(counter.valueChanges(), 4);
}

TEST_F(ControlStepperTest, WrappingTurnsPastTheEndsButAnEndIsNotPressed)
{
    ControlStepper* stepper = placedStepper();
    stepper->setWraps(true);
    stepper->setValue(100);
    // At the maximum, plus is neither highlighted nor repeated: 40 frames are about 0.67 s, past
    // the first repeat at 0.45 s, and the value stays 100. The release still steps, and with
    // wrapping on that goes from 100 to the minimum of 0.
    press(kPlusX, kY);
    EXPECT_EQ(stepper->getPlusSprite()->getColor(), Color3B::WHITE);
    frames(40);
    EXPECT_EQ(stepper->getValue(), 100.0);
    release(kPlusX, kY);
    EXPECT_EQ(stepper->getValue(), 0.0);
}

TEST_F(ControlStepperTest, HoldingPlusRepeatsAtTheScheduledSteps)
{
    ControlStepper* stepper = placedStepper();
    press(kPlusX, kY);
    EXPECT_EQ(stepper->getPlusSprite()->getColor(), Color3B::GRAY);
    EXPECT_EQ(stepper->getValue(), 0.0);
    // One frame is 1/60 s: steps fall at 0.45, 0.90, 1.35 and 1.80 s.
    const std::pair<int, double> checks[] = {{26, 0}, {29, 1}, {53, 1}, {56, 2}, {80, 2}, {83, 3}, {107, 3}, {110, 4}, {120, 4}};
    // The frame numbers in the table count from the press, so each round runs only the difference,
    // such as 29 - 26 = 3. Frame 26 is 0.433 s, before the first step, and 29 is 0.483 s, after
    // it. The gap keeps rounding in the summed frame times from deciding the result.
    int done = 0;
    for (const auto& [frame, value] : checks)
    {
        frames(frame - done);
        done = frame;
        EXPECT_EQ(stepper->getValue(), value) << "after frame " << frame;
    }
    // The release adds its own step to the four made while holding, giving 5, and stops the
    // schedule.
    release(kPlusX, kY);
    EXPECT_EQ(stepper->getValue(), 5.0);
    EXPECT_EQ(stepper->getPlusSprite()->getColor(), Color3B::WHITE);
    frames(40);
    EXPECT_EQ(stepper->getValue(), 5.0);
}

TEST_F(ControlStepperTest, ACancelledOrDraggedOutTouchStopsWithoutAStep)
{
    ControlStepper* stepper = placedStepper();
    stepper->setValue(50);
    for (bool cancelIt : {true, false})
    {
        press(kMinusX, kY);
        EXPECT_EQ(stepper->getMinusSprite()->getColor(), Color3B::GRAY);
        if (cancelIt)
        {
            cancel(kMinusX, kY);
        }
        else
        {
            // The half spans y 400 to 440, so 620 is well outside, and a release there must not
            // step.
            move(kMinusX, kY + 200);
            release(kMinusX, kY + 200);
        }
        EXPECT_EQ(stepper->getMinusSprite()->getColor(), Color3B::WHITE);
        EXPECT_EQ(stepper->getTouchedPart(), ControlStepper::Part::NONE);
        // Long enough for a schedule left running to make its first step at 0.45 s.
        frames(40);
        EXPECT_EQ(stepper->getValue(), 50.0) << (cancelIt ? "cancelled" : "dragged out");
    }
}

TEST_F(ControlStepperTest, MissingPartsAreRefusedAndNewSteppersTolerateThem)
{
    EXPECT_EQ(ControlStepper::create(nullptr, controlsSolidSprite(4, 4)), nullptr);
    ControlStepper* stepper = placedStepper();
    EXPECT_FALSE(stepper->initWithMinusSpriteAndPlusSprite(controlsSolidSprite(4, 4), controlsSolidSprite(4, 4)));
    EXPECT_EQ(stepper->getChildrenCount(), 2);

    // This stepper has no sprites or labels, so setters, layout, update and touch ends must all
    // manage without them, and the touch ends without a touch or event as well.
    auto* bare = new ControlStepper();
    bare->setWraps(true);
    bare->setValue(3);
    bare->updateLayoutUsingTouchLocation(Vec2(5, 5));
    bare->update(0.15f);
    bare->onTouchEnded(nullptr, nullptr);
    bare->onTouchCancelled(nullptr, nullptr);
    bare->release();
}

} // namespace
} // namespace tesmo::test
