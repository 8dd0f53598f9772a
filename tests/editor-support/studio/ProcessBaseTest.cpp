/*
 * Steps an animation clock by hand and checks the frame, the percentage and the number of handler
 * calls that come out, with the stress on odd durations, steps and scales. CountingClock opens the
 * protected fields that the tests need to set and counts updateHandler calls. Each clock starts
 * with new and ends with release. The raw duration has to be set before play, and update moves the
 * clock only after that.
 */
#include "editor-support/studio/armature/ProcessBase.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace tesmo::test
{
namespace
{

// A clock that counts its handler calls and lets a test set its length.
class CountingClock : public studio::ProcessBase
{
public:
    void setRawDuration(int frames) { _rawDuration = frames; }
    void setLoopType(int loopType) { _loopType = loopType; }
    void setDurationTween(int frames) { _durationTween = frames; }
    int handled = 0;

protected:
    // Counting shows whether an update got as far as the handler, which the frame alone cannot: a
    // step that resets the frame and one that is refused both leave it at 0.
    void updateHandler() override { ++handled; }
};

struct ClockCase
{
    const char* what;
    int rawDuration;
    int nextFrameIndex;
    float scale;
    float step;
    float expectedFrame;
    float expectedPercent;
    int expectedHandled;
};

TEST(ProcessBaseTest, ClockSteps)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // At scale 1 a step of 1/60 second is one frame, and one frame of 10 is 0.1. NaN needs its own
    // case because every ordering comparison with it is false, so a bare test for "above one
    // second" would let it pass. With FLT_MAX as the scale the step is allowed, but the product
    // overflows to infinity; the frame goes back to 0 and the handler still runs.
    const ClockCase cases[] = {
        {"a step of one frame", 10, 10, 1.0f, 1.0f / 60.0f, 1.0f, 0.1f, 1},
        {"a step above one second leaves the clock", 10, 10, 1.0f, 1.5f, 0.0f, 0.0f, 0},
        {"a step that is not finite counts as one above a second", 10, 10, 1.0f, nan, 0.0f, 0.0f, 0},
        {"an endless step too", 10, 10, 1.0f, inf, 0.0f, 0.0f, 0},
        {"a raw duration below 1 keeps the clock still", 0, 10, 1.0f, 1.0f / 60.0f, 0.0f, 0.0f, 0},
        {"a next frame index of 0 ends the segment at once", 10, 0, 1.0f, 1.0f / 60.0f, 0.0f, 1.0f, 1},
        {"a scale that is not finite counts as 1", 10, 10, nan, 1.0f / 60.0f, 1.0f, 0.1f, 1},
        {"an endless scale too", 10, 10, inf, 1.0f / 60.0f, 1.0f, 0.1f, 1},
        {"a step leaving the frame endless resets it", 10, 10, FLT_MAX, 1.0f, 0.0f, 0.0f, 1},
    };
    for (const ClockCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* clock = new CountingClock();
        clock->setRawDuration(c.rawDuration);
        clock->play(c.nextFrameIndex, 0, 0, 0);
        clock->setProcessScale(c.scale);
        clock->update(c.step);
        // 1/60 has no exact float, hence the tolerance.
        EXPECT_NEAR(c.expectedFrame, clock->getCurrentFrame(), 1e-4);
        EXPECT_NEAR(c.expectedPercent, clock->getCurrentPercent(), 1e-4);
        EXPECT_EQ(c.expectedHandled, clock->handled);
        EXPECT_TRUE(std::isfinite(clock->getProcessScale()));
        clock->release();
    }
}

TEST(ProcessBaseTest, GotoFrameEndsOnlyTheBlendingLoopTypes)
{
    const int cases[][2] = {{studio::kLoopBlendingLooping, studio::kLoopLooping},
                            {studio::kLoopBlendingOnce, studio::kLoopOnce},
                            {studio::kLoopSingleFrame, studio::kLoopSingleFrame},
                            {studio::kLoopLooping, studio::kLoopLooping},
                            {studio::kLoopOnce, studio::kLoopOnce},
                            {studio::kLoopNotStarted, studio::kLoopNotStarted}};
    for (const auto& c : cases)
    {
        auto* clock = new CountingClock();
        clock->setLoopType(c[0]);
        clock->setDurationTween(7);
        clock->gotoFrame(3);
        EXPECT_EQ(c[1], clock->getLoopType()) << c[0];
        // The next frame index comes from the tween duration of 7, not from the frame 3 that was
        // asked for.
        EXPECT_EQ(7, clock->getNextFrameIndex());
        clock->release();
    }
}

TEST(ProcessBaseTest, FrameIndexTruncatesThroughTheSaturatingConversion)
{
    auto* clock = new CountingClock();
    clock->setRawDuration(11);
    clock->play(10, 0, 0, 0);
    // Five sixtieths of a second are five frames, half of the ten-frame segment, so the clock is
    // still inside it when the index is read.
    clock->update(5.0f / 60.0f);
    EXPECT_EQ(5, clock->getCurrentFrameIndex());
    clock->release();
}

} // namespace
} // namespace tesmo::test
