/*
 * Tests how accelerometer readings are passed on: pushSample supplies them and poll, given the
 * current time, decides whether the handler gets one. Times are plain numbers passed in by the
 * tests, so no test waits on a real clock. The fixture's handler collects what is delivered.
 */
#include "platform/linux/Accelerometer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using tesmo::platform::AccelerationSample;
using tesmo::platform::Accelerometer;

class AccelerometerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        accelerometer.setHandler([this](const AccelerationSample& sample) { received.push_back(sample); });
    }

    Accelerometer accelerometer;
    std::vector<AccelerationSample> received;
};

TEST_F(AccelerometerTest, NothingWhileDisabled)
{
    accelerometer.pushSample({0.1, 0.2, 0.9, 1.0});
    accelerometer.poll(1.0);
    // Enabling later does not bring back a reading that was pushed while disabled.
    accelerometer.setEnabled(true);
    accelerometer.poll(2.0);
    EXPECT_TRUE(received.empty());
}

TEST_F(AccelerometerTest, HandsOutTheNewestReadingOncePerInterval)
{
    accelerometer.setEnabled(true);
    accelerometer.setInterval(0.1);
    accelerometer.pushSample({0.1, 0.2, 0.9, 10.0});
    accelerometer.poll(10.0); // the first reading goes out at once
    accelerometer.poll(10.01);
    accelerometer.pushSample({0.3, 0.0, 0.0, 10.02});
    accelerometer.pushSample({0.4, 0.0, 0.0, 10.05});
    accelerometer.poll(10.05); // too early
    // With 10.0 as the last delivery, 10.05 is only half an interval on, while 10.1 is due. In
    // doubles 10.1 - 10.0 comes out slightly below 0.1, so a plain comparison of that difference
    // would miss this delivery. The 0.3 reading was replaced by 0.4 and is never seen.
    accelerometer.poll(10.1);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_DOUBLE_EQ(received[0].x, 0.1);
    EXPECT_DOUBLE_EQ(received[0].y, 0.2);
    EXPECT_DOUBLE_EQ(received[0].z, 0.9);
    EXPECT_DOUBLE_EQ(received[0].timestamp, 10.0);
    EXPECT_DOUBLE_EQ(received[1].x, 0.4);
}

TEST_F(AccelerometerTest, DisablingDropsThePendingReading)
{
    accelerometer.setEnabled(true);
    accelerometer.pushSample({0.1, 0.0, 0.0, 0.0});
    accelerometer.setEnabled(false);
    accelerometer.setEnabled(true);
    accelerometer.poll(1.0);
    EXPECT_TRUE(received.empty());
}

TEST_F(AccelerometerTest, IntervalStaysWithinTheHardwareRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, double> cases[] = {
        {0.05, 0.05}, {0.001, Accelerometer::kMinInterval}, {5.0, Accelerometer::kMaxInterval}};
    for (auto [asked, kept] : cases)
    {
        accelerometer.setInterval(asked);
        EXPECT_DOUBLE_EQ(accelerometer.getInterval(), kept);
    }
    // Neither value is clamped: a negative interval and a NaN are ignored, so the maximum left by
    // the last case above stays.
    accelerometer.setInterval(-1.0);
    accelerometer.setInterval(nan);
    EXPECT_DOUBLE_EQ(accelerometer.getInterval(), Accelerometer::kMaxInterval);
}

} // namespace
