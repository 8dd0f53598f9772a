/*
 * Checks a check box by which of its five images show, by its size and by the order its callbacks
 * fire in. Small cases sit in a table and run in turn on one fixture; tests that need taps,
 * cloning or removal stand alone. The callbacks append short codes to one shared string, so a
 * whole sequence such as t0t2e0 is compared at once. That string must be cleared before a new
 * sequence is recorded.
 */
#include "ui/CheckBox.h"

#include "core/ObjectFactory.h"
#include "sprites-text-menus/Sprite.h"
#include "ui/UiImageFixtures.h"

#include "ui/WidgetEventQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using CheckBoxImage = ui::CheckBox::Image;

class CheckBoxTest : public UiImageTest
{
protected:
    // A check box of five 20 x 20 images, centred at (100, 100).
    ui::CheckBox* fiveImageBox()
    {
        ui::CheckBox* box = ui::CheckBox::create(writeImage("box.png", 20, 20), writeImage("pressed.png", 20, 20),
                                                 writeImage("cross.png", 20, 20), writeImage("off.png", 20, 20),
                                                 writeImage("offcross.png", 20, 20));
        box->setPosition(Vec2(100, 100));
        return box;
    }

    // Records touch phases as "t<phase>" and selection events as "e<code>", in the order they come.
    void recordEverything(ui::CheckBox* box)
    {
        // Both lambdas capture the fixture and not the box, so a clone that carries them writes
        // into the same string.
        box->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type)
                                   { events += "t" + std::to_string(static_cast<int>(type)); });
        box->addEventListener([this](Ref*, ui::CheckBox::EventType type)
                              { events += "e" + std::to_string(static_cast<int>(type)); });
    }

    // Which of the five images show, as five digits in loader order.
    static std::string shown(ui::CheckBox* box)
    {
        // The cast needs enumerators that run from 0 without gaps. In order they are box, pressed
        // box, cross, disabled box and disabled cross, so 10100 means box and cross.
        std::string digits;
        for (int image = 0; image < ui::CheckBox::IMAGE_COUNT; ++image)
            digits += box->getRenderer(static_cast<CheckBoxImage>(image))->isVisible() ? "1" : "0";
        return digits;
    }

    std::string events;
};

struct CheckBoxCase
{
    const char* name;
    std::function<void()> check;
};

TEST_F(CheckBoxTest, EdgeCasesHoldAsTheCheckBoxPromises)
{
    const std::vector<CheckBoxCase> cases = {
        {"a new check box with images is unselected and hides its cross",
         [this]
         {
             ui::CheckBox* box = fiveImageBox();
             EXPECT_FALSE(box->getSelectedState());
             EXPECT_EQ(shown(box), "10000");
         }},
        {"setSelectedState shows the cross and sends nothing",
         [this]
         {
             ui::CheckBox* box = fiveImageBox();
             recordEverything(box);
             box->setSelectedState(true);
             EXPECT_EQ(shown(box), "10100");
             EXPECT_EQ(events, "");
         }},
        {"a disabled selected box shows the disabled box and cross; bright again, the box and cross",
         [this]
         {
             ui::CheckBox* box = fiveImageBox();
             box->setSelectedState(true);
             box->setBright(false);
             EXPECT_EQ(shown(box), "00011");
             box->setBright(true);
             EXPECT_EQ(shown(box), "10100");
         }},
        {"a disabled unselected box hides both crosses",
         [this]
         {
             ui::CheckBox* box = fiveImageBox();
             box->setBright(false);
             EXPECT_EQ(shown(box), "00010");
         }},
        {"pressed, the selected background shows and the cross stays as it was",
         [this]
         {
             ui::CheckBox* box = fiveImageBox();
             box->setSelectedState(true);
             box->setHighlighted(true);
             // The pressed background, digit 1 counted from 0, replaces digit 0, while the cross
             // at digit 2 stays on.
             EXPECT_EQ(shown(box), "01100");
         }},
        {"the widget takes the background's size while ignoring content adapt",
         [this]
         {
             ui::CheckBox* box = ui::CheckBox::create();
             box->loadTextureBackGround(writeImage("wide.png", 40, 16));
             // The cross is both larger and loaded later, so a size taken from the wrong image
             // would be 80 x 80.
             box->loadTextureFrontCross(writeImage("big.png", 80, 80));
             expectContentSize(box, 40, 16);
         }},
        {"fitted to a fixed size, each image stretches to it, centred",
         [this]
         {
             ui::CheckBox* box = fiveImageBox();
             box->loadTextureFrontCross(writeImage("small.png", 10, 5));
             box->ignoreContentAdaptWithSize(false);
             box->setContentSize(Size(40, 60));
             show(box);
             // Each image is scaled from its own size: the box by 40 / 20 = 2 and 60 / 20 = 3, the
             // cross by 40 / 10 = 4 and 60 / 5 = 12.
             expectScale(box->getRenderer(CheckBoxImage::BACKGROUND), 2.0f, 3.0f);
             expectScale(box->getRenderer(CheckBoxImage::FRONT_CROSS), 4.0f, 12.0f);
             EXPECT_EQ(box->getRenderer(CheckBoxImage::FRONT_CROSS)->getPosition(), Vec2(20, 30));
         }},
        {"empty names are skipped, so the box keeps its images and size",
         [this]
         {
             ui::CheckBox* box = fiveImageBox();
             box->loadTextures("", "", "", "", "");
             expectContentSize(box, 20, 20);
         }},
    };
    for (const CheckBoxCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // The cases share this string, so codes from one must not reach the next.
        events.clear();
        testCase.check();
    }
}

TEST_F(CheckBoxTest, EachTapTogglesAndReportsAfterTheTouchCallback)
{
    ui::CheckBox* box = fiveImageBox();
    show(box);
    recordEverything(box);

    tap(100, 100);
    // Phases 0 and 2 are the touch beginning and ending, and code 0 is the selection, reported
    // last.
    EXPECT_EQ(events, "t0t2e0");
    EXPECT_TRUE(box->getSelectedState());
    EXPECT_EQ(shown(box), "10100");

    events.clear();
    // Five points off the centre is still inside, since the box reaches 10 points each way.
    tap(105, 95);
    EXPECT_EQ(events, "t0t2e1");
    EXPECT_FALSE(box->getSelectedState());
    EXPECT_EQ(shown(box), "10000");
}

TEST_F(CheckBoxTest, ATapDuringAWidgetVisitReportsAtTheNextUpdateLikeEveryWidgetEvent)
{
    ui::CheckBox* box = fiveImageBox();
    show(box);
    recordEverything(box);
    {
        // The braces end the visit before the checks, which shows that the callbacks wait for the
        // update in pass() and not just for the visit to end. The selected state does not wait.
        ui::WidgetEventQueue::VisitScope visiting;
        tap(100, 100);
    }
    EXPECT_EQ(events, "");
    EXPECT_TRUE(box->getSelectedState());
    pass();
    EXPECT_EQ(events, "t0t2e0");
}

TEST_F(CheckBoxTest, ATouchEndingOffTheBoxIsCancelledAndChangesNothing)
{
    ui::CheckBox* box = fiveImageBox();
    show(box);
    recordEverything(box);
    touchBegin(100, 100);
    touchMove(300, 300);
    touchEnd(300, 300);
    // The box covers 90 to 110 on both axes, so the move leaves it. Phase 3, the cancel, comes in
    // place of phase 2, and no selection code follows.
    EXPECT_EQ(events, "t0t1t3");
    EXPECT_FALSE(box->getSelectedState());
    EXPECT_EQ(shown(box), "10000");
}

TEST_F(CheckBoxTest, ABoxRemovedByItsTouchCallbackStillTogglesAndReportsSafely)
{
    ui::CheckBox* box = fiveImageBox();
    show(box);
    // Turns true only if the selection callback runs, is told SELECTED and finds the state already
    // changed.
    bool selectedSeen = false;
    box->addTouchEventListener(
        [](Ref* sender, ui::Widget::TouchEventType type)
        {
            // ENDED comes before the selection callback, so the box has already left its parent
            // when it reports.
            if (type == ui::Widget::TouchEventType::ENDED)
                static_cast<Node*>(sender)->removeFromParent();
        });
    box->addEventListener(
        [&selectedSeen](Ref* sender, ui::CheckBox::EventType type)
        {
            // The box is off the scene but alive until this returns.
            selectedSeen = type == ui::CheckBox::EventType::SELECTED &&
                           static_cast<ui::CheckBox*>(sender)->getSelectedState();
        });
    tap(100, 100);
    EXPECT_TRUE(selectedSeen);
    pass();
}

TEST_F(CheckBoxTest, AClonedBoxCarriesItsImagesStateAndCallback)
{
    ui::CheckBox* model = fiveImageBox();
    model->setSelectedState(true);
    // Set before cloning, so that the copy has callbacks to carry over.
    recordEverything(model);
    auto* copy = dynamic_cast<ui::CheckBox*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->getSelectedState());
    EXPECT_EQ(shown(copy), "10100");
    // This image is hidden while the copy is bright, so its size has to show that it was loaded.
    expectContentSize(copy->getRenderer(CheckBoxImage::BACKGROUND_DISABLED), 20, 20);
    copy->setPosition(Vec2(300, 300));
    show(copy);
    tap(300, 300);
    // The copy starts out selected, so its first tap unselects it and reports code 1.
    EXPECT_EQ(events, "t0t2e1");
    EXPECT_EQ(copy->getDescription(), "CheckBox");
}

TEST_F(CheckBoxTest, TheFactoryMakesCheckBoxesByName)
{
    auto* box = dynamic_cast<ui::CheckBox*>(ObjectFactory::getInstance()->createObject("CheckBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTouchEnabled());
    EXPECT_FALSE(box->getSelectedState());
}

} // namespace
} // namespace tesmo::test
