// The edit box: what it stores and forwards to its back end, the keyboard's notices, and its life
// across its own editing events.

#include "extensions/EditBox.h"

#include "core/IMEDispatcher.h"
#include "platform/ios/CCEditBoxImplIOS_objc.h"
#include "support/EditBoxFixtures.h"

#include <functional>

namespace tesmo::test
{
namespace
{

using extension::EditBox;
using Calls = std::vector<std::string>;

class EditBoxTest : public EditBoxView
{
protected:
    // Returns a reference into the back end, so the list grows with later calls and must not be
    // used once the box is gone.
    static const Calls& callsOf(EditBox* box) { return backEndOf(box)->getRecordedCalls(); }
};

TEST_F(EditBoxTest, SettersStoreAndForwardAsTheyShould)
{
    struct Case
    {
        const char* what;
        std::function<void(EditBox*)> act;
        Calls forwarded;
    };
    // A font is forwarded only once both its name and its size are known, so either one alone
    // yields no call, and size 20 followed by "Arial" yields a single "setFont Arial 20". Null
    // strings forward nothing.
    const Case cases[] = {
        {"a size before any name", [](EditBox* b) { b->setFontSize(20); }, {}},
        {"a name after the size",
         [](EditBox* b)
         {
             b->setFontSize(20);
             b->setFontName("Arial");
         },
         {"setFont Arial 20"}},
        {"a name before any size", [](EditBox* b) { b->setFontName("Arial"); }, {}},
        {"the placeholder size after its name",
         [](EditBox* b)
         {
             b->setPlaceholderFontName("Arial");
             b->setPlaceholderFontSize(18);
         },
         {"setPlaceholderFont Arial 18"}},
        {"both at once", [](EditBox* b) { b->setFont("Mono", 12); }, {"setFont Mono 12"}},
        {"null strings",
         [](EditBox* b)
         {
             b->setText(nullptr);
             b->setPlaceHolder(nullptr);
             b->setFont(nullptr, 3);
             b->setPlaceholderFont(nullptr, 3);
             b->setFontName(nullptr);
             b->setPlaceholderFontName(nullptr);
         },
         {}},
        {"the return type",
         [](EditBox* b) { b->setReturnType(EditBox::KeyboardReturnType::GO); },
         {"setReturnType 4"}},
        {"max length", [](EditBox* b) { b->setMaxLength(0); }, {"setMaxLength 0"}},
        {"the node's values",
         [](EditBox* b)
         {
             // The anchor change is followed by a position call although the box did not move,
             // since the anchor decides where the box lies around its position.
             b->setVisible(false);
             b->setAnchorPoint(Vec2(0, 1));
         },
         {"setVisible 0", "setAnchorPoint 0 1", "setPosition 320 480"}},
    };
    for (const Case& c : cases)
    {
        EditBox* box = addBox(Vec2(320, 480), 1);
        // Adding the box forwards calls of its own, which must not be mixed with those of the
        // case.
        backEndOf(box)->clearRecordedCalls();
        c.act(box);
        EXPECT_EQ(c.forwarded, callsOf(box)) << c.what;
        box->removeFromParent();
    }
}

TEST_F(EditBoxTest, ABoxStoresWhatItIsGivenWithOrWithoutABackEnd)
{
    EditBox* box = addBox(Vec2(320, 480), 1);
    EXPECT_STREQ("", box->getText()) << "a back end without text";
    // The two defaults differ: the box itself says 0, while the back end holds -1 until a limit is
    // set. An explicit 0 is forwarded as 0, as the table above shows.
    EXPECT_EQ(-1, backEndOf(box)->getMaxLength()) << "no limit until one is forwarded";
    EXPECT_EQ(0, box->getMaxLength());
    EXPECT_EQ(EditBox::InputMode::SINGLE_LINE, box->getInputMode());
    EXPECT_EQ(EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS, box->getInputFlag());
    EXPECT_FALSE(box->initWithSizeAndBackgroundSprite(Size(10, 10), extension::Scale9Sprite::create()))
        << "a second initialisation";

    // Never initialised, this box has no back end, so the setters, the touch action and the
    // keyboard notices have nothing to forward to.
    auto* bare = new EditBox();
    bare->setText("kept");
    bare->setFont("Arial", 9);
    bare->setFontSize(4);
    bare->setPlaceHolder("p");
    bare->setInputMode(EditBox::InputMode::URL);
    bare->setInputFlag(EditBox::InputFlag::PASSWORD);
    bare->setReturnType(EditBox::KeyboardReturnType::DONE);
    bare->setMaxLength(3);
    bare->setPosition(Vec2(1, 2));
    bare->setContentSize(Size(3, 4));
    bare->setVisible(false);
    bare->touchDownAction(bare, extension::Control::EventType::TOUCH_UP_INSIDE);
    bare->updatePosition(0.1f);
    IMEKeyboardNotificationInfo info;
    info.end = Rect(0, 0, 640, 960);
    bare->keyboardWillShow(info);
    bare->keyboardWillHide(info);
    // Text is read from the back end, so without one it comes back empty even after setText. The
    // placeholder, font size and maximum length are kept in the box itself.
    EXPECT_STREQ("", bare->getText());
    EXPECT_STREQ("p", bare->getPlaceHolder());
    EXPECT_EQ(4, bare->getFontSize());
    EXPECT_EQ(3, bare->getMaxLength());
    // Adding, drawing and removing must work without a back end as well. The scene takes and drops
    // its own reference, so the one from new is still there to release.
    scene->addChild(bare);
    pass();
    bare->removeFromParent();
    bare->release();
}

TEST_F(EditBoxTest, KeyboardNoticesLiftOnlyTheBoxBeingEdited)
{
    EditBox* low = addBox(Vec2(320, 100), 1);
    EditBox* high = addBox(Vec2(320, 800), 2);
    backEndOf(low)->clearRecordedCalls();
    backEndOf(high)->clearRecordedCalls();
    IMEKeyboardNotificationInfo info;
    info.end = Rect(0, 0, 640, 300);
    info.duration = 0.25f;
    // The notice reaches both boxes. The high one stands far above the keyboard's top edge at 300,
    // so it gets no lift and its back end hears nothing.
    IMEDispatcher::sharedDispatcher()->dispatchKeyboardWillShow(info);
    // The low box (80 to 120, lowered by 4) meets the keyboard: it would rise 300 - 76.
    EXPECT_EQ(224.0f, low->getAdjustHeight());
    EXPECT_EQ(Calls{"doAnimationWhenKeyboardMove 0.25 224"}, callsOf(low));
    EXPECT_EQ(0.0f, high->getAdjustHeight());
    EXPECT_TRUE(callsOf(high).empty());
    EXPECT_EQ(eaglView->getOriginalRect(), eaglView->getFrame()) << "the low box is not being edited";

    // Now that the low box is being edited, the same notice moves the view. The lift is subtracted
    // because y grows downward in the view's frame.
    backEndOf(low)->openKeyboard();
    IMEDispatcher::sharedDispatcher()->dispatchKeyboardWillShow(info);
    EXPECT_EQ(eaglView->getOriginalRect().origin.y - 224.0f, eaglView->getFrame().origin.y);
    IMEDispatcher::sharedDispatcher()->dispatchKeyboardWillHide(info);
    EXPECT_EQ(eaglView->getOriginalRect(), eaglView->getFrame());
    EXPECT_EQ(224.0f, low->getAdjustHeight()) << "kept after hiding";
}

TEST_F(EditBoxTest, ASecondHandlerReleasesTheFirst)
{
    EditBox* box = addBox(Vec2(320, 480), 31);
    // A box holds one handler at a time, so registering 32 gives up 31 at once. Of the two
    // unregister calls below, the first gives up 32 and the second finds nothing to do.
    box->registerScriptEditBoxHandler(32);
    EXPECT_EQ(std::vector<int>{31}, engine->removedHandlers);
    box->unregisterScriptEditBoxHandler();
    box->unregisterScriptEditBoxHandler();
    EXPECT_EQ((std::vector<int>{31, 32}), engine->removedHandlers);
    backEndOf(box)->openKeyboard();
    EXPECT_TRUE(engine->take().empty()) << "no handler, no events";
}

TEST_F(EditBoxTest, AReturnHandlerMayRemoveItsBox)
{
    EditBox* box = addBox(Vec2(320, 480), 12);
    engine->onCommon = [box](const EditBoxEventEngine::Named& event)
    {
        // The handler runs while the box is still finishing its return, so removing the box here
        // must not upset the calls still under way. The parent check stops a second removal.
        if (event.name == "return" && box->getParent() != nullptr)
            box->removeFromParent();
    };
    tapAt(320, 480);
    eaglView->insertText("hi");
    eaglView->insertText("\n");
    // The callback holds a plain pointer to the box, so it is dropped before the engine is used
    // again.
    engine->onCommon = nullptr;
    // One entry for each event shows that removing the box did not end the editing a second time.
    EXPECT_EQ((std::vector<std::string>{"12:began", "12:changed", "12:ended", "12:return"}), engine->take());
    EXPECT_EQ(nullptr, EditBoxTextFieldRegistry::findActiveField());
    pass();
}

TEST_F(EditBoxTest, ABoxFreedByItsBeganHandlerFinishesOpening)
{
    EditBox* box = addBox(Vec2(320, 480), 13);
    engine->onCommon = [box](const EditBoxEventEngine::Named& event)
    {
        // Nothing else in the test holds the box, so this can free it while its keyboard is still
        // opening. The opening has to finish without relying on the box.
        if (event.name == "began")
            box->removeFromParent();
    };
    tapAt(320, 480);
    engine->onCommon = nullptr;
    // Leaving the scene closed the keyboard again, and the box is gone.
    EXPECT_EQ(nullptr, EditBoxTextFieldRegistry::findActiveField());
    EXPECT_FALSE(pump.isTextInputActive());
    pass();
}

TEST_F(EditBoxTest, ABoxDestroyedWhileEditingLeavesQuietly)
{
    EditBox* box = addBox(Vec2(320, 480), 14);
    tapAt(320, 480);
    ASSERT_NE(nullptr, EditBoxTextFieldRegistry::findActiveField());
    engine->take();
    // Keeps the box alive past its removal from the scene, so that the keyboard can be opened once
    // more below.
    box->retain();
    box->removeFromParent(); // leaving the scene ends the editing, as onExit closes the keyboard
    EXPECT_EQ((std::vector<std::string>{"14:ended", "14:return"}), engine->take());
    backEndOf(box)->openKeyboard(); // off the scene, editing again
    engine->take();
    ASSERT_NE(nullptr, EditBoxTextFieldRegistry::findActiveField());
    // Gives up the last reference during editing. Unlike leaving the scene, destruction closes the
    // field without sending "ended" or "return".
    box->release();
    EXPECT_EQ(nullptr, EditBoxTextFieldRegistry::findActiveField());
    EXPECT_FALSE(pump.isTextInputActive());
    EXPECT_TRUE(engine->take().empty()) << "a box going away sends nothing";
    eaglView->insertText("late"); // reaches no field
}

} // namespace
} // namespace tesmo::test
