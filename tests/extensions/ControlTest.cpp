/*
 * Checks the base control: how it registers, removes and calls target actions, how it reports
 * events to scripts, and how it keeps its flags and hit area. Test targets write each call into a
 * shared log as a name and event number, so one comparison covers who was called, for which event
 * and in what order. A hook on the target runs in the middle of a send, which lets tests change or
 * release the control at that moment. Event masks are bit sets, and a send calls the invocations
 * of one bit after another.
 */
#include "extensions/Control.h"
#include "extensions/ControlFixtures.h"
#include "support/RecordingScriptEngine.h"

#include <string>
#include <vector>

namespace tesmo::test
{

namespace
{

using extension::Control;
using extension::ControlEventType;
using extension::ControlState;
using extension::controlHandler;

// A target that notes "<name>:<event>" for each call.
class ControlTarget : public Ref
{
public:
    // The log is borrowed, not owned, so it must outlive the target. Several targets may share one
    // log, and the name then tells their entries apart.
    explicit ControlTarget(std::vector<std::string>* log, std::string name = "t") : _log(log), _name(std::move(name)) {}

    void onEvent(Ref* /*sender*/, ControlEventType event)
    {
        _log->push_back(_name + ":" + std::to_string(static_cast<int>(event)));
        // Runs after the entry is logged and while the control is still going through its
        // invocations.
        if (whenCalled)
            whenCalled();
    }
    // A second action on the same target, so that removal by action can be told from removal by
    // target. It does not run the hook.
    void onOther(Ref* /*sender*/, ControlEventType event)
    {
        _log->push_back(_name + " other:" + std::to_string(static_cast<int>(event)));
    }

    std::function<void()> whenCalled;

private:
    std::vector<std::string>* _log;
    std::string _name;
};

// Removal finds an invocation by comparing handlers, so adding and removing use the same
// constants.
const auto kOnEvent = controlHandler(&ControlTarget::onEvent);
const auto kOnOther = controlHandler(&ControlTarget::onOther);

class ControlBaseTest : public ControlView
{
protected:
    // Uninstalling here also cleans up after a test that stopped at a failed assertion with an
    // engine still installed. It runs for tests that installed none, too.
    void TearDown() override
    {
        RecordingScriptEngine::uninstall();
        ControlView::TearDown();
    }
    std::vector<std::string> log;
};

TEST_F(ControlBaseTest, InvocationsFollowTheirRegistrationAndRemovalRules)
{
    ControlTarget first(&log, "a");
    ControlTarget second(&log, "b");
    struct Case
    {
        const char* name;
        Ref* removeTarget;
        Control::Handler removeAction;
        const char* expected;
    };
    // A null target or action matches anything. With the first target and a null action, both
    // entries of "a" go and "b:32 b other:32" remain; with both null, nothing is left. The
    // survivors are called in the order they were added.
    const Case cases[] = {
        {"target only removes every action of it", &first, nullptr, "b:32 b other:32"},
        {"action only removes it from every target", nullptr, kOnEvent, "a other:32 b other:32"},
        {"both must match", &first, kOnOther, "a:32 b:32 b other:32"},
        {"neither empties the list", nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
    {
        log.clear();
        Control* control = Control::create();
        // The first target also listens for touch down. The removal below names touch up inside
        // alone, so this entry must survive in all four cases.
        control->addTargetWithActionForControlEvents(&first, kOnEvent, ControlEventType::TOUCH_DOWN | ControlEventType::TOUCH_UP_INSIDE);
        control->addTargetWithActionForControlEvents(&first, kOnOther, ControlEventType::TOUCH_UP_INSIDE);
        control->addTargetWithActionForControlEvents(&second, kOnEvent, ControlEventType::TOUCH_UP_INSIDE);
        control->addTargetWithActionForControlEvents(&second, kOnOther, ControlEventType::TOUCH_UP_INSIDE);
        control->removeTargetWithActionForControlEvents(c.removeTarget, c.removeAction, ControlEventType::TOUCH_UP_INSIDE);
        control->sendActionsForControlEvents(ControlEventType::TOUCH_UP_INSIDE);
        std::string joined;
        for (const std::string& entry : log)
            joined += (joined.empty() ? "" : " ") + entry;
        EXPECT_EQ(joined, c.expected) << c.name;
        // The touch-down bit was left alone.
        EXPECT_EQ(control->dispatchListforControlEvent(ControlEventType::TOUCH_DOWN).size(), 1u) << c.name;
    }
}

TEST_F(ControlBaseTest, AMaskMakesOneInvocationPerBitAndHigherBitsAreIgnored)
{
    ControlTarget target(&log);
    Control* control = Control::create();
    // Bits 1 and 32 each get an invocation, while 512 is beyond the highest event, 256, and gets
    // none.
    control->addTargetWithActionForControlEvents(&target, kOnEvent, static_cast<ControlEventType>(1 | 32 | 512));
    ASSERT_EQ(control->dispatchListforControlEvent(ControlEventType::TOUCH_UP_INSIDE).size(), 1u);
    // An invocation passes its own single event, 32, and not the mask it was registered with.
    control->dispatchListforControlEvent(ControlEventType::TOUCH_UP_INSIDE).at(0)->invoke(control);
    control->sendActionsForControlEvents(static_cast<ControlEventType>(0));
    // An empty mask calls nothing, and here the bit 512 adds nothing to the one call for bit 1.
    control->sendActionsForControlEvents(static_cast<ControlEventType>(1 | 512));
    EXPECT_EQ(log, (std::vector<std::string>{"t:32", "t:1"}));
}

TEST_F(ControlBaseTest, InvocationsMayRemoveThemselvesAndOthersWhileInvoked)
{
    ControlTarget first(&log, "a");
    ControlTarget second(&log, "b");
    Control* control = Control::create();
    // Holds the control through both sends; the release at the end balances it.
    control->retain();
    control->addTargetWithActionForControlEvents(&first, kOnEvent, ControlEventType::VALUE_CHANGED);
    control->addTargetWithActionForControlEvents(&second, kOnEvent, ControlEventType::VALUE_CHANGED);
    // The first target clears the whole list and adds a different action during the send. "b" is
    // still called because the send goes through a copy of the list, and the new action has to
    // wait for the next send.
    first.whenCalled = [&]
    {
        control->removeTargetWithActionForControlEvents(nullptr, nullptr, ControlEventType::VALUE_CHANGED);
        control->addTargetWithActionForControlEvents(&first, kOnOther, ControlEventType::VALUE_CHANGED);
    };
    control->sendActionsForControlEvents(ControlEventType::VALUE_CHANGED);
    // The walk saw the list as it was; the next one sees the change.
    EXPECT_EQ(log, (std::vector<std::string>{"a:256", "b:256"}));
    log.clear();
    control->sendActionsForControlEvents(ControlEventType::VALUE_CHANGED);
    EXPECT_EQ(log, (std::vector<std::string>{"a other:256"}));
    control->release();
}

TEST_F(ControlBaseTest, AControlReleasedByItsOwnInvocationLivesUntilTheSendReturns)
{
    ControlTarget target(&log);
    // The reference from new is the only one, so the release inside the hook would destroy the
    // control at once if the send did not hold it. The control must not be used after the send.
    auto* control = new Control();
    ASSERT_TRUE(control->init());
    control->addTargetWithActionForControlEvents(&target, kOnEvent, ControlEventType::TOUCH_DOWN | ControlEventType::DRAG_INSIDE);
    bool released = false;
    target.whenCalled = [&]
    {
        // The hook runs once for each of the two bits, and the flag keeps the second run from
        // releasing again.
        if (!released)
        {
            released = true;
            control->release();
        }
    };
    control->sendActionsForControlEvents(ControlEventType::TOUCH_DOWN | ControlEventType::DRAG_INSIDE);
    EXPECT_EQ(log, (std::vector<std::string>{"t:1", "t:2"}));
}

TEST_F(ControlBaseTest, ScriptEventsGoOnePerBitWithTheWholeMaskUnderLuaOnly)
{
    auto* engine = RecordingScriptEngine::install(ScriptType::Lua);
    Control* luaControl = Control::create();
    // Two bits make two script events, and the empty mask that follows adds none.
    luaControl->sendActionsForControlEvents(static_cast<ControlEventType>(1 | 32));
    luaControl->sendActionsForControlEvents(static_cast<ControlEventType>(0));
    int controlEvents = 0;
    for (const auto& sent : engine->sentEvents)
        if (sent.type == ScriptEventType::Control)
        {
            ++controlEvents;
            EXPECT_EQ(sent.nativeObject, luaControl);
        }
    EXPECT_EQ(controlEvents, 2);

    RecordingScriptEngine::uninstall();
    // Created while no engine is installed, this control sends no script events even though one is
    // installed before the send. The scripting language is settled at creation.
    Control* plain = Control::create();
    engine = RecordingScriptEngine::install(ScriptType::Lua);
    plain->sendActionsForControlEvents(ControlEventType::VALUE_CHANGED);
    for (const auto& sent : engine->sentEvents)
        EXPECT_NE(sent.type, ScriptEventType::Control);
}

TEST_F(ControlBaseTest, FlagsAndStateFollowTheSetters)
{
    Control* control = Control::create();
    EXPECT_TRUE(control->isEnabled());
    EXPECT_FALSE(control->isSelected());
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_EQ(control->getState(), ControlState::NORMAL);
    control->setEnabled(false);
    // Disabled outranks highlighted in the state, and the highlight set meanwhile does not show up
    // once the control is enabled again.
    control->setHighlighted(true);
    EXPECT_EQ(control->getState(), ControlState::DISABLED);
    control->setEnabled(true);
    EXPECT_EQ(control->getState(), ControlState::NORMAL);
    // A second initialisation would add a second listener.
    EXPECT_FALSE(control->init());
}

TEST_F(ControlBaseTest, TouchInsideNeedsAParentAndUsesTheScaledBoundingBox)
{
    Control* control = Control::create();
    control->setContentSize(Size(100, 50));
    control->ignoreAnchorPointForPosition(false);
    control->setAnchorPoint(Vec2(0.5f, 0.5f));
    control->setPosition(Vec2(200, 300));
    Touch touchAt;
    // Touch y counts down from the top of the screen and node y up from the bottom, hence kHeight
    // - 300 for a point at height 300.
    touchAt.setTouchInfo(1, 200, kHeight - 300);
    EXPECT_FALSE(control->isTouchInside(&touchAt));
    EXPECT_FALSE(control->isTouchInside(nullptr));
    scene->addChild(control);
    EXPECT_TRUE(control->isTouchInside(&touchAt));
    Touch edge;
    // The box is 100 wide around x 200, so it ends at 250 and 260 misses it. At scale 2 it spans
    // 100 to 300 and the same touch hits.
    edge.setTouchInfo(1, 260, kHeight - 300);
    EXPECT_FALSE(control->isTouchInside(&edge));
    control->setScale(2.0f);
    EXPECT_TRUE(control->isTouchInside(&edge));
    // The location is in the control's own unscaled space, so its centre is still (50, 25) at
    // scale 2.
    const Vec2 local = control->getTouchLocation(&touchAt);
    // Touch locations pass through the projection, which rounds a little.
    EXPECT_NEAR(local.x, 50.0f, 0.5f);
    EXPECT_NEAR(local.y, 25.0f, 0.5f);
}

TEST_F(ControlBaseTest, VisibleParentsAreEveryAncestor)
{
    Control* control = Control::create();
    EXPECT_TRUE(control->hasVisibleParents());
    Node* middle = Node::create();
    scene->addChild(middle);
    middle->addChild(control);
    EXPECT_TRUE(control->hasVisibleParents());
    // The direct parent stays visible. Hiding the scene two levels up is enough to change the
    // answer.
    scene->setVisible(false);
    EXPECT_FALSE(control->hasVisibleParents());
}

TEST_F(ControlBaseTest, OpacityModifyRGBReachesEveryChild)
{
    Control* control = Control::create();
    Sprite* child = controlsSolidSprite(4, 4);
    control->addChild(child);
    // The flag is passed on to children already added, so the child has to be in place before this
    // call.
    control->setOpacityModifyRGB(false);
    EXPECT_FALSE(control->isOpacityModifyRGB());
    EXPECT_FALSE(child->isOpacityModifyRGB());
    control->setOpacityModifyRGB(true);
    EXPECT_TRUE(child->isOpacityModifyRGB());
}

} // namespace
} // namespace tesmo::test
