/*
 * Drives a button through creation, layout, touches, replacement of its parts and drawing, and
 * reads back what it shows and sends. Most tests take a button that placedButton puts at (320,
 * 480) in the running scene, so that touches sent through the GL view reach it as they would on a
 * device. Events go to the shared counter, which knows how often each came, or to a recorder where
 * their order matters. Titles and backgrounds are looked up by control state, and many checks turn
 * on one node serving several states. Changes of scale or pixels appear only after frames have
 * been run, so those tests call frames() or pass() before they look.
 */
#include "extensions/ControlButton.h"
#include "extensions/ControlFixtures.h"
#include "extensions/Scale9Sprite.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "support/CascadeFill.h"

#include <vector>

namespace tesmo::test
{

namespace
{

using extension::ControlButton;
using extension::ControlEventType;
using extension::ControlState;
using extension::Scale9Sprite;

// The frame covers the whole 30 x 30 texture and that texture has one colour, so stretching the
// sprite cannot change the colour a pixel test reads. The default is opaque red, which gives 255
// in channel 0 and 0 in channel 2.
Scale9Sprite* solidBackground(std::array<std::uint8_t, 4> rgba = {255, 0, 0, 255})
{
    return Scale9Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(controlsSolidTexture(30, 30, rgba), Rect(0, 0, 30, 30)));
}

// A title node without the label protocol, of the given size.
Node* plainTitle(float width, float height)
{
    Node* node = Node::create();
    node->setContentSize(Size(width, height));
    return node;
}

class ControlButtonTest : public ControlView
{
protected:
    // A null title stands for a plain 100 x 20 node, the size from which the layout numbers below
    // follow. The counter starts listening only after the button is built and added, so nothing
    // sent during creation is counted.
    ControlButton* placedButton(Node* title = nullptr)
    {
        ControlButton* button = ControlButton::create(title != nullptr ? title : plainTitle(100, 20), solidBackground());
        button->setPosition(Vec2(320, 480));
        scene->addChild(button);
        counter.listenTo(button);
        return button;
    }

    std::vector<int> sent;
    ControlEventCounter counter;
};

TEST_F(ControlButtonTest, CreatorsMakeTheirDefaultTitles)
{
    ControlButton* plain = ControlButton::create();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTitleTTFForState(ControlState::NORMAL), "Helvetica");
    EXPECT_EQ(plain->getTitleTTFSizeForState(ControlState::NORMAL), 12.0f);
    EXPECT_EQ(plain->getTitleForState(ControlState::NORMAL), "");
    ControlButton* withBackground = ControlButton::create(solidBackground());
    ASSERT_NE(withBackground, nullptr);
    EXPECT_EQ(withBackground->getTitleTTFForState(ControlState::NORMAL), "Arial");
    EXPECT_EQ(withBackground->getTitleTTFSizeForState(ControlState::NORMAL), 30.0f);
    ControlButton* titled = ControlButton::create("Go", "Arial", 20);
    ASSERT_NE(titled, nullptr);
    // The creator receives a title but no state, and HIGHLIGHTED still answers with it, as does
    // the current title.
    EXPECT_EQ(titled->getTitleForState(ControlState::HIGHLIGHTED), "Go");
    EXPECT_EQ(titled->getCurrentTitle(), "Go");
    EXPECT_TRUE(titled->getZoomOnTouchDown());
    EXPECT_FLOAT_EQ(titled->getScaleRatio(), 1.1f);
}

TEST_F(ControlButtonTest, TheBackgroundFollowsTheTitleOrThePreferredSize)
{
    ControlButton* button = placedButton();
    // The background is the title's size plus a margin on both sides: 100 + 2 * 8 = 116 wide and
    // 20 + 2 * 2 = 24 high.
    EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), Size(116, 24));
    EXPECT_EQ(button->getContentSize(), Size(116, 24));
    // Each dimension is treated on its own. The width of 200 is taken as given, while the zero
    // height falls back to the title's bare 20, without margins, because a preferred size turns
    // the adjusting to the title off.
    button->setPreferredSize(Size(200, 0));
    EXPECT_FALSE(button->doesAdjustBackgroundImage());
    EXPECT_EQ(button->getBackgroundSprite()->getPreferredSize().width, 200.0f);
    EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), Size(200, 20));
    // A preferred size of zero in both dimensions turns the adjusting on again, so the margins
    // return and the size is 116 x 24 once more.
    button->setPreferredSize(Size::ZERO);
    EXPECT_TRUE(button->doesAdjustBackgroundImage());
    EXPECT_EQ(button->getContentSize(), Size(116, 24));
    // The new margins also count twice: 100 + 2 * 10 = 120 and 20 + 2 * 5 = 30.
    button->setMargins(10, 5);
    EXPECT_EQ(button->getContentSize(), Size(120, 30));
}

TEST_F(ControlButtonTest, PressingSlidingAndReleasingSendsTheirEventsInOrder)
{
    ControlButton* button = placedButton();
    // Keeps the events in the order they arrive, which the counter's map of totals cannot show.
    struct Recorder : Ref
    {
        std::vector<int>* events = nullptr;
        void note(Ref*, ControlEventType event) { events->push_back(static_cast<int>(event)); }
    } recorder;
    recorder.events = &sent;
    // 511 has the nine lowest bits set, so one registration covers each event type whose bit is
    // among them.
    button->addTargetWithActionForControlEvents(&recorder, extension::controlHandler(&Recorder::note),
                                                static_cast<ControlEventType>(511));
    press(320, 480);
    EXPECT_TRUE(button->isPushed());
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->getState(), ControlState::HIGHLIGHTED);
    // The button is only 24 high, so 700 lies far outside it and 480 is back inside. The last move
    // stays within the button, which makes it a plain drag.
    move(320, 700);
    move(320, 480);
    move(322, 480);
    release(322, 480);
    EXPECT_FALSE(button->isPushed());
    // One touch step gives one event: the press 1, leaving 16, coming back 8, moving inside 2 and
    // releasing inside 32.
    EXPECT_EQ(sent, (std::vector<int>{1, 16, 8, 2, 32}));
    // The recorder lives on this function's stack while the scene goes on holding the button, so
    // its registration has to be gone before the function returns.
    button->removeTargetWithActionForControlEvents(&recorder, nullptr, static_cast<ControlEventType>(511));
}

TEST_F(ControlButtonTest, TheZoomRunsUnderItsTagAndReleaseScalesBack)
{
    ControlButton* button = placedButton();
    press(320, 480);
    // The tag is larger than a signed int can hold, so the cast carries over its bit pattern; a
    // lookup has to use the same cast to match.
    EXPECT_NE(button->getActionByTag(static_cast<int>(0xCCCB0001u)), nullptr);
    frames(6);
    EXPECT_NEAR(button->getScale(), 1.1f, 1e-4f);
    // Scaling back runs as an action under the same tag, so one lookup finds the zoom in either
    // direction. Six more frames have to bring the scale back to 1.
    release(320, 480);
    EXPECT_NE(button->getActionByTag(static_cast<int>(0xCCCB0001u)), nullptr);
    frames(6);
    EXPECT_NEAR(button->getScale(), 1.0f, 1e-4f);
}

TEST_F(ControlButtonTest, ADisabledButtonClaimsNothing)
{
    ControlButton* button = placedButton();
    button->setEnabled(false);
    tap(320, 480);
    // The counter's map gains an entry only when an event arrives, so a size of zero means that no
    // event of any type was sent, not just that no value changed.
    EXPECT_EQ(counter.counts.size(), 0u);
    // Clearing the highlight sets the state by itself: it reads NORMAL afterwards although
    // setEnabled(true) was not called.
    button->setHighlighted(false);
    EXPECT_EQ(button->getState(), ControlState::NORMAL);
}

TEST_F(ControlButtonTest, ANodeServingTwoStatesIsOneChildAndStaysShown)
{
    Label* shared = Label::createWithSystemFont("Both", "Arial", 12);
    ControlButton* button = placedButton(shared);
    const ssize_t children = button->getChildrenCount();
    // The label already serves NORMAL. Giving it to a second state must not add it as a child
    // again, and neither must repeating the same call.
    button->setTitleLabelForState(shared, ControlState::HIGHLIGHTED);
    EXPECT_EQ(button->getChildrenCount(), children);
    button->setTitleLabelForState(shared, ControlState::HIGHLIGHTED);
    EXPECT_EQ(button->getChildrenCount(), children);
    // HIGHLIGHTED gives up the shared label, but NORMAL still uses it. It therefore has to stay a
    // visible child, and the new label makes the count one higher.
    button->setTitleLabelForState(Label::createWithSystemFont("Other", "Arial", 12), ControlState::HIGHLIGHTED);
    EXPECT_EQ(shared->getParent(), button);
    EXPECT_TRUE(shared->isVisible());
    EXPECT_EQ(button->getChildrenCount(), children + 1);

    // A label that already has another parent is refused: it stays in the scene, and DISABLED does
    // not take it.
    Node* elsewhere = Label::createWithSystemFont("Elsewhere", "Arial", 12);
    scene->addChild(elsewhere);
    button->setTitleLabelForState(elsewhere, ControlState::DISABLED);
    EXPECT_EQ(elsewhere->getParent(), scene);
    EXPECT_NE(button->getTitleLabelForState(ControlState::DISABLED), elsewhere);

    Scale9Sprite* before = button->getBackgroundSpriteForState(ControlState::HIGHLIGHTED);
    // A null frame leaves the state's earlier sprite in place instead of clearing it, so the
    // number of children does not change either.
    button->setBackgroundSpriteFrameForState(nullptr, ControlState::HIGHLIGHTED);
    EXPECT_EQ(button->getBackgroundSpriteForState(ControlState::HIGHLIGHTED), before);
    EXPECT_EQ(button->getChildrenCount(), children + 1);
}

TEST_F(ControlButtonTest, FillingACascadingButtonOrNineSliceCascadesIntoEachChildAloneAndShowsTheSame)
{
    // Binds the parent first and returns a function that takes only the child, so the same check
    // can fill a nine-slice and a button.
    const auto addChild = [](Node* parent) { return [parent](Node* child) { parent->addChild(child); }; };
    Scale9Sprite* sliced = solidBackground();
    {
        SCOPED_TRACE("nine-slice");
        expectFillCascadesIntoEachChildAlone(sliced, addChild(sliced));
    }
    ControlButton* button = ControlButton::create(plainTitle(10, 10), solidBackground());
    expectFillCascadesIntoEachChildAlone(button, addChild(button));

    // A state's new parts take the button's inherited values, as a whole recompute gives them.
    Node* title = plainTitle(10, 10);
    // The title gets a colour of its own before it joins the button, so its displayed colour must
    // combine its own value with the inherited one.
    title->setColor(Color3B(255, 128, 10));
    button->setTitleLabelForState(title, ControlState::DISABLED);
    Scale9Sprite* background = solidBackground();
    button->setBackgroundSpriteForState(background, ControlState::DISABLED);
    // The displayed values are copied before the recompute below. Read afterwards, they would be
    // compared with themselves and could not differ.
    const Color3B titleShown = title->getDisplayedColor();
    const uint8_t backgroundShown = background->getDisplayedOpacity();
    button->updateCascadeColor();
    button->updateCascadeOpacity();
    EXPECT_EQ(titleShown, title->getDisplayedColor());
    EXPECT_EQ(backgroundShown, background->getDisplayedOpacity());
}

TEST_F(ControlButtonTest, ATitleNodeWithoutTheLabelProtocolGivesNoTitle)
{
    ControlButton* button = placedButton(plainTitle(40, 10));
    EXPECT_EQ(button->getCurrentTitle(), "");
    EXPECT_EQ(button->getTitleTTFForState(ControlState::NORMAL), "");
    EXPECT_EQ(button->getTitleTTFSizeForState(ControlState::NORMAL), 0.0f);
    Label* label = Label::createWithSystemFont("Keep", "Arial", 12);
    // The label replaces a title that reads as empty. The button must not write that empty text
    // into it, so it keeps its own string.
    button->setTitleLabelForState(label, ControlState::NORMAL);
    EXPECT_EQ(label->getString(), "Keep");
}

TEST_F(ControlButtonTest, MissingPartsAreRefused)
{
    EXPECT_EQ(ControlButton::create(nullptr, solidBackground()), nullptr);
    EXPECT_EQ(ControlButton::create(plainTitle(4, 4), nullptr), nullptr);
    // The cast selects the creator that takes a background alone.
    EXPECT_EQ(ControlButton::create(static_cast<Scale9Sprite*>(nullptr)), nullptr);
    // A title that already has a parent cannot become the button's child, so the creator refuses
    // it.
    Node* adopted = plainTitle(4, 4);
    scene->addChild(adopted);
    EXPECT_EQ(ControlButton::create(adopted, solidBackground()), nullptr);
    ControlButton* button = placedButton();
    // A button that has been set up refuses a second initialisation and reports false.
    EXPECT_FALSE(button->initWithLabelAndBackgroundSprite(plainTitle(4, 4), solidBackground()));
    // A nine-slice without any image still counts as a background; only a null one is refused.
    EXPECT_NE(ControlButton::create(plainTitle(4, 4), Scale9Sprite::create()), nullptr);

    // Constructed but never initialised, this button has no title and no background. Each call
    // below has to cope with that, the last one with a null touch and event as well. The reference
    // from new is given back by release().
    auto* bare = new ControlButton();
    bare->setHighlighted(true);
    bare->needsLayout();
    bare->setTitleForState("x", ControlState::NORMAL);
    bare->setOpacity(10);
    bare->onTouchEnded(nullptr, nullptr);
    EXPECT_EQ(bare->getTitleLabel(), nullptr);
    bare->release();
}

TEST_F(ControlButtonTest, TheButtonAndTheNodesAboveItAreRefusedAsItsParts)
{
    Scale9Sprite* holder = solidBackground();
    ControlButton* button = ControlButton::create(plainTitle(4, 4), solidBackground());
    holder->addChild(button);
    Node* title = button->getTitleLabelForState(ControlState::HIGHLIGHTED);
    Scale9Sprite* background = button->getBackgroundSpriteForState(ControlState::DISABLED);

    // The button itself and the holder above it are offered as parts. Taking either would close a
    // loop in the node tree.
    button->setTitleLabelForState(button, ControlState::HIGHLIGHTED);
    button->setTitleLabelForState(holder, ControlState::SELECTED);
    button->setBackgroundSpriteForState(holder, ControlState::DISABLED);
    // Colour and opacity are passed down the tree, and in a looped tree that would not end. These
    // calls returning is part of the check.
    button->setColor(Color3B(10, 20, 30));
    button->setOpacity(100);
    holder->setColor(Color3B(40, 50, 60));

    EXPECT_EQ(button->getTitleLabelForState(ControlState::HIGHLIGHTED), title);
    EXPECT_EQ(button->getBackgroundSpriteForState(ControlState::DISABLED), background);
    EXPECT_EQ(button->getParent(), holder);
}

TEST_F(ControlButtonTest, TheBackgroundOfTheCurrentStateIsDrawn)
{
    ControlButton* button = placedButton();
    button->setBackgroundSpriteForState(solidBackground({0, 0, 255, 255}), ControlState::DISABLED);
    // pixel() reads the last drawn frame, so a pass has to follow each change before the colour is
    // read.
    pass();
    EXPECT_EQ(pixel(320, 480)[0], 255);
    button->setEnabled(false);
    pass();
    const auto disabled = pixel(320, 480);
    EXPECT_EQ(disabled[0], 0);
    EXPECT_EQ(disabled[2], 255);
}

// A title or background that is the button or lies above it would make the button hold itself.
TEST_F(ControlButtonTest, TheButtonOrANodeAboveItIsRefusedAsItsTitleOrBackground)
{
    ControlButton* button = placedButton();
    Node* title = button->getTitleLabel();
    Scale9Sprite* background = button->getBackgroundSprite();
    Scale9Sprite* holder = solidBackground();
    scene->addChild(holder);
    // The button needs to leave the scene before it can join the holder. The extra reference keeps
    // it alive between the two parents and is given back once the holder has it.
    button->retain();
    button->removeFromParent();
    holder->addChild(button);
    button->release();

    // These setters name no state, so they are checked apart from the setters that do. The title
    // and background read at the start must still be in place.
    button->setTitleLabel(button);
    button->setTitleLabel(holder);
    button->setBackgroundSprite(holder);

    EXPECT_EQ(button->getTitleLabel(), title);
    EXPECT_EQ(button->getBackgroundSprite(), background);
}

} // namespace
} // namespace tesmo::test
