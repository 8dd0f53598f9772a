/*
 * Tests ui::Button on a headless view, through its getters, its renderers' scales and the pixels
 * it draws. The fixture's shownButton() gives most drawing tests a button centred at (200, 300);
 * touches are then sent to that point and pass() runs the frames in which their effect shows.
 * Behaviour that needs only a few steps sits in one table of named cases, while touches, the zoom,
 * cloning and per-state settings have tests of their own. Images are written by each test in sizes
 * chosen so that a wrong scale or a wrong source gives a different number.
 */
#include "ui/Button.h"

#include "core/ObjectFactory.h"
#include "extensions/Scale9Sprite.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "ui/UiImageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

class ButtonTest : public UiImageTest
{
protected:
    // A button at (200, 300), 100 x 50 unless it takes its image's size, drawn once.
    ui::Button* shownButton(const std::string& normal, const std::string& pressed = "", bool fixedSize = true)
    {
        // The fixed size is set only after content adapt is switched off, because a button that
        // adapts takes its image's size instead.
        ui::Button* button = ui::Button::create(normal, pressed);
        if (fixedSize)
        {
            button->ignoreContentAdaptWithSize(false);
            button->setContentSize(Size(100, 50));
        }
        button->setPosition(Vec2(200, 300));
        show(button);
        return button;
    }
};

// A name for the failure trace and the steps to run.
struct ButtonCase
{
    const char* name;
    std::function<void()> check;
};

TEST_F(ButtonTest, EdgeCasesHoldAsTheButtonPromises)
{
    // The cases share one fixture and run in order. A failed ASSERT leaves just the lambda it is
    // in, so the cases after it still run.
    const std::vector<ButtonCase> cases = {
        {"a plain normal image alone grows by 0.1 while pressed and returns to its fitted scale",
         [this]
         {
             // 50 x 50 pixels fitted into 100 x 50 points give a scale of 2 across and 1 up.
             ui::Button* button = shownButton(writeImage("n.png", 50, 50));
             Node* normal = button->getNormalRenderer();
             expectScale(normal, 2.0f, 1.0f);
             button->setHighlighted(true);
             // The 0.1 is added to each axis, not multiplied: 2.0 becomes 2.1 and 1.0 becomes 1.1.
             expectScale(normal, 2.1f, 1.1f);
             EXPECT_TRUE(normal->isVisible());
             button->setHighlighted(false);
             expectScale(normal, 2.0f, 1.0f);
         }},
        {"a nine-sliced normal image alone is tinted grey while pressed and gets the widget colour back",
         [this]
         {
             ui::Button* button = shownButton(writeImage("n.png", 50, 50));
             button->setScale9Enabled(true);
             // A colour other than white, so that getting it back can be told from a plain reset.
             button->setColor(Color3B(200, 100, 50));
             button->setHighlighted(true);
             EXPECT_EQ(button->getNormalRenderer()->getColor(), Color3B::GRAY);
             button->setHighlighted(false);
             EXPECT_EQ(button->getNormalRenderer()->getColor(), Color3B(200, 100, 50));
         }},
        {"the pressed image takes the widget's colour and opacity when it loads",
         [this]
         {
             ui::Button* button = ui::Button::create(writeImage("n.png", 50, 50));
             // Colour and opacity are set before there is a pressed image, so loading it has to
             // pass them on.
             button->setColor(Color3B(10, 20, 30));
             button->setOpacity(77);
             button->loadTexturePressed(writeImage("p.png", 50, 50));
             EXPECT_EQ(button->getPressedRenderer()->getColor(), Color3B(10, 20, 30));
             EXPECT_EQ(button->getPressedRenderer()->getOpacity(), 77);
         }},
        {"nine-slicing turns ignoring content adapt off, and turning it off restores it",
         [this]
         {
             ui::Button* button = ui::Button::create(writeImage("n50x40.png", 50, 40));
             ASSERT_TRUE(button->isIgnoreContentAdaptWithSize());
             button->setScale9Enabled(true);
             EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
             // Switching changes the renderer's class, so the test asks the button for it again
             // after each switch rather than keeping a pointer.
             EXPECT_NE(dynamic_cast<extension::Scale9Sprite*>(button->getNormalRenderer()), nullptr);
             button->setScale9Enabled(false);
             EXPECT_TRUE(button->isIgnoreContentAdaptWithSize());
             EXPECT_NE(dynamic_cast<Sprite*>(button->getNormalRenderer()), nullptr);
             expectContentSize(button, 50, 40);
         }},
        {"ignoring content adapt is refused while nine-sliced",
         [this]
         {
             ui::Button* button = ui::Button::create(writeImage("n50x40.png", 50, 40));
             button->setScale9Enabled(true);
             // The size differs from the image's 50 x 40, so a button that went back to adapting
             // would show it.
             button->setContentSize(Size(120, 60));
             button->ignoreContentAdaptWithSize(true);
             EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
             expectContentSize(button, 120, 60);
         }},
        {"a flipped-x button flips its title by scale x -1, and back",
         []
         {
             ui::Button* button = ui::Button::create();
             button->setFlippedX(true);
             EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleX(), -1.0f);
             button->setFlippedY(true);
             EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleY(), -1.0f);
             button->setFlippedX(false);
             EXPECT_FLOAT_EQ(button->getTitleRenderer()->getScaleX(), 1.0f);
         }},
        {"before any title setter the font is Thonburi at 10",
         []
         {
             ui::Button* button = ui::Button::create();
             EXPECT_EQ(button->getTitleFontName(), "Thonburi");
             EXPECT_FLOAT_EQ(button->getTitleFontSize(), 10.0f);
         }},
        {"an image the button cannot load leaves scale 1 and the size it had",
         [this]
         {
             // No such file is written, so the size must be the fixed 100 x 50 and the scale must
             // not come from dividing by an empty image.
             ui::Button* button = shownButton("missing.png");
             EXPECT_FLOAT_EQ(button->getNormalRenderer()->getScale(), 1.0f);
             expectContentSize(button, 100, 50);
         }},
        {"empty names load nothing, so the size follows the normal image only",
         [this]
         {
             ui::Button* button = ui::Button::create(writeImage("n30x20.png", 30, 20));
             // The pressed image is larger than the normal one, which would show if the button
             // took its size from the wrong state. The empty names must leave the 30 x 20 image in
             // place.
             button->loadTextures("", writeImage("big.png", 90, 90), "");
             expectContentSize(button, 30, 20);
             expectContentSize(button->getPressedRenderer(), 90, 90);
         }},
        {"a name of type 1 is a sprite frame's name, for the normal image and for nine-slicing",
         [this]
         {
             // The frame is a 24 x 16 part of a 64 x 64 sheet, so the size tells whether the frame
             // or the whole texture was used.
             Texture2D* texture = director->getTextureCache()->addImage(writeImage("sheet.png", 64, 64));
             SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 24, 16)),
                                                             "button-frame");
             ui::Button* button = ui::Button::create("button-frame", "", "", ui::Widget::TextureResType::PLIST);
             expectContentSize(button, 24, 16);
             button->setScale9Enabled(true);
             expectContentSize(button->getNormalRenderer(), 24, 16);
             // Without the PLIST type the same name is looked up as a file; there is none, so the
             // button stays empty.
             ui::Button* byFile = ui::Button::create("button-frame");
             expectContentSize(byFile, 0, 0);
             // The frame cache is a singleton, so the frame is taken out again to keep it from
             // other tests.
             SpriteFrameCache::getInstance()->removeSpriteFrameByName("button-frame");
         }},
        {"the virtual renderer follows the look",
         [this]
         {
             ui::Button* button = ui::Button::create(writeImage("n30x20.png", 30, 20));
             EXPECT_EQ(button->getVirtualRenderer(), button->getNormalRenderer());
             button->setHighlighted(true);
             // No pressed or disabled image was loaded: the virtual renderer goes by the state,
             // not by whether that state has a picture.
             EXPECT_EQ(button->getVirtualRenderer(), button->getPressedRenderer());
             // The highlight is still on here, so the disabled look has to take over from the
             // pressed one.
             button->setBright(false);
             EXPECT_EQ(button->getVirtualRenderer(), button->getDisabledRenderer());
             EXPECT_TRUE(button->getDisabledRenderer()->isVisible());
             EXPECT_FALSE(button->getNormalRenderer()->isVisible());
         }},
    };
    for (const ButtonCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        testCase.check();
    }
}

// Converting a float outside int's range is undefined in C++, so NaN and large values have to be
// dealt with before the cast. The cast then cuts towards zero: 12.7 becomes 12 and -3.5 becomes
// -3.
TEST_F(ButtonTest, TheTitleSizeBecomesAnIntegerOnlyAfterClamping)
{
    struct SizeCase
    {
        float given;
        float stored;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // As a float the largest int rounds up to 2147483648, so the stored size is compared with that
    // rounded value. The smallest int is exact.
    const float intMax = static_cast<float>(std::numeric_limits<int>::max());
    const float intMin = static_cast<float>(std::numeric_limits<int>::min());
    const SizeCase cases[] = {
        {12.7f, 12.0f}, {0.0f, 0.0f}, {-3.5f, -3.0f}, {nan, 0.0f}, {1e30f, intMax}, {infinity, intMax},
        {-infinity, intMin},
    };
    for (const SizeCase& sizeCase : cases)
    {
        SCOPED_TRACE(sizeCase.given);
        ui::Button* button = ui::Button::create();
        button->setTitleText("Go");
        button->setTitleFontSize(sizeCase.given);
        EXPECT_EQ(button->getTitleFontSize(), sizeCase.stored);
        // The size that reaches the title's label is checked as well, since a NaN there would not
        // show in the button's own getter.
        EXPECT_FALSE(std::isnan(button->getTitleRenderer()->getSystemFontSize()));
    }
}

TEST_F(ButtonTest, ARedNormalAndBluePressedImageReadBlueWhilePressedAndRedAfter)
{
    // Both images are 10 x 10 and get stretched over the whole 100 x 50 button, so one pixel is
    // enough to tell which of them is shown.
    ui::Button* button = shownButton(writeImage("red.png", 10, 10, kUiRed), writeImage("blue.png", 10, 10, kUiBlue));
    std::string phases;
    recordTouches(button, phases);
    EXPECT_EQ(HeadlessGL::readPixel(200, 300), kUiRed);

    touchBegin(200, 300);
    pass();
    EXPECT_EQ(HeadlessGL::readPixel(200, 300), kUiBlue);
    // The button covers x from 150 to 250 and y from 275 to 325: this point lies close to its
    // corner, and the next one is just past its right edge and shows the background.
    EXPECT_EQ(HeadlessGL::readPixel(245, 320), kUiBlue);
    EXPECT_EQ(HeadlessGL::readPixel(255, 300), kUiBlack);

    touchEnd(200, 300);
    pass();
    EXPECT_EQ(HeadlessGL::readPixel(200, 300), kUiRed);
    // One digit per touch event: 0 for the start and 2 for an end inside the button, with no move
    // or cancel between them.
    EXPECT_EQ(phases, "02");
}

TEST_F(ButtonTest, ATouchThatLeavesTheButtonShowsTheNormalImageAndEndsCancelled)
{
    ui::Button* button = shownButton(writeImage("red.png", 10, 10, kUiRed), writeImage("blue.png", 10, 10, kUiBlue));
    std::string phases;
    recordTouches(button, phases);
    touchBegin(200, 300);
    // Far outside the button while the finger is still down; the normal image has to return in the
    // next frame, before the touch ends.
    touchMove(400, 500);
    pass();
    EXPECT_EQ(HeadlessGL::readPixel(200, 300), kUiRed);
    touchEnd(400, 500);
    // Start, move, then 3 for cancelled: letting go outside must not count as an end inside, which
    // would be 2.
    EXPECT_EQ(phases, "013");
}

TEST_F(ButtonTest, ThePressedZoomStepsWithTheClock)
{
    // 20 x 20 images in a 40 x 40 button: both fitted at scale 2.
    ui::Button* button = shownButton(writeImage("n.png", 20, 20), writeImage("p.png", 20, 20), false);
    // The helper was told not to fix the size, as its 100 x 50 would scale the square images
    // differently on each axis.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(40, 40));
    button->setPressedActionEnabled(true);
    pass();
    Node* pressed = button->getPressedRenderer();
    Node* normal = button->getNormalRenderer();
    // The resting scale before the touch, from which the zoom has to start.
    expectScale(pressed, 2.0f, 2.0f);

    touchBegin(200, 300);
    // The normal image jumps to the target; the pressed one starts where it was.
    expectScale(normal, 2.1f, 2.1f);
    // One reading per frame; the expected run is 2.0, 2.033, 2.067, 2.1 and 2.1.
    std::vector<float> scales;
    for (int frame = 0; frame < 5; ++frame)
    {
        pass();
        scales.push_back(pressed->getScaleX());
    }
    // Each frame is 1/60 s: the first tick of an action has no time, then thirds of 0.05 s.
    ASSERT_EQ(scales.size(), 5u);
    EXPECT_FLOAT_EQ(scales[0], 2.0f);
    EXPECT_NEAR(scales[1], 2.0f + 0.1f / 3.0f, 1e-3);
    EXPECT_NEAR(scales[2], 2.0f + 0.2f / 3.0f, 1e-3);
    // Three steps of 1/60 s use up the 0.05 s, so the target is reached here, and the fifth
    // reading shows that the scale stays there.
    EXPECT_FLOAT_EQ(scales[3], 2.1f);
    EXPECT_FLOAT_EQ(scales[4], 2.1f);

    touchEnd(200, 300);
    // The pressed image is back at its fitted scale at once, without a frame in between, while the
    // normal one is checked after five frames, enough for a zoom of this length to finish.
    expectScale(pressed, 2.0f, 2.0f);
    for (int frame = 0; frame < 5; ++frame)
        pass();
    expectScale(normal, 2.0f, 2.0f);
}

TEST_F(ButtonTest, AClonedButtonCarriesImagesTitleAndSettings)
{
    // The model is given values that differ from a new button's, so a setting the clone missed
    // would show up as a default.
    ui::Button* model = ui::Button::create(writeImage("n30x20.png", 30, 20), writeImage("p.png", 30, 20));
    model->setScale9Enabled(true);
    model->setCapInsetsPressedRenderer(Rect(1, 2, 3, 4));
    model->setTitleText("Play");
    model->setTitleFontSize(18.9f);
    model->setTitleColor(Color3B(1, 2, 3));
    model->setPressedActionEnabled(true);

    // The result is cast back to ui::Button, which also proves that the clone is a button and not
    // some plainer widget.
    auto* copy = dynamic_cast<ui::Button*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getCapInsetsPressedRenderer(), Rect(1, 2, 3, 4));
    EXPECT_EQ(copy->getTitleText(), "Play");
    // The model was given 18.9, and the clone has the whole number the model stored.
    EXPECT_FLOAT_EQ(copy->getTitleFontSize(), 18.0f);
    EXPECT_EQ(copy->getTitleColor(), Color3B(1, 2, 3));
    EXPECT_TRUE(copy->isPressedActionEnabled());
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_EQ(copy->getDescription(), "Button");
    // Without the zoom, which would start an action on a button that is never shown.
    copy->setPressedActionEnabled(false);
    // The model adapted to its content before it was nine-sliced. Switching the clone back must
    // restore that, so the clone has to carry the remembered setting too, not just the current
    // one.
    copy->setScale9Enabled(false);
    EXPECT_TRUE(copy->isIgnoreContentAdaptWithSize()) << "as the model would";
}

// Each state's insets, set alone on a nine-sliced button, reach its own getter and image and no
// other state's, and stay through a clone and nine-slicing switched off and on.
TEST_F(ButtonTest, EachStatesCapInsetsAreKeptByItsGetterItsImageAClonesAndASwitchOfNineSlicing)
{
    // The setter, getter and renderer of one state as member pointers, so the same checks can run
    // for each of them.
    struct State
    {
        const char* name;
        void (ui::Button::*set)(const Rect&);
        const Rect& (ui::Button::*get)() const;
        Node* (ui::Button::*image)() const;
    };
    const State states[] = {
        {"normal", &ui::Button::setCapInsetsNormalRenderer, &ui::Button::getCapInsetsNormalRenderer,
         &ui::Button::getNormalRenderer},
        {"pressed", &ui::Button::setCapInsetsPressedRenderer, &ui::Button::getCapInsetsPressedRenderer,
         &ui::Button::getPressedRenderer},
        {"disabled", &ui::Button::setCapInsetsDisabledRenderer, &ui::Button::getCapInsetsDisabledRenderer,
         &ui::Button::getDisabledRenderer},
    };
    const Rect insets(3, 4, 5, 6);
    // Reads the insets from the image itself. A renderer that is not nine-sliced gives a rectangle
    // of -1s, which matches neither expected value, so the check fails instead of following a null
    // pointer.
    const auto imageInsets = [](const ui::Button* button, const State& state)
    {
        auto* image = dynamic_cast<extension::Scale9Sprite*>((button->*state.image)());
        return image != nullptr ? image->getCapInsets() : Rect(-1, -1, -1, -1);
    };
    const std::string picture = writeImage("n30x20.png", 30, 20);
    for (const State& set : states)
    {
        SCOPED_TRACE(set.name);
        ui::Button* button = ui::Button::create(picture, picture, picture);
        button->setScale9Enabled(true);
        (button->*set.set)(insets);
        auto* copy = dynamic_cast<ui::Button*>(button->clone());
        ASSERT_NE(copy, nullptr);
        // A second button with the same insets goes through the switch, so the first one and its
        // clone are read without it.
        ui::Button* switched = ui::Button::create(picture, picture, picture);
        switched->setScale9Enabled(true);
        (switched->*set.set)(insets);
        // Switching off swaps the nine-sliced image for a plain one, so the insets have to be kept
        // by the button and given to the new image afterwards.
        switched->setScale9Enabled(false);
        switched->setScale9Enabled(true);
        // Each state set is read back through all three states on three buttons, so insets that
        // spill into a neighbouring state are caught.
        for (const State& read : states)
        {
            SCOPED_TRACE(std::string("read ") + read.name);
            // Both loops run over the same array by reference, so equal addresses mean the same
            // state; the other two must still be zero.
            const Rect expected = &read == &set ? insets : Rect::ZERO;
            for (const auto& [seen, shown] : {std::pair{"the button", button}, std::pair{"its clone", copy},
                                              std::pair{"switched off and on", switched}})
            {
                EXPECT_EQ((shown->*read.get)(), expected) << seen;
                EXPECT_EQ(imageInsets(shown, read), expected) << seen << "'s image";
            }
        }
    }
}

// A picture loaded into any state of a button that keeps its own size is fitted to that size:
// 60 by 40 points from 15 by 10 pixels is a scale of 4 across and up.
TEST_F(ButtonTest, APictureLoadedLaterIntoAnyStateIsFittedToTheButtonsSize)
{
    // One state's loader and renderer as member pointers, so that one loop covers the three
    // states.
    struct State
    {
        const char* name;
        void (ui::Button::*load)(const std::string&, ui::Widget::TextureResType);
        Node* (ui::Button::*image)() const;
    };
    const State states[] = {
        {"normal", &ui::Button::loadTextureNormal, &ui::Button::getNormalRenderer},
        {"pressed", &ui::Button::loadTexturePressed, &ui::Button::getPressedRenderer},
        {"disabled", &ui::Button::loadTextureDisabled, &ui::Button::getDisabledRenderer},
    };
    // The first picture is fitted at scale 2 and the later one at 4, so a scale kept from the old
    // picture would fail.
    const std::string first = writeImage("n30x20.png", 30, 20);
    const std::string later = writeImage("l15x10.png", 15, 10);
    for (const State& state : states)
    {
        SCOPED_TRACE(state.name);
        ui::Button* button = ui::Button::create(first, first, first);
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(Size(60, 40));
        show(button);
        expectScale((button->*state.image)(), 2.0f, 2.0f);
        (button->*state.load)(later, ui::Widget::TextureResType::LOCAL);
        // A frame runs before the scale is read, so the test does not depend on whether the fit
        // happens during the load or when the button is next drawn.
        pass();
        expectScale((button->*state.image)(), 4.0f, 4.0f);
    }
}

// The factory returns a plain Ref, so the cast shows that the name leads to the right class. Touch
// and a title renderer show that the object was set up as a button and not merely allocated.
TEST_F(ButtonTest, TheFactoryMakesButtonsByName)
{
    Ref* made = ObjectFactory::getInstance()->createObject("Button");
    auto* button = dynamic_cast<ui::Button*>(made);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_NE(button->getTitleRenderer(), nullptr);
}

} // namespace
} // namespace tesmo::test
