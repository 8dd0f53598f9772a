// Movements played on a three-bone armature registered by the test: the clock, blending, key
// frames, events and movement lists.

#include "editor-support/studio/ArmatureRuntimeFixtures.h"

#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/Tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using studio::Armature;
using studio::ArmatureAnimation;
using studio::Bone;

// The length of one clock step. At speed scale 1 it advances a movement by one frame, so an update
// of 7 * kFrame is worth seven frames and test durations can be read as step counts.
constexpr float kFrame = 1.0f / 60.0f;

// What the callbacks set by record() heard, in order of arrival. A test that plays several
// movements assigns {} between them, so earlier events do not count again.
struct Recorded
{
    std::vector<std::string> movements;
    std::vector<std::string> frames;
};

class ArmaturePlaybackTest : public ArmatureTestBase
{
protected:
    // The base class runs first because it destroys the registry, which would drop anything
    // registered before it. Sprite frames and armature data follow, and Armature::create comes
    // last since it looks up "three" by name.
    void SetUp() override
    {
        ArmatureTestBase::SetUp();
        addFrames({"root.png", "arm.png", "hand.png"});
        // Apart from "still", "wide" and "empty", each movement has its last key at duration - 1:
        // ten frames end on key 9, eleven on key 10. Tests that count steps rely on this, so a
        // changed duration needs its last key moved too.
        registerArmature(
            "three", threeBones(),
            {movement({.name = "once", .duration = 10, .durationTo = 5,
                       .tracks = {track("root", {{.frame = 0}, {.frame = 9, .x = 90.0f}})}}),
             movement({.name = "loop", .duration = 10, .loop = true,
                       .tracks = {track("root", {{.frame = 0}, {.frame = 9, .x = 90.0f}})}}),
             movement({.name = "still", .duration = 0, .tracks = {track("root", {{.frame = 0, .x = 4.0f}})}}),
             movement({.name = "short", .duration = 3,
                       .tracks = {track("root", {{.frame = 0}, {.frame = 2, .x = 20.0f}})}}),
             movement({.name = "events", .duration = 10,
                       .tracks = {track("root", {{.frame = 0},
                                                 {.frame = 1, .event = "a"},
                                                 {.frame = 2, .event = "b"},
                                                 {.frame = 3, .event = "c"},
                                                 {.frame = 9, .x = 9.0f}})}}),
             movement({.name = "eased", .duration = 11,
                       .tracks = {track("root", {{.frame = 0, .tweenEasing = 0}, {.frame = 10, .x = 10.0f}})},
                       .tweenEasing = 1}),
             movement({.name = "frozen", .duration = 11,
                       .tracks = {track("root", {{.frame = 0, .tweenEasing = 10000},
                                                 {.frame = 10, .x = 10.0f}})}}),
             movement({.name = "jump", .duration = 11,
                       .tracks = {track("root", {{.frame = 0, .x = 0.0f}, {.frame = 5, .x = 50.0f, .tween = false},
                                                 {.frame = 10, .x = 60.0f}})}}),
             movement({.name = "appear", .duration = 11,
                       .tracks = {track("root", {{.frame = 0, .displayIndex = -1},
                                                 {.frame = 10, .x = 10.0f, .displayIndex = 0}})}}),
             movement({.name = "late", .duration = 21,
                       .tracks = {track("root", {{.frame = 10, .x = 5.0f}, {.frame = 20, .x = 15.0f}})}}),
             movement({.name = "blend", .duration = 11, .durationTo = 10,
                       .tracks = {track("root", {{.frame = 0, .x = 100.0f}, {.frame = 10, .x = 100.0f}})}}),
             movement({.name = "wide", .duration = 10,
                       .tracks = {track("root", {{.frame = -2147483647, .x = -50.0f},
                                                 {.frame = 2147483647, .x = 50.0f}})}}),
             movement({.name = "one", .duration = 1, .tracks = {track("root", {{.frame = 0, .x = 3.0f}})}}),
             movement({.name = "empty", .duration = 5, .tracks = {track("arm", {})}})});
        armature = Armature::create("three");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use the three
        // pointers set here without checking them.
        ASSERT_NE(nullptr, armature);
        animation = armature->getAnimation();
        root = armature->getBone("root");
    }

    // Records events as "type:id" and "name@origin/current".
    void record()
    {
        // The event type is written as its number. In these tests 0 is the start of a movement, 1
        // the end of one that does not loop and 2 the end of a pass of one that does.
        animation->setMovementEventCallFunc(
            [this](Armature*, studio::MovementEventType type, const std::string& id)
            { recorded.movements.push_back(std::to_string(type) + ":" + id); });
        animation->setFrameEventCallFunc(
            [this](Bone*, const std::string& name, int origin, int current)
            {
                // origin is the frame of the key that carries the event, current the frame the
                // track had reached when the event was raised. They differ when one update passes
                // several keys.
                recorded.frames.push_back(name + "@" + std::to_string(origin) + "/" + std::to_string(current));
            });
    }

    // Makes one update per frame instead of a single long one, so events arrive as in a running
    // game. Tests about long steps call armature->update themselves.
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            armature->update(kFrame);
    }

    // Reads the value the tween writes for the bone, not the bone's place on screen, so expected
    // numbers can be compared directly with the x of the keys.
    float rootX() const { return root->getTweenData()->x; }

    // Not retained: the autorelease pool holds it. A test that drains the pool has to retain the
    // armature first and release it at the end.
    Armature* armature = nullptr;
    ArmatureAnimation* animation = nullptr;
    Bone* root = nullptr;
    Recorded recorded;
};

TEST_F(ArmaturePlaybackTest, AnUnknownMovementChangesNothing)
{
    animation->play("missing");
    // The id is still the empty one of a fresh animation and no tween is listed, so the failed
    // lookup left nothing half started.
    EXPECT_EQ("", animation->getCurrentMovementID());
    EXPECT_TRUE(animation->getTweenList().empty());
}

TEST_F(ArmaturePlaybackTest, AMovementWithoutLengthShowsItsPoseAndStandsStill)
{
    record();
    animation->play("still");
    // The pose is there before the first step, so play itself writes the first key's values. With
    // a duration of 0 the thirty steps below have no frame to advance to and raise no event.
    EXPECT_FLOAT_EQ(4.0f, rootX());
    step(30);
    EXPECT_FLOAT_EQ(4.0f, rootX());
    EXPECT_TRUE(recorded.movements.empty());
}

TEST_F(ArmaturePlaybackTest, ANonLoopingMovementStartsAfterItsBlendAndCompletesOnce)
{
    record();
    animation->play("once");
    // The movement's durationTo is 5: four steps stay inside the blend, the fifth ends it and
    // raises the start event.
    step(4);
    EXPECT_TRUE(recorded.movements.empty());
    step(1);
    EXPECT_EQ(std::vector<std::string>{"0:once"}, recorded.movements);
    // Ten more steps play the ten frames. Completion also clears the current movement id, and the
    // twenty steps after it must not raise a second completion.
    step(10);
    EXPECT_EQ((std::vector<std::string>{"0:once", "1:once"}), recorded.movements);
    EXPECT_EQ("", animation->getCurrentMovementID());
    step(20);
    EXPECT_EQ(2u, recorded.movements.size());
    // After the last key frame the bone keeps the last frame's values.
    EXPECT_FLOAT_EQ(90.0f, rootX());
}

// One step of seven frames runs two frames past the five-frame blend: the movement starts with those
// two frames of its ten already played.
TEST_F(ArmaturePlaybackTest, AStepPastTheBlendCarriesItsOverrunIntoTheMovement)
{
    animation->play("once");
    armature->update(7.0f * kFrame);
    EXPECT_NEAR(2.0f, animation->getCurrentFrame(), 1e-4f);
    EXPECT_NEAR(0.2f, animation->getCurrentPercent(), 1e-5f);
}

TEST_F(ArmaturePlaybackTest, ALoopingMovementStartsOnceThenCompletesEachPass)
{
    record();
    animation->play("loop");
    step(1);
    EXPECT_EQ(std::vector<std::string>{"0:loop"}, recorded.movements);
    // Thirty further steps cross the end of the ten-frame loop three times, which gives three
    // events of type 2 and no second start.
    step(30);
    EXPECT_EQ((std::vector<std::string>{"0:loop", "2:loop", "2:loop", "2:loop"}), recorded.movements);
    EXPECT_EQ("loop", animation->getCurrentMovementID());
}

TEST_F(ArmaturePlaybackTest, GotoAndPlayStaysInsideTheMovement)
{
    animation->play("once");
    step(8);
    const float percent = animation->getCurrentPercent();
    // Ten frames are numbered 0 to 9, so frame 10 is outside and the call leaves the position as
    // it was.
    animation->gotoAndPlay(10);
    EXPECT_FLOAT_EQ(percent, animation->getCurrentPercent());
    animation->gotoAndPlay(3);
    // A jump is measured against the last frame index, 3 of 9. The clock measures against the
    // duration instead: two frames of ten gave 0.2 in the overrun test.
    EXPECT_NEAR(3.0f / 9.0f, animation->getCurrentPercent(), 1e-6);
}

TEST_F(ArmaturePlaybackTest, GotoAndPlayOnOneFrameTakesTheStart)
{
    animation->play("one");
    // With a duration of 1 the last frame index is 0, and dividing by it would give 0 / 0. The
    // result has to be the start, because a NaN percent would spread into the bone's matrix.
    animation->gotoAndPlay(0);
    EXPECT_EQ(0.0f, animation->getCurrentPercent());
    EXPECT_FLOAT_EQ(3.0f, rootX());
    EXPECT_TRUE(finiteMatrix(root->getNodeToArmatureTransform()));
    // No clock step follows for a tween sent there by itself, nor for an animation that is not
    // the armature's own.
    studio::Tween* tween = root->getTween();
    tween->gotoAndPause(0);
    EXPECT_EQ(0.0f, tween->getCurrentPercent());
    EXPECT_EQ(0.0f, tween->getCurrentFrame());
    ArmatureAnimation* detached = ArmatureAnimation::create(armature);
    detached->setAnimationData(animation->getAnimationData());
    detached->play("one");
    detached->gotoAndPause(0);
    EXPECT_EQ(0.0f, detached->getCurrentPercent());
    EXPECT_EQ(0.0f, detached->getCurrentFrame());
}

TEST_F(ArmaturePlaybackTest, WhatPlaysOutlivesTheDataThatHeldIt)
{
    armature->retain();
    record();
    animation->play("once");
    step(2);
    // The registry and the animation let go of the movement being played.
    animation->setAnimationData(nullptr);
    studio::ArmatureDataManager::destroyInstance();
    // Once the pool is drained, only references taken by the playing animation and its tweens can
    // keep the movement alive. The speed change, the jump and the steps below all read it.
    drainPool();
    animation->setSpeedScale(2.0f);
    // The jump comes two frames into the five-frame blend and leaves it, so no start event is
    // heard and the list holds the completion alone.
    animation->gotoAndPlay(3);
    step(20);
    EXPECT_EQ(std::vector<std::string>{"1:once"}, recorded.movements);
    EXPECT_FLOAT_EQ(90.0f, rootX());

    // A track handed to a playing tween and then dropped by its maker.
    studio::MovementBoneData* handed = track("root", {{.frame = 0}, {.frame = 5, .x = 50.0f}});
    // track() sets no duration, so it is given here: the last key is at 5, which makes six frames.
    handed->duration = 6.0f;
    root->getTween()->play(handed, 0, 6, 0, 0);
    drainPool();
    step(20);
    EXPECT_FLOAT_EQ(50.0f, rootX());
    armature->release();
}

TEST_F(ArmaturePlaybackTest, KeyFramesPassedInOneStepQueueTheirEventsInOrder)
{
    animation->play("events");
    record();
    // One update of 4.5 frames plays 4.5 * 9 / 10 = 4.05 frames of the track. That passes keys 1,
    // 2 and 3 at once, so all three events report the current frame 4, while key 9 is still ahead.
    armature->update(4.5f * kFrame);
    EXPECT_EQ((std::vector<std::string>{"a@1/4", "b@2/4", "c@3/4"}), recorded.frames);
}

TEST_F(ArmaturePlaybackTest, FrameEventsRaisedDuringTheCallbackAreNotQueued)
{
    int calls = 0;
    animation->setFrameEventCallFunc(
        [&](Bone*, const std::string&, int, int)
        {
            ++calls;
            // Replaying raises the first key frame's event again, which is ignored here.
            animation->play("events");
            step(1);
        });
    animation->play("events");
    // Two steps play 2 * 9 / 10 = 1.8 frames, which passes the key of "a" but not that of "b". The
    // count stays at 1 although the callback itself replays and steps the movement; otherwise the
    // handler could keep calling itself.
    step(2);
    EXPECT_EQ(1, calls);
}

TEST_F(ArmaturePlaybackTest, AListWithoutLoopPlaysEachEntryOnTheCompleteOfTheOneBefore)
{
    record();
    animation->playWithNames({"short", "once"}, 0, false);
    EXPECT_EQ("short", animation->getCurrentMovementID());
    // "short" has three frames, so the third step completes it, and the next entry is already
    // current when that update returns.
    step(3);
    EXPECT_EQ("once", animation->getCurrentMovementID());
    step(30);
    EXPECT_EQ("", animation->getCurrentMovementID());
    EXPECT_EQ(1, std::count(recorded.movements.begin(), recorded.movements.end(), "1:once"));
}

TEST_F(ArmaturePlaybackTest, TrackCases)
{
    // After n steps a track of 11 frames has played 10 * n / 11 frames.
    const float q = 5.0f / 11.0f;
    struct Case
    {
        const char* movement;
        int frames;
        float expectedX;
        const char* what;
    };
    // Worked numbers: "eased" has gone 5 / 11 of its way, and the sine ease-in gives about 2.44
    // instead of a linear 4.55. "jump" is at 10 * 8 / 11 = 7.3, past key 5, which holds 50 because
    // it does not tween. "late" is at 4.8, before its first key. "wide" ends at frame 9,
    // practically the middle of -50 and 50; the distance between its keys, 4294967294, does not
    // fit an int.
    const Case cases[] = {
        {"eased", 5, 10.0f * (1.0f - std::cos(q * 1.5707964f)), "a key frame of easing 0 takes the movement's"},
        {"frozen", 5, 0.0f, "easing 10000 writes nothing"},
        {"jump", 8, 50.0f, "a key frame without tween is taken at once"},
        {"late", 5, 5.0f, "a track starting at frame 10 holds its first values"},
        {"wide", 40, 0.0f, "key frames at the ends of the int range tween between their values"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one armature. Playing the next movement puts its first key on the bone,
        // so "frozen" reads 0 and not what "eased" left behind.
        animation->play(c.movement);
        step(c.frames);
        EXPECT_NEAR(c.expectedX, rootX(), 1e-3);
    }
}

TEST_F(ArmaturePlaybackTest, ASegmentFromAHiddenKeyFrameShowsWhenTheShownOneIsReached)
{
    animation->play("appear");
    step(2);
    EXPECT_EQ(nullptr, root->getDisplayRenderNode());
    // There is no visible pose to tween from, so the bone takes the values of the shown key at
    // once: x is already 10 after two steps, while the display waits for that key to be reached.
    EXPECT_FLOAT_EQ(10.0f, rootX());
    step(10);
    EXPECT_NE(nullptr, root->getDisplayRenderNode());
    EXPECT_FLOAT_EQ(10.0f, rootX());
}

TEST_F(ArmaturePlaybackTest, HalfwayThroughTheBlendTheBoneStandsAtSineOfAQuarterTurn)
{
    animation->play("blend");
    step(5);
    // Five of the ten blend frames are half the way, and the blend follows a sine ease-out from 0
    // to 100: sin(45°) * 100 is about 70.7. Both keys hold 100, so a skipped blend would read 100.
    EXPECT_NEAR(100.0f * std::sin(3.14159265 / 4.0), rootX(), 1e-3);
}

TEST_F(ArmaturePlaybackTest, AnEmptyTrackPlaysNothing)
{
    Bone* arm = armature->getBone("arm");
    // Without key frames there is nothing to interpolate, so the tween reports itself complete and
    // keeps no track. The movement "empty" then takes the same case through the animation, for
    // twice its five frames.
    arm->getTween()->play(studio::MovementBoneData::create(), 0, 0, 0, 0);
    EXPECT_TRUE(arm->getTween()->isComplete());
    EXPECT_EQ(nullptr, arm->getTween()->getMovementBoneData());
    animation->play("empty");
    step(10);
    EXPECT_TRUE(finiteMatrix(arm->getNodeToArmatureTransform()));
}

TEST_F(ArmaturePlaybackTest, ClockNumbersThatAreNotFiniteKeepTheBonesFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float scale : {nan, inf})
    {
        animation->setSpeedScale(scale);
        EXPECT_EQ(1.0f, animation->getSpeedScale());
        record();
        recorded = {};
        animation->play("once");
        // A NaN step has to count as no time. Had it reached the clock, later sums would stay NaN;
        // the fifteen steps below, five of blend and ten of movement, still give both events.
        armature->update(nan);
        EXPECT_TRUE(recorded.movements.empty());
        step(15);
        EXPECT_EQ((std::vector<std::string>{"0:once", "1:once"}), recorded.movements);
        EXPECT_TRUE(finiteMatrix(root->getNodeToArmatureTransform()));
    }
    // A movement scale beyond the float range under speed scale 2 plays at scale 1.
    auto* huge = movement({.name = "huge", .duration = 10, .durationTo = 0, .scale = inf,
                           .tracks = {track("root", {{.frame = 0}, {.frame = 9, .x = 1.0f}}, nan)}});
    // The movement goes into the animation data already in use, so play finds it without a new
    // armature. Its track also has a NaN delay, which must not reach the bone's matrix either.
    animation->getAnimationData()->addMovement(huge);
    animation->setSpeedScale(2.0f);
    recorded = {};
    animation->play("huge");
    step(12);
    EXPECT_EQ((std::vector<std::string>{"0:huge", "1:huge"}), recorded.movements);
    EXPECT_TRUE(finiteMatrix(root->getNodeToArmatureTransform()));
}

} // namespace
} // namespace tesmo::test
