#include "editor-support/studio/timeline/ActionTimelineData.h"
#include "editor-support/studio/timeline/RotationFrame.h"
#include "editor-support/studio/timeline/TimelineFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <utility>

namespace tesmo::test
{
namespace
{

timeline::RotationFrame* rotationAt(unsigned int frameIndex, float rotation)
{
    timeline::RotationFrame* frame = timeline::RotationFrame::create();
    frame->setFrameIndex(frameIndex);
    frame->setRotation(rotation);
    return frame;
}

Node* taggedNode(int actionTag)
{
    Node* node = Node::create();
    node->setUserObject(timeline::ActionTimelineData::create(actionTag));
    return node;
}

// An action of the timelines (all of tag 1) started on a node of tag 1, retained by the test.
struct Player
{
    explicit Player(std::initializer_list<timeline::Timeline*> timelines, int duration = 20)
    {
        node = taggedNode(1);
        node->retain();
        action = timeline::ActionTimeline::create();
        action->retain();
        action->setDuration(duration);
        for (timeline::Timeline* line : timelines)
            action->addTimeline(line);
        action->startWithTarget(node);
    }
    ~Player()
    {
        action->stop();
        action->release();
        node->release();
        drainAutoreleased();
    }
    Node* node;
    timeline::ActionTimeline* action;
};

TEST(TimelinePlayer, StepDoesNothingWithoutDurationOrTimelines)
{
    Player empty({});
    empty.action->gotoFrameAndPlay(0, 20, false);
    stepTimes(empty.action, 3);
    EXPECT_EQ(empty.action->getCurrentFrame(), 0);

    Player noDuration({timelineOf({rotationAt(0, 0.0f), rotationAt(10, 100.0f)}, 1)}, 0);
    noDuration.action->gotoFrameAndPlay(0, 20, false);
    stepTimes(noDuration.action, 5);
    EXPECT_EQ(noDuration.action->getCurrentFrame(), 0);
    EXPECT_FLOAT_EQ(noDuration.node->getRotation(), 0.0f);
}

TEST(TimelinePlayer, InterpolatesBetweenKeyFramesAndStopsOrLoopsAtTheEnd)
{
    for (bool loop : {false, true})
    {
        SCOPED_TRACE(loop);
        Player player({timelineOf({rotationAt(0, 0.0f), rotationAt(10, 100.0f), rotationAt(20, 300.0f)}, 1)});
        player.action->gotoFrameAndPlay(0, 20, loop);
        stepTimes(player.action, 5);
        EXPECT_EQ(player.action->getCurrentFrame(), 5);
        EXPECT_FLOAT_EQ(player.node->getRotation(), 50.0f);
        stepTimes(player.action, 10);
        EXPECT_FLOAT_EQ(player.node->getRotation(), 200.0f);
        // The end frame shows for a step of its own; the step past it restarts or stops.
        stepTimes(player.action, 5);
        EXPECT_EQ(player.action->getCurrentFrame(), 20);
        EXPECT_FLOAT_EQ(player.node->getRotation(), 300.0f);
        EXPECT_TRUE(player.action->isPlaying());
        stepTimes(player.action, 1);
        EXPECT_EQ(player.action->isPlaying(), loop);
        EXPECT_FLOAT_EQ(player.node->getRotation(), loop ? 0.0f : 300.0f);
        EXPECT_FALSE(player.action->isDone());
        stepTimes(player.action, 2);
        EXPECT_EQ(player.action->getCurrentFrame(), loop ? 2 : 20);
    }
}

TEST(TimelinePlayer, JumpsAndStepsInsideOneIntervalEnterNoKeyFrameAgain)
{
    RecordingFrame* first = RecordingFrame::create(0);
    RecordingFrame* middle = RecordingFrame::create(10);
    timeline::Timeline* line = timelineOf({first, middle, RecordingFrame::create(20)});
    line->gotoFrame(12);
    EXPECT_EQ(middle->entries, 1);
    line->gotoFrame(15);
    line->stepToFrame(17);
    EXPECT_EQ(middle->entries, 1);
    EXPECT_FLOAT_EQ(middle->lastPercent, 0.7f);

    // Before the first key frame at 5: entered with itself as next, the percent 2 / 5.
    RecordingFrame* late = RecordingFrame::create(5);
    timeline::Timeline* lateLine = timelineOf({late, RecordingFrame::create(9)});
    lateLine->gotoFrame(2);
    EXPECT_EQ(late->entries, 1);
    EXPECT_EQ(late->lastNext, late);
    EXPECT_FLOAT_EQ(late->lastPercent, 0.4f);
    drainAutoreleased();
}

TEST(TimelinePlayer, PastTheLastKeyFrameItIsEnteredOnce)
{
    RecordingFrame* first = RecordingFrame::create(0);
    RecordingFrame* last = RecordingFrame::create(10);
    Player player({timelineOf({first, last}, 1)}, 30);
    player.action->gotoFrameAndPlay(0, 30, false);
    stepTimes(player.action, 19);
    EXPECT_EQ(last->entries, 1);

    // The current key frame removed, the next step enters a key frame again.
    player.action->getTimelines().at(0)->removeFrame(last);
    const int firstEntries = first->entries;
    stepTimes(player.action, 1);
    EXPECT_EQ(first->entries, firstEntries + 1);
    EXPECT_EQ(last->getTimeline(), nullptr);
}

TEST(TimelinePlayer, EventFramesFireOncePerPassAtTheirOwnIndex)
{
    struct Case
    {
        std::vector<unsigned int> indices;
        const char* fired;
    };
    const Case cases[] = {
        {{10}, "e10@10 e10@10"},
        {{0, 10}, "e0@0 e10@10 e0@0 e10@10 e0@0"},
    };
    for (const Case& entry : cases)
    {
        timeline::Timeline* line = timelineOf({}, 1);
        for (unsigned int index : entry.indices)
            line->addFrame(eventFrameAt(index, "e" + std::to_string(index)));
        Player player({line});
        EventLog log(player.action);
        player.action->gotoFrameAndPlay(0, 20, true);
        stepTimes(player.action, 42);
        EXPECT_EQ(log.text(), entry.fired);
    }
}

TEST(TimelinePlayer, TimelineListAndCurrentFrameRules)
{
    timeline::Timeline* three = timelineOf({rotationAt(0, 1.0f)}, 3);
    timeline::Timeline* one = timelineOf({rotationAt(0, 2.0f)}, 1);
    timeline::ActionTimeline* action = timeline::ActionTimeline::create();
    action->addTimeline(three);
    action->addTimeline(three);
    action->addTimeline(one);
    action->addTimeline(nullptr);
    ASSERT_EQ(action->getTimelines().size(), 2u);
    EXPECT_EQ(three->getActionTimeline(), action);
    action->setDuration(40);
    action->setTimeSpeed(2.0f);
    timeline::ActionTimeline* copy = action->clone();
    ASSERT_EQ(copy->getTimelines().size(), 2u);
    EXPECT_EQ(copy->getTimelines().at(0)->getActionTag(), 1);
    EXPECT_EQ(copy->getTimelines().at(1)->getActionTag(), 3);
    EXPECT_EQ(copy->getDuration(), 40);
    EXPECT_FLOAT_EQ(copy->getTimeSpeed(), 2.0f);
    EXPECT_EQ(copy->getTimelines().at(0)->getActionTimeline(), copy);

    action->gotoFrameAndPause(4);
    action->gotoFrameAndPlay(4, 20, 4, false);
    action->setCurrentFrame(20);
    EXPECT_EQ(action->getCurrentFrame(), 20);
    action->setCurrentFrame(21);
    EXPECT_EQ(action->getCurrentFrame(), 20);

    action->removeTimeline(three);
    EXPECT_EQ(three->getActionTimeline(), nullptr);
    EXPECT_EQ(action->getTimelines().size(), 1u);

    timeline::Timeline* line = timelineOf({rotationAt(0, 0.0f)});
    line->insertFrame(rotationAt(5, 0.0f), 2);
    line->insertFrame(rotationAt(5, 0.0f), -1);
    line->insertFrame(nullptr, 0);
    line->insertFrame(rotationAt(5, 0.0f), 1);
    EXPECT_EQ(line->getFrames().size(), 2u);
    drainAutoreleased();
}

TEST(TimelinePlayer, TheLastNodeVisitedWithATagWins)
{
    Node* root = taggedNode(1);
    Node* second = taggedNode(1);
    root->addChild(second);
    timeline::Timeline* line = timelineOf({rotationAt(0, 45.0f)}, 1);
    timeline::ActionTimeline* action = timeline::ActionTimeline::create();
    action->setDuration(10);
    action->addTimeline(line);
    action->startWithTarget(root);
    EXPECT_EQ(line->getNode(), second);
    action->gotoFrameAndPlay(0, 10, false);
    EXPECT_FLOAT_EQ(second->getRotation(), 45.0f);
    EXPECT_FLOAT_EQ(root->getRotation(), 0.0f);
    action->stop();
    drainAutoreleased();
}

// Frames out of order, indices at the ends of the range, and any time speed: both searches end,
// read nothing outside the list and nothing overflows (the sanitizers watch); the node only ever
// takes values between its key values, and the frame stays within start .. end.
TEST(TimelinePlayer, OddFramesAndNumbersStayInBounds)
{
    const std::vector<std::vector<unsigned int>> orders = {
        {10, 0, 5}, {5, 5, 5}, {20, 10, 0}, {0, 0xFFFFFFFFu}, {0x7FFFFFFFu, 0x80000000u, 3}};
    const int positions[] = {INT_MIN, -1, 0, 1, 4, 5, 6, 9, 10, 11, 19, 20, 21, INT_MAX};
    for (const auto& order : orders)
    {
        Node* node = Node::create();
        timeline::Timeline* line = timelineOf({});
        // Key values 10, 20, 30 …, so that anything outside 10 .. 10 × count was extrapolated.
        for (unsigned int index : order)
            line->addFrame(rotationAt(index, 10.0f * static_cast<float>(line->getFrames().size() + 1)));
        line->setNode(node);
        const float largest = 10.0f * static_cast<float>(order.size());
        for (auto move : {&timeline::Timeline::gotoFrame, &timeline::Timeline::stepToFrame})
            for (int position : positions)
            {
                (line->*move)(position);
                SCOPED_TRACE(position);
                EXPECT_GE(node->getRotation(), 10.0f);
                EXPECT_LE(node->getRotation(), largest);
            }
    }
    for (float speed : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(speed);
        Player player({timelineOf({rotationAt(0, 0.0f), rotationAt(10, 100.0f)}, 1)}, INT_MAX);
        player.action->gotoFrameAndPlay(0, INT_MAX, true);
        player.action->setTimeSpeed(speed);
        for (int step = 0; step < 3; ++step)
        {
            player.action->step(kTimelineStep);
            EXPECT_GE(player.action->getCurrentFrame(), 0);
            EXPECT_GE(player.node->getRotation(), 0.0f);
            EXPECT_LE(player.node->getRotation(), 100.0f);
        }
    }
    drainAutoreleased();
}

TEST(TimelinePlayer, EachStepOfOneIntervalShowsTheNextFrame)
{
    Player player({timelineOf({rotationAt(0, 0.0f), rotationAt(30, 300.0f)}, 1)}, 30);
    for (int start : {5, 10, 20})
    {
        SCOPED_TRACE(start);
        player.action->gotoFrameAndPlay(start, 30, false);
        stepTimes(player.action, 1);
        EXPECT_EQ(player.action->getCurrentFrame(), start + 1);
        EXPECT_FLOAT_EQ(player.node->getRotation(), 10.0f * static_cast<float>(start + 1));
    }
    // A loop shows every frame from the start to the end frame once per pass.
    player.action->gotoFrameAndPlay(5, 15, true);
    std::vector<int> shown;
    for (int step = 0; step < 11; ++step)
    {
        stepTimes(player.action, 1);
        shown.push_back(player.action->getCurrentFrame());
    }
    EXPECT_EQ(shown, (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 5}));
}

// Handlers that add event timelines on every event, or jump back and forth between event frames
// on every event, are cut off after 50 calls in case they run on: an added timeline waits for
// the next pass, and a frame entered again from its own report stays silent.
TEST(TimelinePlayer, EventHandlersThatAddOrJumpEndTheirPass)
{
    constexpr int kCutOff = 50;
    Player adding({timelineOf({eventFrameAt(0, "e")}, 1)});
    int heard = 0;
    adding.action->setFrameEventCallFunc(
        [&](timeline::Frame*)
        {
            if (++heard < kCutOff)
                adding.action->addTimeline(timelineOf({eventFrameAt(0, "e")}, 1));
        });
    adding.action->gotoFrameAndPlay(0, 10, true);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(adding.action->getTimelines().size(), 2u);
    stepTimes(adding.action, 1);
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(adding.action->getTimelines().size(), 3u);

    Player jumping({timelineOf({eventFrameAt(0, "a"), eventFrameAt(5, "b")}, 1)});
    EventLog log(jumping.action);
    jumping.action->setFrameEventCallFunc(
        [&](timeline::Frame* frame)
        {
            const std::string name = static_cast<timeline::EventFrame*>(frame)->getEvent();
            log.fired.push_back(name);
            if (log.fired.size() < kCutOff)
                jumping.action->gotoFrameAndPause(name == "a" ? 5 : 0);
        });
    jumping.action->gotoFrameAndPlay(0, 10, false);
    EXPECT_EQ(log.text(), "a b");
    // Jumping onto an event frame's index reports it again, from anywhere.
    jumping.action->gotoFrameAndPause(5);
    EXPECT_EQ(log.text(), "a b b a");
}

// A listener jumping back onto the frame it hears of, at every report: the frame is not reported
// inside its own report, and one line says so for the whole jump.
TEST(TimelinePlayer, AFrameEnteredAgainFromItsOwnReportIsRefusedWithOneLine)
{
    Player jumping({timelineOf({eventFrameAt(0, "a"), eventFrameAt(5, "b")}, 1)});
    int heard = 0;
    jumping.action->setFrameEventCallFunc(
        [&](timeline::Frame*)
        {
            if (++heard < 50)
                jumping.action->gotoFrameAndPause(0);
        });
    ::testing::internal::CaptureStdout();
    jumping.action->gotoFrameAndPause(0);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(heard, 1);
    const std::string line = "EventFrame: the frame's event: called again from inside itself; refused";
    const size_t first = output.find(line);
    EXPECT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(line, first + 1), std::string::npos) << output;
}

// Many nodes sharing a tag bind its timelines to the last one; a chain as deep as nodes may nest
// binds its deepest node.
TEST(TimelinePlayer, TreesOfAnyShapeBindTheLastNodeOfATag)
{
    constexpr int kDepth = static_cast<int>(Node::kMaxDepth) - 1;
    // Built from the bottom up, tags 2, 1, 2 … from the deepest node.
    Node* deepest = taggedNode(2);
    Node* root = deepest;
    for (int level = 1; level <= kDepth; ++level)
    {
        Node* parent = taggedNode(level % 2 == 0 ? 2 : 1);
        parent->addChild(root);
        root = parent;
    }
    root->retain();
    timeline::Timeline* ones = timelineOf({rotationAt(0, 45.0f)}, 1);
    timeline::Timeline* twos = timelineOf({rotationAt(0, 90.0f)}, 2);
    timeline::ActionTimeline* action = timeline::ActionTimeline::create();
    action->addTimeline(ones);
    action->addTimeline(twos);
    action->startWithTarget(root);
    EXPECT_EQ(twos->getNode(), deepest);
    EXPECT_EQ(ones->getNode(), deepest->getParent());
    action->stop();
    // Taken apart from the bottom, so that no release recurses through the chain.
    while (deepest != root)
    {
        Node* parent = deepest->getParent();
        deepest->removeFromParent();
        deepest = parent;
    }
    root->release();
    drainAutoreleased();
}

TEST(TimelinePlayer, BackLinksReadNullOnceTheirOwnerDied)
{
    // A frame in two timelines links to the last; the first one dying clears nothing.
    timeline::Frame* shared = RecordingFrame::create(0);
    shared->retain();
    timelineOf({shared});
    timeline::Timeline* kept = timelineOf({shared});
    kept->retain();
    drainAutoreleased();
    EXPECT_EQ(shared->getTimeline(), kept);

    timeline::ActionTimeline* action = timeline::ActionTimeline::create();
    kept->setActionTimeline(action);
    timeline::Timeline* scripted = timeline::Timeline::create();
    scripted->retain();
    shared->setTimeline(scripted);
    scripted->release();
    drainAutoreleased();
    EXPECT_EQ(kept->getActionTimeline(), nullptr);
    EXPECT_EQ(shared->getTimeline(), nullptr);
    kept->release();
    shared->release();
}

TEST(TimelinePlayer, NodesFreedMidPlayAreNoLongerTouched)
{
    Node* child = taggedNode(1);
    Player player({timelineOf({rotationAt(0, 0.0f), rotationAt(10, 90.0f)}, 1)});
    player.node->addChild(child);
    player.action->startWithTarget(player.node);
    player.action->gotoFrameAndPlay(0, 20, true);
    stepTimes(player.action, 3);
    child->removeFromParent();
    drainAutoreleased();
    stepTimes(player.action, 30);
    EXPECT_EQ(player.action->getTimelines().at(0)->getNode(), nullptr);
}

// A handler may drop the test's reference, the action's last, while the action moves its
// timelines on a jump or a step: the pass still ends over the timelines after the event's.
TEST(TimelinePlayer, AnEventHandlerMayDropTheActionWhileItMoves)
{
    struct Case
    {
        const char* move;
        void (*run)(timeline::ActionTimeline*&);
    };
    const Case cases[] = {
        {"jump", [](timeline::ActionTimeline*& action) { action->gotoFrameAndPause(2); }},
        {"step",
         [](timeline::ActionTimeline*& action)
         {
             action->gotoFrameAndPlay(0, 20, false);
             for (int step = 0; step < 5 && action != nullptr; ++step)
                 action->step(kTimelineStep);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.move);
        Node* node = taggedNode(1);
        node->retain();
        timeline::ActionTimeline* action = timeline::ActionTimeline::create();
        action->retain();
        action->setDuration(20);
        action->addTimeline(timelineOf({eventFrameAt(2, "e")}, 1));
        action->addTimeline(timelineOf({rotationAt(0, 0.0f), rotationAt(10, 90.0f)}, 1));
        action->startWithTarget(node);
        drainAutoreleased();
        int heard = 0;
        action->setFrameEventCallFunc(
            [&](timeline::Frame*)
            {
                ++heard;
                std::exchange(action, nullptr)->release();
            });
        c.run(action);
        EXPECT_EQ(heard, 1);
        EXPECT_FLOAT_EQ(node->getRotation(), 18.0f) << "the timeline after the event's moved too";
        node->release();
        drainAutoreleased();
    }
}

TEST(TimelinePlayer, EventHandlersMayChangeWhatIsPlaying)
{
    timeline::Timeline* events = timelineOf({eventFrameAt(0, "a"), eventFrameAt(2, "b")}, 1);
    timeline::Timeline* other = timelineOf({eventFrameAt(1, "c")}, 1);
    Player player({events, other});
    std::vector<std::string> heard;
    const std::string kept = "still here";
    player.action->setFrameEventCallFunc(
        [&, kept](timeline::Frame* frame)
        {
            const std::string name = static_cast<timeline::EventFrame*>(frame)->getEvent();
            if (name == "a")
                player.action->removeTimeline(events);
            if (name == "c")
            {
                player.action->addTimeline(timelineOf({eventFrameAt(0, "d")}, 1));
                player.action->clearFrameEventCallFunc();
            }
            // The listener's captures outlive its own replacement until it returns.
            heard.push_back(name + ":" + kept);
        });
    player.action->gotoFrameAndPlay(0, 20, false);
    drainAutoreleased();
    stepTimes(player.action, 4);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], "a:still here");
    EXPECT_EQ(heard[1], "c:still here");
}

} // namespace
} // namespace tesmo::test
