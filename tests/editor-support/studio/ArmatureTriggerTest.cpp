// Native triggers that watch an armature's movements through the trigger manager's movement
// dispatchers: they fire when the movement completes, and stop, leaving nothing behind, when the
// trigger, the armature's callbacks, the armature or the manager goes.

#include "editor-support/studio/TriggerMng.h"

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/ObjectFactory.h"
#include "core/WeakRef.h"
#include "editor-support/studio/ActionFixtures.h"
#include "editor-support/studio/ArmatureMovementDispatcher.h"
#include "editor-support/studio/ArmatureRuntimeFixtures.h"
#include "editor-support/studio/BaseTriggerAction.h"
#include "editor-support/studio/BaseTriggerCondition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using studio::Armature;
using studio::MovementEventType;
using studio::TriggerMng;

constexpr float kMovementFrame = 1.0f / 60.0f;
const char* const kCompletedEvent = "9";

// Holds while it posts the trigger's event, once the armature it watches (the one named by
// watched() when it was read) completed the movement named in its entry.
class MovementCompleteCondition : public studio::BaseTriggerCondition
{
public:
    static Armature*& watched()
    {
        static Armature* armature = nullptr;
        return armature;
    }

    void serialize(const rapidjson::Value& value) override
    {
        if (value.IsObject() && value.HasMember("movement") && value["movement"].IsString())
            _movement = value["movement"].GetString();
    }
    bool init() override
    {
        _armature = watched();
        TriggerMng::getInstance()->addArmatureMovementCallBack(_armature.get(), this, selector());
        return true;
    }
    bool detect() override { return _completed; }
    void removeAll() override
    {
        TriggerMng::getInstance()->removeArmatureMovementCallBack(_armature.get(), this, selector());
    }

private:
    static studio::MovementEventSelector selector()
    {
        return studio::movementEventSelector(&MovementCompleteCondition::onMovement);
    }
    void onMovement(Armature* /*armature*/, MovementEventType type, const std::string& movementID)
    {
        if (type != studio::COMPLETE || movementID != _movement)
            return;
        // It holds for the event it posts only; the trigger that event runs may free this condition.
        _completed = true;
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kCompletedEvent);
        _completed = false;
    }

    WeakRef<Armature> _armature;
    std::string _movement;
    bool _completed = false;
};

// Counts its runs; when asked, destroys the trigger manager from inside the run.
class MovementCountingAction : public studio::BaseTriggerAction
{
public:
    static int& runs()
    {
        static int count = 0;
        return count;
    }
    static bool& destroysManager()
    {
        static bool destroys = false;
        return destroys;
    }
    void done() override
    {
        ++runs();
        if (destroysManager())
            TriggerMng::destroyInstance();
    }
};

const ObjectFactory::TInfo kMovementConditionType("TestMovementCompleteCondition", []() -> Ref* {
    auto* condition = new MovementCompleteCondition();
    condition->autorelease();
    return condition;
});
const ObjectFactory::TInfo kMovementActionType("TestMovementCountingAction", []() -> Ref* {
    auto* action = new MovementCountingAction();
    action->autorelease();
    return action;
});

// A target that counts the movement events it hears.
class MovementListener : public Ref
{
public:
    void onMovement(Armature* /*armature*/, MovementEventType /*type*/, const std::string& /*movementID*/)
    {
        ++heard;
    }
    int heard = 0;
};

class ArmatureTriggerTest : public ArmatureTestBase
{
protected:
    void SetUp() override
    {
        ArmatureTestBase::SetUp();
        registerArmature("walker", {{"root", "", {}}},
                         {movement({.name = "once", .duration = 10,
                                    .tracks = {track("root", {{.frame = 0}, {.frame = 9, .x = 9.0f}})}})});
        MovementCountingAction::runs() = 0;
        MovementCountingAction::destroysManager() = false;
    }

    void TearDown() override
    {
        TriggerMng::destroyInstance();
        MovementCompleteCondition::watched() = nullptr;
        ArmatureTestBase::TearDown();
    }

    // A native trigger on the completion of "once" by the armature.
    static void readTriggerWatching(Armature* armature)
    {
        MovementCompleteCondition::watched() = armature;
        auto document = parsedJson(std::string(R"({"Triggers": [{"id": 1, "events": [{"id": )") + kCompletedEvent +
                                   R"(}], "conditions": [{"classname": "TestMovementCompleteCondition",
                                   "movement": "once"}], "actions": [{"classname": "TestMovementCountingAction"}]}]})");
        TriggerMng::getInstance()->parse(*document);
    }

    // Plays "once" to its end and returns how often the trigger ran meanwhile.
    static int runsWhilePlayingOnce(Armature* armature)
    {
        MovementCountingAction::runs() = 0;
        armature->getAnimation()->play("once");
        for (int frame = 0; frame < 30; ++frame)
            armature->update(kMovementFrame);
        return MovementCountingAction::runs();
    }
};

TEST_F(ArmatureTriggerTest, ATriggerOnAMovementFiresWhenItCompletesUntilTakenDown)
{
    struct Case
    {
        const char* takenDownBy;
        void (*takeDown)(Armature*);
        int runsAfter;
    };
    const Case cases[] = {
        {"nothing", [](Armature*) {}, 1},
        {"removing the trigger", [](Armature*) { TriggerMng::getInstance()->removeAll(); }, 0},
        {"removing the armature's callbacks",
         [](Armature* armature) { TriggerMng::getInstance()->removeArmatureAllMovementCallBack(armature); }, 0},
        {"removing every armature's callbacks",
         [](Armature*) { TriggerMng::getInstance()->removeAllArmatureMovementCallBack(); }, 0},
        {"destroying the manager", [](Armature*) { TriggerMng::destroyInstance(); }, 0},
        {"an action destroying the manager as it runs", [](Armature*) {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.takenDownBy);
        TriggerMng::destroyInstance();
        Armature* armature = Armature::create("walker");
        ASSERT_NE(armature, nullptr);
        armature->retain();
        readTriggerWatching(armature);
        // The trigger alone holds its condition, which hears the movement.
        drainPool();
        MovementCountingAction::destroysManager() = std::string(c.takenDownBy).starts_with("an action");
        MovementCountingAction::runs() = 0;
        armature->getAnimation()->play("once");
        armature->update(kMovementFrame);
        EXPECT_EQ(MovementCountingAction::runs(), 0) << "not before the movement completes";
        EXPECT_EQ(runsWhilePlayingOnce(armature), 1);
        MovementCountingAction::destroysManager() = false;
        c.takeDown(armature);
        EXPECT_EQ(runsWhilePlayingOnce(armature), c.runsAfter);
        armature->release();
        drainPool();
    }
}

TEST_F(ArmatureTriggerTest, AnArmatureOrATargetFreedWhileRegisteredLeavesNothingBehind)
{
    auto* armature = Armature::create("walker");
    armature->retain();
    readTriggerWatching(armature);
    auto* listener = new MovementListener();
    TriggerMng* manager = TriggerMng::getInstance();
    manager->addArmatureMovementCallBack(armature, listener,
                                         studio::movementEventSelector(&MovementListener::onMovement));
    ASSERT_NE(manager->getArmatureMovementDispatcher(armature), nullptr);
    EXPECT_EQ(manager->getArmatureMovementDispatcher(armature)->getCallBackCount(), 2u);

    // The listener dies first: the trigger still hears the movement, nothing calls the dead one.
    listener->release();
    EXPECT_EQ(manager->getArmatureMovementDispatcher(armature)->getCallBackCount(), 1u);
    EXPECT_EQ(runsWhilePlayingOnce(armature), 1);

    // Then the armature: its dispatcher goes, and a new armature (perhaps at its address) hears
    // nothing of the old registrations.
    armature->release();
    drainPool();
    Armature* next = Armature::create("walker");
    EXPECT_EQ(manager->getArmatureMovementDispatcher(next), nullptr);
    EXPECT_EQ(runsWhilePlayingOnce(next), 0);

    // Taking the trigger down afterwards reaches no freed armature.
    manager->removeAll();
    manager->removeArmatureMovementCallBack(nullptr, nullptr, nullptr);
    manager->addArmatureMovementCallBack(nullptr, nullptr, nullptr);
    EXPECT_EQ(manager->getArmatureMovementDispatcher(nullptr), nullptr);
}

} // namespace
} // namespace tesmo::test
