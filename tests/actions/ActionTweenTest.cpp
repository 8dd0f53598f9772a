/*
 * Checks a tween that hands a named float to its target as progress runs from 0 to 1. The
 * recording node plays the target and keeps each value and key in order, so a test can compare
 * whole sequences after driving the action through start and step. The cases cover forward,
 * reversed, cloned and restarted runs, and targets that must receive nothing.
 */
#include "actions/ActionTween.h"
#include "actions/ActionTweenDelegate.h"

#include "actions/ActionTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{
namespace
{

// A node that records every value it is told to take.
class RecordingTweenNode : public Node, public ActionTweenDelegate
{
public:
    static RecordingTweenNode* create()
    {
        auto* node = new RecordingTweenNode();
        node->init();
        node->autorelease();
        return node;
    }

    void updateTweenAction(float value, const std::string& key) override { calls.emplace_back(value, key); }

    std::vector<std::pair<float, std::string>> calls;
};

using ActionTweenTest = NodeActionTest;

TEST_F(ActionTweenTest, DrivesTheNamedValueFromStartToEnd)
{
    RecordingTweenNode* target = RecordingTweenNode::create();
    ActionTween* tween = ActionTween::create(1.0f, "zoomScale", 1.0f, 2.0f);
    // The step of zero yields progress 0 and the two halves yield 0.5 and 1, so three calls
    // arrive: 1, 1.5 and 2.
    play(tween, target, {0.0f, 0.5f, 0.5f});
    ASSERT_EQ(target->calls.size(), 3u);
    EXPECT_EQ(target->calls[0], std::make_pair(1.0f, std::string("zoomScale")));
    EXPECT_EQ(target->calls[1].first, 2.0f - 1.0f * 0.5f);
    EXPECT_EQ(target->calls[2], std::make_pair(2.0f, std::string("zoomScale")));

    target->calls.clear();
    ActionTween* reversed = tween->reverse();
    EXPECT_EQ(reversed->getDuration(), 1.0f);
    play(reversed, target, {0.0f, 1.0f});
    ASSERT_EQ(target->calls.size(), 2u);
    EXPECT_EQ(target->calls[0].first, 2.0f);
    EXPECT_EQ(target->calls[1].first, 1.0f);

    target->calls.clear();
    play(tween->clone(), target, {0.0f, 1.0f});
    EXPECT_EQ(target->calls.back().first, 2.0f);
}

TEST_F(ActionTweenTest, TheValueIsTheEndLessWhatRemains)
{
    // to - delta * (1 - t) differs from from + delta * t in the last bits.
    RecordingTweenNode* target = RecordingTweenNode::create();
    // These bounds have no exact float form, so the order of operations shows in the result; the
    // expected value repeats the same float arithmetic and can be compared exactly.
    ActionTween* tween = ActionTween::create(1.0f, "k", 0.1f, 0.7f);
    tween->startWithTarget(target);
    tween->update(0.3f);
    const float delta = 0.7f - 0.1f;
    EXPECT_EQ(target->calls.back().first, 0.7f - delta * (1.0f - 0.3f));
}

TEST_F(ActionTweenTest, OnAnyOtherNodeItRunsItsLengthAndChangesNothing)
{
    ActionTween* tween = ActionTween::create(1.0f, "zoomScale", 1.0f, 2.0f);
    play(tween, node, {0.0f, 0.5f});
    EXPECT_FALSE(tween->isDone());
    tween->step(0.5f);
    EXPECT_TRUE(tween->isDone());

    // Set as target without a start, or updated before any start: nothing reaches it.
    RecordingTweenNode* target = RecordingTweenNode::create();
    ActionTween* unstarted = ActionTween::create(1.0f, "zoomScale", 1.0f, 2.0f);
    unstarted->update(0.5f);
    unstarted->setTarget(target);
    unstarted->update(0.5f);
    unstarted->step(0.5f);
    // This tween did start, but on a node that takes no tween values; swapping the target
    // afterwards must not open a path to the new one.
    tween->setTarget(target);
    tween->update(0.5f);
    EXPECT_TRUE(target->calls.empty());

    // Started again, it runs from its own start value.
    ActionTween* again = ActionTween::create(1.0f, "k", 0.0f, 10.0f);
    play(again, target, {0.0f, 1.0f});
    play(again, target, {0.0f, 0.5f});
    ASSERT_EQ(target->calls.size(), 4u);
    // Calls 0 and 1 belong to the first run, so index 2 is the restart: 0 again, then 0 + 10 * 0.5
    // = 5.
    EXPECT_EQ(target->calls[2].first, 0.0f);
    EXPECT_EQ(target->calls[3].first, 5.0f);
}

} // namespace
} // namespace tesmo::test
