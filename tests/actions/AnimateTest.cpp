/*
 * Checks how a frame animation maps progress to the frame a sprite shows, which frames it
 * announces through the event dispatcher, and how the flip actions treat sprites and plain nodes.
 * The fixture encodes each frame's index in its texture rectangle, so reading the sprite's
 * rectangle tells which frame is on show without rendering. Two tables of named cases run against
 * one shared sprite, which is reset before each case. Separate tests cover an eased run with
 * negative progress, listeners that interfere while frames are being announced, and one run
 * verified on rendered pixels.
 */
#include "actions/Animate.h"
#include "actions/EaseBackIn.h"
#include "actions/FlipX.h"
#include "actions/FlipY.h"
#include "actions/TweenFunction.h"

#include "core/EventCustom.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "core/PoolManager.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Animation.h"
#include "sprites-text-menus/AnimationFrame.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFixtures.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tesmo::test
{
namespace
{

// One row of a case table: the name goes into the failure trace and the check runs against the
// fixture's shared sprite. The checks capture locals and the fixture by reference, so they must
// run inside the test that builds the table.
struct AnimateCase
{
    const char* name;
    std::function<void()> check;
};

// Frames are one-pixel columns of one texture: the column a sprite shows is its frame's index.
class AnimateTest : public SpriteResources
{
protected:
    void SetUp() override
    {
        SpriteResources::SetUp();
        // Sixteen RGBA pixels of four bytes each, one per possible column, so frame indices from 0
        // to 15 fit the texture.
        std::vector<unsigned char> pixels(16 * 4, 0xFF);
        texture = new Texture2D();
        texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                              Texture2D::PixelFormat::RGBA8888, 16, 1, Size(16, 1));
        // Column 15 lies beyond the frames the tests animate, so a sprite still showing 15 was not
        // touched by the action.
        sprite = Sprite::createWithSpriteFrame(frameAt(15));
        // The reference taken here keeps the sprite alive when a case drains the autorelease pool;
        // TearDown gives it back.
        sprite->retain();
    }

    void TearDown() override
    {
        sprite->release();
        texture->release();
        if (listener != nullptr)
            director->getEventDispatcher()->removeEventListener(listener);
        // The base teardown comes last because the steps before it still use the director's
        // dispatcher and the resources set up on top of the base.
        SpriteResources::TearDown();
    }

    SpriteFrame* frameAt(int column) const
    {
        // The rectangle is one pixel wide and starts at the column, which is what shownFrame reads
        // back.
        return SpriteFrame::createWithTexture(texture, Rect(static_cast<float>(column), 0, 1, 1));
    }

    // Frame i lasts units[i] delay units; announced frames carry their index as user info.
    Animation* animationOf(const std::vector<float>& units, float delay, unsigned int loops = 1,
                           bool announced = true) const
    {
        Vector<AnimationFrame*> frames;
        for (size_t index = 0; index < units.size(); ++index)
        {
            // A fresh map for each frame: left empty, it makes a frame that must not be announced.
            ValueMap info;
            if (announced)
                info["index"] = Value(static_cast<int>(index));
            frames.pushBack(AnimationFrame::create(frameAt(static_cast<int>(index)), units[index], info));
        }
        return Animation::create(frames, delay, loops);
    }

    // Converts the rectangle's left edge back to the index given to frameAt: a rectangle starting
    // at x = 3 means frame 3.
    int shownFrame() const { return static_cast<int>(sprite->getTextureRect().origin.x); }

    // Records the index of every announced frame, and what the event carried.
    void listen(std::function<void(EventCustom*)> also = {})
    {
        // The callback captures the fixture's this, so the listener has to be removed before the
        // fixture goes away; TearDown and the case loop both do that through the listener field.
        listener = EventListenerCustom::create(Animate::FRAME_DISPLAYED_EVENT,
                                               [this, also](EventCustom* event)
                                               {
                                                   auto* info = static_cast<Animate::FrameDisplayedInfo*>(
                                                       event->getUserData());
                                                   announcedTargets.push_back(info->target);
                                                   // The lookup relies on the index entry that
                                                   // animationOf stores, so a listening test needs
                                                   // announced frames built by that helper.
                                                   announced.push_back(info->userInfo->at("index").asInt());
                                                   if (also)
                                                       also(event);
                                               });
        // Priority 1 puts this listener ahead of one registered with 2, which the propagation test
        // depends on.
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }

    Texture2D* texture = nullptr;
    Sprite* sprite = nullptr;
    EventListenerCustom* listener = nullptr;
    std::vector<int> announced;
    std::vector<Node*> announcedTargets;
};

TEST_F(AnimateTest, EdgeCases)
{
    const std::vector<AnimateCase> cases = {
        {"frames of 1, 1 and 2 units at 0.1 s last 0.4 s and begin at 0, 0.25 and 0.5",
         [&]
         {
             // The units add up to 4, so the run lasts 4 * 0.1 = 0.4 s and the frames begin at
             // 0/4, 1/4 and 2/4 of it.
             Animate* animate = Animate::create(animationOf({1, 1, 2}, 0.1f));
             EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
             animate->startWithTarget(sprite);
             const std::vector<std::pair<float, int>> shown = {{0.0f, 0},  {0.24f, 0}, {0.25f, 1},
                                                               {0.49f, 1}, {0.5f, 2},  {1.0f, 2}};
             // Each split is probed just before and exactly on it: 0.24 still shows frame 0 while
             // 0.25 already shows frame 1, so a frame's start belongs to that frame.
             for (const auto& [progress, frame] : shown)
             {
                 animate->update(progress);
                 EXPECT_EQ(shownFrame(), frame) << progress;
             }
         }},
        {"the second of two loops begins halfway and shows the first frame again",
         [&]
         {
             // Four units of 0.1 s played twice make 0.8 s, and each loop takes half of the
             // progress range.
             Animate* animate = Animate::create(animationOf({1, 1, 1, 1}, 0.1f, 2));
             EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);
             animate->startWithTarget(sprite);
             animate->update(0.0f);
             // 0.49 of the whole run is 0.98 of the first loop, past that loop's last split at
             // 0.75, hence frame 3.
             animate->update(0.49f);
             EXPECT_EQ(shownFrame(), 3);
             animate->update(0.5f);
             EXPECT_EQ(shownFrame(), 0);
         }},
        {"a jump from 0 to 0.9 shows and announces the later frames in order",
         [&]
         {
             listen();
             Animate* animate = Animate::create(animationOf({1, 1, 1, 1}, 0.1f));
             animate->startWithTarget(sprite);
             animate->update(0.0f);
             // The splits at 0.25, 0.5 and 0.75 are all crossed by this one update; none may be
             // skipped, or listeners tied to a frame would miss it on a slow tick.
             animate->update(0.9f);
             EXPECT_EQ(announced, (std::vector<int>{0, 1, 2, 3}));
             EXPECT_EQ(shownFrame(), 3);
         }},
        {"the listener gets the sprite and the frame's user info",
         [&]
         {
             listen();
             Animate* animate = Animate::create(animationOf({1, 1}, 0.1f));
             animate->startWithTarget(sprite);
             // With no earlier update, this single call reaches both the split at 0 and the one at
             // 0.5, so two events are expected.
             animate->update(0.5f);
             EXPECT_EQ(announced, (std::vector<int>{0, 1}));
             EXPECT_EQ(announcedTargets, (std::vector<Node*>{sprite, sprite}));
         }},
        {"frames without user info are not announced",
         [&]
         {
             listen();
             Animate* animate = Animate::create(animationOf({1, 1}, 0.1f, 1, false));
             animate->startWithTarget(sprite);
             animate->update(1.0f);
             EXPECT_TRUE(announced.empty());
             EXPECT_EQ(shownFrame(), 1);
         }},
        {"restoring gives the earlier frame back at the stop; otherwise the last frame stays",
         [&]
         {
             for (bool restore : {true, false})
             {
                 // The first pass and the second share the sprite, so the original frame is put
                 // back before each start; it is the frame a restoring action has to remember.
                 sprite->setSpriteFrame(frameAt(15));
                 Animation* animation = animationOf({1, 1}, 0.1f);
                 animation->setRestoreOriginalFrame(restore);
                 Animate* animate = Animate::create(animation);
                 animate->startWithTarget(sprite);
                 animate->update(1.0f);
                 EXPECT_EQ(shownFrame(), 1);
                 // Restoration belongs to the stop and not to the end of progress: frame 1 is
                 // still shown after update(1).
                 animate->stop();
                 EXPECT_EQ(shownFrame(), restore ? 15 : 1) << restore;
             }
         }},
        {"the reverse of A, B, C shows C, B, A, each as long as before",
         [&]
         {
             // Reversed, the units read 2, 1, 1, so the splits move to 0, 0.5 and 0.75 while the
             // total stays at 4 units.
             Animate* reversed = Animate::create(animationOf({1, 1, 2}, 0.1f))->reverse();
             ASSERT_NE(reversed, nullptr);
             EXPECT_FLOAT_EQ(reversed->getDuration(), 0.4f);
             reversed->startWithTarget(sprite);
             const std::vector<std::pair<float, int>> shown = {{0.0f, 2}, {0.49f, 2}, {0.5f, 1}, {0.75f, 0}};
             for (const auto& [progress, frame] : shown)
             {
                 reversed->update(progress);
                 EXPECT_EQ(shownFrame(), frame) << progress;
             }
         }},
        {"frames without delay units all show in the first update, ending on the last",
         [&]
         {
             listen();
             // The units sum to zero, so no frame has a share of the run; all three are due at
             // progress 0 and are still announced in order.
             Animate* animate = Animate::create(animationOf({0, 0, 0}, 0.1f));
             animate->startWithTarget(sprite);
             animate->update(0.0f);
             EXPECT_EQ(announced, (std::vector<int>{0, 1, 2}));
             EXPECT_EQ(shownFrame(), 2);
         }},
        {"an animation without frames plays nothing",
         [&]
         {
             // With no frames there is nothing to show, yet the action must still finish when
             // stepped, or a sequence waiting for it would hang.
             Animate* animate = Animate::create(Animation::create());
             animate->startWithTarget(sprite);
             animate->step(0.0f);
             animate->step(1.0f);
             EXPECT_TRUE(animate->isDone());
             EXPECT_EQ(shownFrame(), 15);
         }},
        {"a clone plays its own copy of the animation from the start",
         [&]
         {
             Animate* animate = Animate::create(animationOf({1, 1}, 0.1f));
             animate->startWithTarget(sprite);
             // The original is run to its end first, so a copy that inherited the playing position
             // would not show frame 0 on its first update.
             animate->update(1.0f);
             Animate* copy = animate->clone();
             ASSERT_NE(copy, nullptr);
             // Different animation pointers mean that editing one action's animation leaves the
             // other's alone.
             EXPECT_NE(copy->getAnimation(), animate->getAnimation());
             copy->startWithTarget(sprite);
             copy->update(0.0f);
             EXPECT_EQ(shownFrame(), 0);
         }},
        {"there is no action without an animation", [&] { EXPECT_EQ(Animate::create(nullptr), nullptr); }},
    };
    for (const AnimateCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // The cases share one fixture, so what an earlier case recorded is cleared before the next
        // one compares whole lists.
        announced.clear();
        announcedTargets.clear();
        // A listener left over from an earlier case would record alongside the new one and double
        // each index.
        if (listener != nullptr)
            director->getEventDispatcher()->removeEventListener(listener);
        // Cleared so that neither a case that does not listen nor TearDown removes the same
        // listener again.
        listener = nullptr;
        sprite->setSpriteFrame(frameAt(15));
        testCase.check();
        // Draining after each case releases its autoreleased actions and frames while the sprite,
        // held by the fixture, stays.
        drainPool();
    }
}

TEST_F(AnimateTest, Mends)
{
    const std::vector<AnimateCase> cases = {
        {"a longer animation set while playing shows its frames at their own splits",
         [&]
         {
             Animate* animate = Animate::create(animationOf({1, 1}, 0.1f));
             animate->startWithTarget(sprite);
             animate->update(0.0f);
             // The action was started with two frames split at 0 and 0.5; the replacement has
             // five, split at steps of 0.2, and must be played by its own table without a new
             // start.
             animate->setAnimation(animationOf({1, 1, 1, 1, 1}, 0.1f));
             EXPECT_FLOAT_EQ(animate->getDuration(), 0.5f);
             for (int frame = 1; frame < 5; ++frame)
             {
                 // For frame 1 this probes 0.19, which must still show frame 0, and then 0.2,
                 // which must show frame 1; the old split at 0.5 would fail both this and the
                 // later rounds.
                 animate->update(0.2f * static_cast<float>(frame) - 0.01f);
                 EXPECT_EQ(shownFrame(), frame - 1);
                 animate->update(0.2f * static_cast<float>(frame));
                 EXPECT_EQ(shownFrame(), frame);
             }
         }},
        {"an animation that loses frames while it plays ends on what is left",
         [&]
         {
             Animation* animation = animationOf({1, 1, 1, 1}, 0.1f);
             Animate* animate = Animate::create(animation);
             animate->startWithTarget(sprite);
             animate->update(0.0f);
             // The frames shrink from four to two under a running action, so the splits worked out
             // at creation outnumber the frames; an index taken from them without a bound would
             // reach past the end.
             animation->setFrames(
                 Vector<AnimationFrame*>{animation->getFrames().at(0), animation->getFrames().at(1)});
             // Progress 1 passes all four old splits, and the sprite must come to rest on index 1,
             // the last frame that remains.
             animate->update(1.0f);
             EXPECT_EQ(shownFrame(), 1);
         }},
        {"negative progress on a started action shows the first frame",
         [&]
         {
             // Twenty loops magnify the input: progress -5 lies a hundred loops before the start,
             // and a loop or frame number derived from it must not go below zero.
             Animate* animate = Animate::create(animationOf({1, 1}, 0.1f, 20));
             animate->startWithTarget(sprite);
             animate->update(-5.0f);
             EXPECT_EQ(shownFrame(), 0);
             animate->update(-0.5f);
             EXPECT_EQ(shownFrame(), 0);
         }},
        {"before its start, or on a node set without a start, it changes nothing",
         [&]
         {
             Animate* animate = Animate::create(animationOf({1, 1}, 0.1f));
             // Progress 0.6 would show frame 1 on a started action, so an unchanged column 15
             // proves the call had no effect.
             animate->update(0.6f);
             animate->step(0.1f);
             // Setting the target gives the action a sprite but skips the start, where the action
             // gets ready to play; that alone must not let updates through.
             animate->setTarget(sprite);
             animate->update(0.6f);
             animate->step(0.1f);
             EXPECT_EQ(shownFrame(), 15);
             FlipX* flip = FlipX::create(true);
             flip->setTarget(sprite);
             flip->step(0.0f);
             EXPECT_FALSE(sprite->isFlippedX());
         }},
        {"on a node that is no sprite it changes nothing and still runs its length",
         [&]
         {
             Node* plain = Node::create();
             Animation* animation = animationOf({1, 1}, 0.1f);
             // Restoring is switched on so that the stop below also runs its restore path with no
             // sprite to restore.
             animation->setRestoreOriginalFrame(true);
             Animate* animate = Animate::create(animation);
             animate->startWithTarget(plain);
             animate->step(0.0f);
             EXPECT_FALSE(animate->isDone());
             // Two units of 0.1 s give 0.2 s, so this step completes the run even though nothing
             // is shown.
             animate->step(0.2f);
             EXPECT_TRUE(animate->isDone());
             animate->stop();
             EXPECT_EQ(plain->getChildrenCount(), 0);
         }},
    };
    // No case in this table listens, so resetting the sprite is enough between them.
    for (const AnimateCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        sprite->setSpriteFrame(frameAt(15));
        testCase.check();
        drainPool();
    }
}

// The back curve hands the animation progress below 0 for the first third of its run; every
// frame index it computes must stay inside the animation (the sanitizers watch the conversions).
TEST_F(AnimateTest, EaseBackInOverATwentyLoopAnimateStaysCleanUnderUndefinedBehaviorSanitizer)
{
    // Twenty loops of two frames give forty frame starts, and they also scale up how far a
    // negative progress reaches before the beginning.
    Animate* animate = Animate::create(animationOf({1, 1}, 0.1f, 20));
    EaseBackIn* eased = EaseBackIn::create(animate);
    eased->startWithTarget(sprite);
    bool handedNegative = false;
    for (int step = 0; step <= 200; ++step)
    {
        const float time = static_cast<float>(step) / 200.0f;
        // Remembers whether the curve really dipped below 0, so the test cannot pass by never
        // producing the input it is about.
        handedNegative = handedNegative || tweenfunc::backEaseIn(time) < 0.0f;
        eased->update(time);
        ASSERT_GE(shownFrame(), 0) << time;
        ASSERT_LE(shownFrame(), 1) << time;
    }
    EXPECT_TRUE(handedNegative);
    // The last pass has time 1, where the curve is back at 1, so the twentieth loop ends on its
    // second frame.
    EXPECT_EQ(shownFrame(), 1);
    eased->stop();
}

TEST_F(AnimateTest, AStoppedPropagationSilencesOneNotificationOnly)
{
    int laterListenerCalls = 0;
    // This listener runs first and stops each event, so the one registered below at priority 2
    // should never be called.
    listen([](EventCustom* event) { event->stopPropagation(); });
    EventListenerCustom* later = EventListenerCustom::create(Animate::FRAME_DISPLAYED_EVENT,
                                                             [&](EventCustom*) { ++laterListenerCalls; });
    director->getEventDispatcher()->addEventListenerWithFixedPriority(later, 2);
    Animate* animate = Animate::create(animationOf({1, 1}, 0.1f));
    animate->startWithTarget(sprite);
    animate->update(0.0f);
    animate->update(0.5f);
    // Frame 1 is still announced after frame 0's event was stopped, so a stop must not carry over
    // into the next notification.
    EXPECT_EQ(announced, (std::vector<int>{0, 1}));
    EXPECT_EQ(laterListenerCalls, 0);
    // The fixture removes its own listener alone; this one refers to a local counter and must go
    // before the test returns.
    director->getEventDispatcher()->removeEventListener(later);
}

TEST_F(AnimateTest, AListenerThatStopsTheAnimationEndsItsWalkOverTheFrames)
{
    // The animation alone holds its sprite; the listener's stop lets it go.
    Sprite* held = Sprite::createWithSpriteFrame(frameAt(15));
    Animate* animate = Animate::create(animationOf({1, 1, 1}, 0.1f));
    // Kept past the clearing of the pool below, which would otherwise take the action along with
    // the sprite's spare reference.
    animate->retain();
    animate->startWithTarget(held);
    // Drops the autorelease reference to the sprite, so from here the started action decides how
    // long it lives.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The stop happens inside the action's own update, between showing a frame and moving on to
    // the next, so the walk must not touch the target after a notification without checking it.
    listen([&](EventCustom*) { animate->stop(); });
    animate->update(0.0f);
    // After the stop this update would cross the splits of frames 1 and 2, but the action has no
    // target, so the list stays at frame 0.
    animate->update(1.0f);
    EXPECT_EQ(announced, (std::vector<int>{0}));
    EXPECT_EQ(animate->getTarget(), nullptr);
    animate->release();
}

TEST_F(AnimateTest, FlipsTurnSpritesOnlyAndReverseToTheOppositeFlag)
{
    FlipX* flipX = FlipX::create(true);
    flipX->startWithTarget(sprite);
    flipX->step(0.0f);
    EXPECT_TRUE(sprite->isFlippedX());
    FlipY* flipY = FlipY::create(true);
    flipY->startWithTarget(sprite);
    flipY->step(0.0f);
    EXPECT_TRUE(sprite->isFlippedY());

    FlipX* unflipX = flipX->reverse();
    unflipX->startWithTarget(sprite);
    unflipX->step(0.0f);
    EXPECT_FALSE(sprite->isFlippedX());
    // Going through the clone first checks that the copy carries the flag: a copy with the wrong
    // flag would reverse to true and leave the sprite flipped.
    FlipY* unflipY = flipY->clone()->reverse();
    unflipY->startWithTarget(sprite);
    unflipY->step(0.0f);
    EXPECT_FALSE(sprite->isFlippedY());

    // A plain node has nothing to flip: the actions run and leave it as it was.
    Node* plain = Node::create();
    // The casts give both actions a common pointer type, which the braced list needs for its
    // element type to be deduced.
    for (ActionInstant* flip :
         {static_cast<ActionInstant*>(FlipX::create(true)), static_cast<ActionInstant*>(FlipY::create(true))})
    {
        flip->startWithTarget(plain);
        flip->step(0.0f);
        EXPECT_TRUE(flip->isDone());
        // A flip imitated by a negative scale would show up here, so both scales are checked to be
        // untouched.
        EXPECT_EQ(plain->getScaleX(), 1.0f);
        EXPECT_EQ(plain->getScaleY(), 1.0f);
    }
}

TEST_F(AnimateTest, TheFrameSwitchReadsBackOnPixels)
{
    // Red on the left, green on the right.
    writePngPixels("two.png", {255, 0, 0, 255, 0, 255, 0, 255}, 2, 1);
    Sprite* shown = Sprite::create("two.png");
    ASSERT_NE(shown, nullptr);
    // Nearest sampling keeps the two texels apart; when magnified a hundred times, linear
    // filtering would blend red and green near their border.
    shown->getTexture()->setAliasTexParameters();
    Vector<SpriteFrame*> frames;
    frames.pushBack(SpriteFrame::createWithTexture(shown->getTexture(), Rect(0, 0, 1, 1)));
    frames.pushBack(SpriteFrame::createWithTexture(shown->getTexture(), Rect(1, 0, 1, 1)));
    // The sprite starts on the green frame, so the red read after the first update proves a switch
    // took place.
    shown->setSpriteFrame(frames.at(1));
    // One texel becomes a square of 100 by 100 pixels centred on (100, 100), so the pixel read
    // lies well inside it.
    shown->setScale(100.0f);
    shown->setPosition(100, 100);
    show(shown);
    EXPECT_EQ(Rgba({0, 255, 0, 255}), HeadlessGL::readPixel(100, 100));

    // Each pass ends a frame and its autorelease pool: the action is kept, as a manager would.
    Animate* animate = Animate::create(Animation::createWithSpriteFrames(frames, 0.1f));
    animate->retain();
    animate->startWithTarget(shown);
    animate->update(0.0f);
    pass();
    EXPECT_EQ(Rgba({255, 0, 0, 255}), HeadlessGL::readPixel(100, 100));
    // Two equal frames split at 0.5, so 0.6 selects the second, green one.
    animate->update(0.6f);
    pass();
    EXPECT_EQ(Rgba({0, 255, 0, 255}), HeadlessGL::readPixel(100, 100));
    animate->release();
}

} // namespace
} // namespace tesmo::test
