/*
 * Checks a colour picker made of a hue ring and a saturation and brightness square, both fed from
 * one sprite sheet. A touch goes to a sub-picker, which moves its dragger and reports a change;
 * the picker listens for that report, updates itself and sends its own. Setting a colour runs the
 * other way, from the picker down to its parts, and sends nothing. The later tests break up this
 * web of references, by freeing the picker, its children or a sub-picker at awkward moments, and
 * check that what remains still works. They drain the autorelease pool where an object has to die
 * at once.
 */
#include "extensions/ColourPickerFixtures.h"
#include "extensions/ControlHuePicker.h"
#include "extensions/ControlSaturationBrightnessPicker.h"

#include <cmath>
#include <utility>

namespace tesmo::test
{

namespace
{

using extension::ControlColourPicker;
using extension::ControlHuePicker;
using extension::ControlSaturationBrightnessPicker;

// Reaches the ring's touch test without the rounding of the view's projection.
class RingProbe : public ControlHuePicker
{
public:
    bool check(Vec2 location) { return checkSliderPosition(location); }
};

class ControlColourPickerTest : public ColourPickerView
{
protected:
    static bool finite(Vec2 point) { return std::isfinite(point.x) && std::isfinite(point.y); }

    ControlEventCounter pickerEvents;
    ControlEventCounter ringEvents;
};

TEST_F(ControlColourPickerTest, APickerIsBuiltFromTheSheet)
{
    ControlColourPicker* picker = placedPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getContentSize().width, 160.0f);
    ASSERT_NE(picker->getHuePicker(), nullptr);
    ASSERT_NE(picker->getcolourPicker(), nullptr);
    EXPECT_EQ(picker->getHuePicker()->getStartPos(), Vec2(-72, -72));
    EXPECT_EQ(picker->getcolourPicker()->getStartPos(), Vec2(-52, -52));
    EXPECT_EQ(picker->getHuePicker()->getParent(), picker);
}

TEST_F(ControlColourPickerTest, AMissingFrameOrSheetMakesNoPicker)
{
    EXPECT_EQ(ControlColourPicker::create(), nullptr);
    writeSheet("colourPicker.png");
    // Without the old cache the next creator has to look its frames up afresh, so frames loaded
    // earlier cannot stand in for what the sheet lacks.
    SpriteFrameCache::destroyInstance();
    EXPECT_EQ(ControlColourPicker::create(), nullptr);
    // A ring needs a node to put its sprites in, so a null target gives no ring.
    EXPECT_EQ(ControlHuePicker::create(nullptr, Vec2::ZERO), nullptr);
}

TEST_F(ControlColourPickerTest, TheRingTakesTouchesBetweenItsTwoDistances)
{
    ControlColourPicker* picker = placedPicker();
    ASSERT_NE(picker, nullptr);
    Node* holder = Node::create();
    // The probe is tested by direct calls and is never added to the scene. Its reference from new
    // goes to the pool once the initialisation has succeeded.
    auto* ring = new RingProbe();
    ASSERT_TRUE(ring->initWithTargetAndPos(holder, Vec2(-72, -72)));
    ring->autorelease();
    ringEvents.listenTo(ring);
    // Distances from (-10, 0) of the picker's space.
    for (const auto& [y, taken] : {std::pair{59.0f, false}, std::pair{80.0f, false}, std::pair{60.0f, true}})
    {
        // The counter adds up over the whole loop, so each case looks at the difference: one
        // change for a taken touch and none for a refused one.
        const int before = ringEvents.valueChanges();
        EXPECT_EQ(ring->check(Vec2(-10, y)), taken) << y;
        EXPECT_EQ(ringEvents.valueChanges() - before, taken ? 1 : 0) << y;
    }
    // And through the view, away from the edges.
    ControlEventCounter pickerRing;
    pickerRing.listenTo(picker->getHuePicker());
    // The centre (-10, 0) is (310, 480) in the view. A distance of 70 falls between the limits and
    // 90 beyond them, so only the first tap changes the value.
    tap(310, 480 + 70);
    tap(310, 480 + 90);
    EXPECT_EQ(pickerRing.valueChanges(), 1);
}

TEST_F(ControlColourPickerTest, SetColorSendsNothingAndDragsReportFromSubPickerThenPicker)
{
    ControlColourPicker* picker = placedPicker();
    ASSERT_NE(picker, nullptr);
    pickerEvents.listenTo(picker);
    ringEvents.listenTo(picker->getHuePicker());
    std::vector<std::string> order;
    ringEvents.whenCalled = [&] { order.push_back("ring"); };
    pickerEvents.whenCalled = [&] { order.push_back("picker"); };
    picker->setColor(Color3B(0, 0, 255));
    EXPECT_TRUE(order.empty());
    // Pure blue has a hue of 240 degrees, and the ring has taken it over although no event was
    // sent.
    EXPECT_NEAR(picker->getHuePicker()->getHue(), 240.0f, 1e-3f);
    // The tap lies 70 to the right of the ring's centre, inside the band. That direction stands
    // for a hue of 180 degrees. The release adds no second report, so each name appears once.
    tap(380, 480);
    // The picker hears the ring through its invocation, so its own report comes inside the ring's.
    EXPECT_EQ(order, (std::vector<std::string>{"picker", "ring"}));
    EXPECT_NEAR(picker->getHuePicker()->getHue(), 180.0f, 0.5f);
}

TEST_F(ControlColourPickerTest, UndefinedHuesGiveFinitePlacesAndAGreyStaysGrey)
{
    ControlColourPicker* picker = placedPicker();
    ASSERT_NE(picker, nullptr);
    // White, black and grey have equal channels and so no defined hue. Black also has a maximum of
    // zero, which a saturation formula would divide by.
    for (const Color3B colour : {Color3B::WHITE, Color3B::BLACK, Color3B(128, 128, 128)})
    {
        picker->setColor(colour);
        EXPECT_TRUE(finite(picker->getHuePicker()->getSlider()->getPosition()));
        EXPECT_TRUE(finite(picker->getcolourPicker()->getSlider()->getPosition()));
        // A ring drag keeps the saturation, so a grey stays grey.
        tap(380, 480);
        const Color3B after = picker->getColor();
        EXPECT_EQ(after.r, after.g);
        EXPECT_EQ(after.g, after.b);
        // The colour goes to HSV and back to whole bytes, so a channel may differ by one.
        EXPECT_NEAR(after.r, colour.r, 1);
        // A square drag gives a finite colour and place.
        press(330, 490);
        move(300, 460);
        release(300, 460);
        EXPECT_TRUE(finite(picker->getcolourPicker()->getSlider()->getPosition()));
        EXPECT_TRUE(std::isfinite(picker->getcolourPicker()->getSaturation()));
    }
}

// The picker reports a drag of either sub-picker and then goes on updating itself: a handler of
// its report may take away the scene's, its last, reference.
TEST_F(ControlColourPickerTest, AHandlerMayFreeThePickerFromEitherSubPickersReport)
{
    struct Case
    {
        const char* subPicker;
        Vec2 at;
    };
    for (const Case& c : {Case{"ring", Vec2(380, 480)}, Case{"square", Vec2(330, 490)}})
    {
        SCOPED_TRACE(c.subPicker);
        ControlColourPicker* picker = placedPicker();
        ASSERT_NE(picker, nullptr);
        // Gives up the reference left in the pool by the creation. The scene then holds the last
        // one, and removing the picker really frees it.
        drainPool();
        ControlEventCounter events;
        events.listenTo(picker);
        events.whenCalled = [&]
        {
            // The pointer is cleared before the removal, so a further report finds null and does
            // nothing. A null pointer after the tap also proves that the handler ran.
            if (picker != nullptr)
                std::exchange(picker, nullptr)->removeFromParent();
        };
        tap(c.at.x, c.at.y);
        EXPECT_EQ(picker, nullptr) << "the picker reported the drag";
    }
}

TEST_F(ControlColourPickerTest, ASubPickerKeptAfterItsPickerDiedDragsClean)
{
    ControlColourPicker* picker = placedPicker();
    ASSERT_NE(picker, nullptr);
    ControlHuePicker* ring = picker->getHuePicker();
    ControlSaturationBrightnessPicker* square = picker->getcolourPicker();
    // The picker is about to die, so the test takes its own references to both sub-pickers. The
    // two releases at the end give them back.
    ring->retain();
    square->retain();
    picker->removeFromParent();
    drainPool();
    // A touch made by hand goes straight to the handlers, since the sub-pickers are no longer in a
    // scene that could deliver one.
    Touch touch;
    touch.setTouchInfo(1, 60, kHeight - 0);
    // Both sub-pickers are given values first, so the drags start from a known place with no
    // parent behind them.
    ring->setHuePercentage(0.25f);
    ring->onTouchMoved(&touch, nullptr);
    square->updateDraggerWithHSV(extension::HSV{0, 0.5, 0.5});
    square->onTouchMoved(&touch, nullptr);
    EXPECT_TRUE(finite(square->getSlider()->getPosition()));
    // Whatever the touch reached, a change each sub-picker reports finds no picker behind it.
    ring->sendActionsForControlEvents(extension::Control::EventType::VALUE_CHANGED);
    square->sendActionsForControlEvents(extension::Control::EventType::VALUE_CHANGED);
    ring->release();
    square->release();
}

TEST_F(ControlColourPickerTest, ClearingTheBatchLeavesTheSquaresSpritesAlive)
{
    ControlColourPicker* picker = placedPicker();
    ASSERT_NE(picker, nullptr);
    ControlSaturationBrightnessPicker* square = picker->getcolourPicker();
    square->retain();
    // This removes the node that parents the sprites. The square must hold its own references to
    // them, because the updates below still write to them.
    picker->removeAllChildren();
    drainPool();
    square->updateWithHSV(extension::HSV{120, 1, 1});
    square->updateDraggerWithHSV(extension::HSV{120, 1, 1});
    // Hue 120 at full saturation and brightness is pure green, which gives (0, 255, 0).
    EXPECT_EQ(square->getBackground()->getColor(), Color3B(0, 255, 0));
    square->release();
}

TEST_F(ControlColourPickerTest, ReplacingASubPickerDropsThePickersInvocations)
{
    ControlColourPicker* picker = placedPicker();
    ASSERT_NE(picker, nullptr);
    ControlHuePicker* old = picker->getHuePicker();
    old->retain();
    // The old ring lives on through the test's reference. If the picker's registration stayed on
    // it, a later change would still call the picker. Nothing else listens here, so the list has
    // to be empty.
    picker->setHuePicker(nullptr);
    EXPECT_EQ(old->dispatchListforControlEvent(extension::ControlEventType::VALUE_CHANGED).size(), 0u);
    old->release();
}

TEST_F(ControlColourPickerTest, ASpriteASubPickerKeepsCannotHoldThePickerOnceTakenOffTheSheet)
{
    ControlColourPicker* picker = placedPicker();
    ASSERT_NE(picker, nullptr);
    const std::pair<const char*, Node*> sprites[] = {
        {"the square's shadow", picker->getcolourPicker()->getShadow()},
        {"the square's dragger", picker->getcolourPicker()->getSlider()},
        {"the ring's dragger", picker->getHuePicker()->getSlider()},
        {"the panel", picker->getBackground()},
    };
    for (const auto& [what, sprite] : sprites)
    {
        ASSERT_NE(sprite, nullptr) << what;
        // The sprite stays alive off the sheet because its keeper still holds a reference to it.
        sprite->removeFromParent();
        // A user object is retained by its node. The picker would then be held by a sprite that it
        // holds itself, directly or through a sub-picker, and neither could be freed; the sprite
        // has to refuse it and keep null.
        sprite->setUserObject(picker);
        EXPECT_EQ(nullptr, sprite->getUserObject()) << what;
    }
}

} // namespace
} // namespace tesmo::test
