/*
 * Checks the menu item kinds one by one: what they draw, how a label item zooms, what activation
 * calls, how a toggle switches sub-items, and which labels and images the slots accept. The pixel
 * and zoom cases put items into a running scene and advance it with pass(). The activation, toggle
 * and slot cases need no scene and call selected(), activate() and the setters directly. The
 * installed script engine and the default font size outlive a single item, so the code that
 * changes them also puts them back.
 */
#include "sprites-text-menus/MenuItem.h"

#include "MenuFixtures.h"
#include "core/ScriptEngineManager.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/MenuItemFont.h"
#include "sprites-text-menus/MenuItemImage.h"
#include "sprites-text-menus/MenuItemLabel.h"
#include "sprites-text-menus/MenuItemSprite.h"
#include "sprites-text-menus/MenuItemToggle.h"
#include "sprites-text-menus/Sprite.h"
#include "support/HeadlessGL.h"
#include "support/RecordingScriptEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{

namespace
{

using ItemRgba = std::array<std::uint8_t, 4>;

// Compares red, green and blue with a tolerance of 2, so an expected 126 accepts 124 to 128. Alpha
// is left out.
void expectColour(const ItemRgba& expected, const ItemRgba& found, const char* what)
{
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(expected[static_cast<size_t>(channel)], found[static_cast<size_t>(channel)], 2)
            << what << ", channel " << channel;
}

constexpr ItemRgba kRed{255, 0, 0, 255};
constexpr ItemRgba kBlue{0, 0, 255, 255};
constexpr ItemRgba kGreen{0, 255, 0, 255};
// What a disabled label item shows whatever its own colour: the label case starts from red and
// still expects 126 in all three channels.
constexpr ItemRgba kGrey{126, 126, 126, 255};

} // namespace

// ---- Pixels ----

class MenuItemPixels : public MenuTouches
{
protected:
    // The centre pixel of the window, where the items sit.
    ItemRgba centre() { return HeadlessGL::readPixel(static_cast<int>(kCentreX), static_cast<int>(kCentreY)); }
};

// Both items lie on the menu's origin, so the one pixel at the window's centre tells which image
// is drawn. Just one of them is visible at a time.
TEST_F(MenuItemPixels, ASpriteItemShowsItsSelectedImageOnlyWhilePressed)
{
    const std::string red = writePng("red.png", 40, 40, kRed);
    const std::string blue = writePng("blue.png", 40, 40, kBlue);
    MenuItemImage* item = MenuItemImage::create(red, blue);
    MenuItemImage* plain = MenuItemImage::create(red, "");
    // As the later child it would be drawn over the first item and hide its colours.
    plain->setVisible(false);
    showRoot(Menu::create(item, plain, nullptr));
    expectColour(kRed, centre(), "at rest");

    begin(kCentreX, kCentreY);
    // The pixel read next comes from the frame last drawn, so each change of state needs a pass()
    // before its check.
    pass();
    expectColour(kBlue, centre(), "pressed");
    end(kCentreX, kCentreY);
    pass();
    expectColour(kRed, centre(), "released");

    // From here the item without a selected image takes the touches. While pressed it has to keep
    // showing its normal image instead of going blank.
    item->setVisible(false);
    plain->setVisible(true);
    begin(kCentreX, kCentreY);
    pass();
    expectColour(kRed, centre(), "pressed, without a selected image");
    // The press ends before the item is disabled, so the checks that follow see the disabled state
    // alone.
    end(kCentreX, kCentreY);

    plain->setEnabled(false);
    pass();
    expectColour(kRed, centre(), "disabled, without a disabled image");
    // The image arrives while the item is already disabled, so the setter itself must bring it
    // into view; no further setEnabled() call follows.
    plain->setDisabledImage(Sprite::create(writePng("green.png", 40, 40, kGreen)));
    pass();
    expectColour(kGreen, centre(), "disabled, with a disabled image");
    plain->setEnabled(true);
    pass();
    expectColour(kRed, centre(), "enabled again");
}

TEST_F(MenuItemPixels, ADisabledLabelItemTurnsGreyAndGetsItsColourBack)
{
    // The square has to be white for the item's colour to come through unchanged: red over white
    // reads back as kRed.
    auto* square = Sprite::create(writePng("white.png", 40, 40));
    MenuItemLabel* item = MenuItemLabel::create(square);
    item->setColor(Color3B(255, 0, 0));
    showRoot(Menu::create(item, nullptr));
    expectColour(kRed, centre(), "enabled");

    // Disabling replaces the red with grey, so the item must remember the red for setEnabled(true)
    // to bring back.
    item->setEnabled(false);
    pass();
    expectColour(kGrey, centre(), "disabled");
    item->setEnabled(true);
    pass();
    expectColour(kRed, centre(), "enabled again");
}

// ---- Zoom ----

TEST_F(MenuTouches, ALabelItemZoomsWhileSelectedWithoutCompoundingAndActivationRestoresItsScale)
{
    // An empty node is enough as a label, since the case reads the scale and no pixels. The item
    // must be in a running scene, or the zoom action would not advance.
    MenuItemLabel* item = MenuItemLabel::create(Node::create());
    showRoot(Menu::create(item, nullptr));
    auto frames = [this](int count)
    {
        for (int i = 0; i < count; ++i)
            pass();
    };

    // The first zoom goes from 1.0 to 1.2. Three frames end inside it, so the scale lies strictly
    // between the two.
    item->selected();
    frames(3);
    EXPECT_GT(item->getScale(), 1.0f);
    EXPECT_LT(item->getScale(), 1.2f) << "0.1 s have not passed";
    // The zoom is still running, so its target must come from the resting scale and not from the
    // present one. Starting at 1.1, for instance, would lead to 1.1 x 1.2 = 1.32.
    item->selected();
    frames(10);
    EXPECT_FLOAT_EQ(item->getScale(), 1.2f) << "reselected within the zoom: it still aims at 1.2";

    // With no zoom running, the present 1.2 counts as the new resting scale and the target becomes
    // 1.2 x 1.2 = 1.44.
    item->selected();
    frames(10);
    EXPECT_FLOAT_EQ(item->getScale(), 1.44f) << "reselected after the zoom ended";

    // Activation goes back to the resting scale of the last zoom, 1.2 and not 1.0. It must also
    // stop any action, which could otherwise change the scale again in a later frame.
    item->activate();
    EXPECT_FLOAT_EQ(item->getScale(), 1.2f) << "the resting scale, at once";
    EXPECT_EQ(item->getNumberOfRunningActions(), 0);

    // The same in the middle of a first zoom: two frames have moved the scale off 1.0, and
    // activation sets it back without waiting for the zoom to end.
    MenuItemLabel* fresh = MenuItemLabel::create(Node::create());
    showRoot(Menu::create(fresh, nullptr));
    fresh->selected();
    frames(2);
    fresh->activate();
    EXPECT_FLOAT_EQ(fresh->getScale(), 1.0f);
}

// ---- Activation ----

class MenuItemActivation : public HeadlessView
{
protected:
    // Runs even when an ASSERT ends a case early, so a recording engine never stays installed for
    // the next case. It goes before the base class takes down the view.
    void TearDown() override
    {
        RecordingScriptEngine::uninstall();
        HeadlessView::TearDown();
    }
};

TEST_F(MenuItemActivation, AnEnabledItemCallsItsCallbackAndReportsTheClickToScripts)
{
    // The engine has to be installed before the item is made: an item made first sends no event,
    // as the next case shows.
    RecordingScriptEngine* engine = RecordingScriptEngine::install();
    int calls = 0;
    MenuItem* item = MenuItem::create([&calls](Ref*) { ++calls; });

    item->activate();
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(engine->sentEvents.size(), 1u);
    EXPECT_EQ(engine->sentEvents[0].type, ScriptEventType::MenuItemClicked);
    // The event carries the address of the item's Node part, hence the cast before the comparison.
    EXPECT_EQ(engine->sentEvents[0].nativeObject, static_cast<Node*>(item));

    item->setEnabled(false);
    item->activate();
    EXPECT_EQ(calls, 1) << "a disabled item calls nothing";
    EXPECT_EQ(engine->sentEvents.size(), 1u) << "and sends no script event";

    // Labels and toggles are tried as well, as each kind may activate in its own way. Both share
    // the counter, which must stay at 1.
    MenuItemLabel* label = MenuItemLabel::create(Node::create(), [&calls](Ref*) { ++calls; });
    label->setEnabled(false);
    label->activate();
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback([&calls](Ref*) { ++calls; }, {});
    toggle->setEnabled(false);
    toggle->activate();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(engine->sentEvents.size(), 1u);
}

// Whether an item reports clicks is settled when it is made. Installing an engine afterwards does
// not change that, even though activate() runs with the engine in place.
TEST_F(MenuItemActivation, AnItemMadeWithoutAScriptEngineSendsNoScriptEvent)
{
    MenuItem* item = MenuItem::create();
    RecordingScriptEngine* engine = RecordingScriptEngine::install();
    item->activate();
    EXPECT_TRUE(engine->sentEvents.empty());
}

// Leaves the item with a single reference, which its own callback gives up. activate() must
// therefore hold a reference of its own until the callback has returned.
TEST_F(MenuItemActivation, AnItemStaysAliveThroughACallbackThatReleasesIt)
{
    MenuItem* item = MenuItem::create();
    // This must come before the pool is cleared. The pool then drops its reference and the one
    // taken here is the last.
    item->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    bool called = false;
    item->setCallback(
        [&called](Ref* sender)
        {
            called = true;
            sender->release();
        });
    item->activate();
    // Only the local flag is read, since the item may be gone by now.
    EXPECT_TRUE(called);
}

// ---- Toggles ----

class MenuItemToggles : public HeadlessView
{
protected:
    // Every sub-item is 10 high and differs in width, so a toggle's content size tells which one
    // it shows.
    MenuItem* sized(float width)
    {
        MenuItem* item = MenuItem::create();
        item->setContentSize(Size(width, 10));
        return item;
    }
};

TEST_F(MenuItemToggles, EachActivationAdvancesAndTheCallbackSeesTheNewIndex)
{
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(nullptr, {sized(10), sized(20), sized(30)});
    std::vector<unsigned int> seen;
    // Set after creation because the callback captures the toggle it reads. The index has to
    // advance before the callback runs, which gives 1, 2 and, wrapping round, 0.
    toggle->setCallback([&seen, toggle](Ref*) { seen.push_back(toggle->getSelectedIndex()); });
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    for (int i = 0; i < 3; ++i)
        toggle->activate();
    EXPECT_EQ(seen, (std::vector<unsigned int>{1, 2, 0}));
    // After the wrap the first sub-item is the only child again. The toggle takes its size, 10 x
    // 10, and centres it at (5, 5).
    EXPECT_EQ(toggle->getChildByTag(MenuItemToggle::kCurrentItemTag), toggle->getSubItems().at(0));
    EXPECT_EQ(toggle->getChildrenCount(), 1);
    EXPECT_EQ(toggle->getContentSize(), Size(10, 10));
    EXPECT_EQ(toggle->getSubItems().at(0)->getPosition(), Vec2(5, 5));

    // Three sub-items allow the indices 0 to 2, so 3 is the first one out of range.
    toggle->setSelectedIndex(3);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u) << "past the end changes nothing";
    EXPECT_EQ(toggle->getSelectedItem(), toggle->getSubItems().at(0));
}

TEST_F(MenuItemToggles, NewSubItemsShowTheItemAtTheSelectedIndexOrTheFirst)
{
    MenuItem* a = sized(1);
    MenuItem* b = sized(2);
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(nullptr, {a, b});
    toggle->setSelectedIndex(1);

    MenuItem* d = sized(4);
    // The index survives the exchange because 1 is still valid among three items. The toggle must
    // then show d, 4 wide, in place of b.
    toggle->setSubItems({sized(3), d, sized(5)});
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(toggle->getChildByTag(MenuItemToggle::kCurrentItemTag), d);
    EXPECT_EQ(b->getParent(), nullptr) << "the old item is no longer shown";
    EXPECT_EQ(toggle->getContentSize(), Size(4, 10));

    MenuItem* f = sized(6);
    // Index 1 no longer exists in a list of one, so the selection falls back to 0.
    toggle->setSubItems({f});
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getSelectedItem(), f);
    EXPECT_EQ(toggle->getChildrenCount(), 1);

    toggle->setSubItems({});
    EXPECT_EQ(toggle->getChildrenCount(), 0);
    EXPECT_EQ(toggle->getSelectedItem(), nullptr);
    EXPECT_EQ(toggle->getSelectedIndex(), MenuItemToggle::kNoIndex);
    // With kNoIndex there is no sub-item to advance to or pass a state on to. These calls must
    // cope with that and add no child.
    toggle->activate();
    toggle->selected();
    toggle->unselected();
    toggle->setEnabled(false);
    EXPECT_EQ(toggle->getChildrenCount(), 0);
}

TEST_F(MenuItemToggles, AToggleOfOneItemShowsItAndOneOfNoItemIsEmpty)
{
    MenuItem* item = sized(12);
    MenuItemToggle* toggle = MenuItemToggle::create(item);
    ASSERT_NE(toggle, nullptr);
    ASSERT_EQ(toggle->getSubItems().size(), 1u);
    EXPECT_EQ(toggle->getSubItems().at(0), item);
    EXPECT_EQ(toggle->getSelectedItem(), item);
    EXPECT_EQ(toggle->getContentSize(), Size(12, 10));

    // A null item gives a toggle without sub-items, not a null toggle.
    MenuItemToggle* empty = MenuItemToggle::create(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getSubItems().empty());
    EXPECT_EQ(empty->getSelectedItem(), nullptr);
}

TEST_F(MenuItemToggles, AnEmptyToggleReachesNoSubItemAndRefusesItselfAndItsAncestors)
{
    MenuItemToggle* toggle = MenuItemToggle::create();
    EXPECT_EQ(toggle->getSelectedItem(), nullptr);
    toggle->selected();
    toggle->unselected();
    toggle->setEnabled(false);
    toggle->setEnabled(true);
    toggle->activate();
    EXPECT_EQ(toggle->getChildrenCount(), 0);

    MenuItemToggle* outer = MenuItemToggle::create();
    // addChild() makes outer an ancestor without making toggle one of its sub-items, so the
    // refusal has to look at the parent chain.
    outer->addChild(toggle);
    // Taking in itself or an ancestor would close a loop in the node tree. Both are refused
    // without a sign to the caller, as is null.
    toggle->addSubItem(toggle);
    toggle->addSubItem(outer);
    toggle->addSubItem(nullptr);
    EXPECT_TRUE(toggle->getSubItems().empty());

    MenuItem* item = sized(8);
    toggle->addSubItem(item);
    toggle->setSelectedIndex(0);
    EXPECT_EQ(toggle->getSelectedItem(), item);
    toggle->setEnabled(false);
    EXPECT_FALSE(item->isEnabled()) << "the sub-items follow the toggle";
}

// Every kind starts enabled and unselected and reports each flag its menu or a script sets; a
// label item alone ignores selection while disabled (it would zoom a greyed item).
TEST_F(MenuItemToggles, EveryKindReportsTheStatesItWasPutIn)
{
    struct Kind
    {
        const char* name;
        // Called inside the loop, so each kind starts with a fresh item.
        std::function<MenuItem*()> make;
        bool selectableWhileDisabled;
    };
    const Kind kinds[] = {
        {"plain", [] { return MenuItem::create(); }, true},
        {"label", [] { return MenuItemLabel::create(Node::create()); }, false},
        {"font", [] { return MenuItemFont::create("text"); }, false},
        {"sprite", [] { return MenuItemSprite::create(Node::create(), Node::create(), Node::create()); }, true},
        {"image without images", [] { return MenuItemImage::create(); }, true},
        {"toggle", [this] { return MenuItemToggle::createWithCallback(nullptr, {sized(4), sized(8)}); }, true},
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        MenuItem* item = kind.make();
        ASSERT_NE(item, nullptr);
        auto* toggle = dynamic_cast<MenuItemToggle*>(item);
        // Stays null for every kind but the toggle, which skips the sub-item checks for the
        // others.
        MenuItem* shown = toggle != nullptr ? toggle->getSelectedItem() : nullptr;
        EXPECT_TRUE(item->isEnabled());
        EXPECT_FALSE(item->isSelected());

        item->selected();
        EXPECT_TRUE(item->isSelected());
        if (shown != nullptr)
        {
            EXPECT_TRUE(shown->isSelected()) << "the shown sub-item follows";
        }
        item->selected();
        EXPECT_TRUE(item->isSelected()) << "selected twice";
        item->unselected();
        EXPECT_FALSE(item->isSelected());
        if (shown != nullptr)
        {
            EXPECT_FALSE(shown->isSelected());
        }

        item->setEnabled(false);
        EXPECT_FALSE(item->isEnabled());
        item->setEnabled(false);
        EXPECT_FALSE(item->isEnabled()) << "disabled twice";
        item->selected();
        EXPECT_EQ(item->isSelected(), kind.selectableWhileDisabled) << "selected while disabled";
        item->unselected();
        EXPECT_FALSE(item->isSelected());
        item->setEnabled(true);
        EXPECT_TRUE(item->isEnabled());
        // On the toggle this moves from sub-item 0 to 1. shown then no longer names the visible
        // one and is not checked again.
        item->activate();
        EXPECT_TRUE(item->isEnabled()) << "activation changes no state";
        EXPECT_FALSE(item->isSelected());
    }
}

// ---- Labels, fonts and images ----

TEST_F(MenuItemToggles, ALabelItemHoldsItsLabelAsAChildAndRefusesOneOwnedElsewhere)
{
    Node* first = Node::create();
    first->setContentSize(Size(30, 12));
    MenuItemLabel* item = MenuItemLabel::create(first);
    EXPECT_EQ(item->getContentSize(), Size(30, 12));
    EXPECT_EQ(first->getAnchorPoint(), Vec2::ZERO);

    // The label already has a parent here, namely the item. The setter has to recognise its
    // current label before it refuses labels that have a parent.
    item->setLabel(first);
    EXPECT_EQ(item->getLabel(), first) << "the current label again changes nothing";
    EXPECT_EQ(first->getParent(), item);

    Node* owned = Node::create();
    Node::create()->addChild(owned);
    item->setLabel(owned);
    EXPECT_EQ(item->getLabel(), first) << "a label with a parent is refused";

    Label* text = Label::createWithSystemFont("hi", "DejaVu Sans", 20);
    item->setLabel(text);
    EXPECT_EQ(first->getParent(), nullptr);
    // The new string changes the label's size, and the item must take that size over, or its touch
    // area would keep the old width.
    item->setString("a longer text");
    EXPECT_EQ(item->getContentSize(), text->getContentSize());
    EXPECT_GT(item->getContentSize().width, 30.0f);

    item->setLabel(nullptr);
    EXPECT_EQ(item->getLabel(), nullptr);
    // Without a label there is nothing to write to, and no label is made for the text.
    item->setString("ignored");
    EXPECT_EQ(item->getChildrenCount(), 0);
}

TEST_F(MenuItemToggles, FontItemsTakeTheDefaultsOfTheirTimeAndKeepThem)
{
    // Holds only while every case that changes the static default puts it back, as this one does
    // below.
    EXPECT_EQ(MenuItemFont::getFontSize(), 32);
    EXPECT_EQ(MenuItemFont::getFontName(), "Marker Felt");
    MenuItemFont* before = MenuItemFont::create("before");
    MenuItemFont::setFontSize(20);
    MenuItemFont* after = MenuItemFont::create("after");
    MenuItemFont::setFontSize(MenuItemFont::kDefaultFontSize);

    EXPECT_EQ(after->getFontSizeObj(), 20);
    // The size has to reach the label itself, not just the value the item reports.
    EXPECT_FLOAT_EQ(static_cast<Label*>(after->getLabel())->getSystemFontSize(), 20.0f);
    EXPECT_EQ(before->getFontSizeObj(), 32);
    EXPECT_FLOAT_EQ(static_cast<Label*>(before->getLabel())->getSystemFontSize(), 32.0f);

    const float smallHeight = after->getContentSize().height;
    after->setFontSizeObj(40);
    EXPECT_GT(after->getContentSize().height, smallHeight);
    after->setFontNameObj("DejaVu Sans");
    EXPECT_EQ(static_cast<Label*>(after->getLabel())->getSystemFontName(), "DejaVu Sans");
}

TEST_F(MenuItemToggles, SpriteItemSlotsRefuseOwnedImagesAndEmptyOnNull)
{
    Node* normal = Node::create();
    normal->setContentSize(Size(20, 20));
    Node* selected = Node::create();
    MenuItemSprite* item = MenuItemSprite::create(normal, selected);
    EXPECT_EQ(item->getContentSize(), Size(20, 20));
    EXPECT_EQ(item->getChildByTag(MenuItemSprite::kNormalTag), normal);
    EXPECT_EQ(item->getChildByTag(MenuItemSprite::kSelectedTag), selected);
    // At rest only the normal image shows, so the selected one is a child but hidden.
    EXPECT_FALSE(selected->isVisible());

    // A node can have one parent and one tag, so an image that fills one slot cannot fill another.
    // The refused call leaves the old image in place.
    item->setSelectedImage(normal);
    EXPECT_EQ(item->getSelectedImage(), selected) << "the normal image cannot be the selected one";
    Node* owned = Node::create();
    Node::create()->addChild(owned);
    item->setDisabledImage(owned);
    EXPECT_EQ(item->getDisabledImage(), nullptr);
    item->setNormalImage(owned);
    EXPECT_EQ(item->getNormalImage(), normal);

    // Null is not refused like an owned image: it empties the slot and detaches the old image.
    item->setSelectedImage(nullptr);
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    EXPECT_EQ(selected->getParent(), nullptr);

    MenuItemImage* image = MenuItemImage::create("missing-normal.png", "missing-selected.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getNormalImage(), nullptr) << "a file that cannot be loaded leaves its slot empty";
    EXPECT_EQ(image->getContentSize(), Size::ZERO);
    // A null frame on an empty slot must not create a sprite.
    image->setNormalSpriteFrame(nullptr);
    EXPECT_EQ(image->getNormalImage(), nullptr);
    ASSERT_NE(MenuItemImage::create(), nullptr);
}

} // namespace tesmo::test
