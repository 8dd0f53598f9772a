/*
 * Feeds acceleration samples to the shared dispatcher and checks what an event listener gets out
 * of it. The fixture registers a listener that appends to received, and the tests choose the
 * orientation through an environment variable. Samples enter either by a direct call, which
 * delivers at once, or through the motion manager, where they wait for a refresh of the frame loop
 * and for the set interval. The dispatcher is shared state, so TearDown destroys it after the
 * listener has gone.
 */
#include "platform/ios/CCAccelerometerDispatcher.h"
#include "core/Acceleration.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerAcceleration.h"
#include "platform/Device.h"
#include "platform/FrameLoopFixture.h"
#include "platform/linux/Accelerometer.h"
#include "platform/linux/RunLoop.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using tesmo::Acceleration;
using tesmo::CCAccelerometerDispatcher;
using tesmo::Device;
using tesmo::platform::AccelerationSample;
using tesmo::test::ScopedEnvironment;

class CCAccelerometerDispatcherTest : public tesmo::testing::FrameLoopFixture
{
protected:
    void SetUp() override
    {
        FrameLoopFixture::SetUp();
        // The acceleration is copied, so a recorded sample keeps its values whatever the
        // dispatcher does with its own object afterwards.
        _listener = tesmo::EventListenerAcceleration::create([this](Acceleration* acceleration, tesmo::Event*)
                                                             { received.push_back(*acceleration); });
        _director->getEventDispatcher()->addEventListenerWithFixedPriority(_listener, 1);
    }

    void TearDown() override
    {
        // The callback captures this fixture, so it has to leave the event dispatcher before the
        // fixture object dies.
        _director->getEventDispatcher()->removeEventListener(_listener);
        CCAccelerometerDispatcher::destroyInstance();
        FrameLoopFixture::TearDown();
    }

    std::vector<Acceleration> received;

private:
    tesmo::EventListenerAcceleration* _listener = nullptr;
};

TEST_F(CCAccelerometerDispatcherTest, SamplesAreTurnedToTheInterfaceOrientation)
{
    struct Case
    {
        const char* orientation;
        double x;
        double y;
    };
    // The input is x 0.1 and y 0.2, of different size so that a swap shows as well as a sign.
    // Landscape-left expects (y, -x), which is (0.2, -0.1), and landscape-right the opposite,
    // (-0.2, 0.1).
    const Case cases[] = {
        {"portrait", 0.1, 0.2},
        {"portrait-upside-down", -0.2, -0.1},
        {"landscape-right", -0.2, 0.1},
        {"landscape-left", 0.2, -0.1},
    };
    for (const Case& expected : cases)
    {
        ScopedEnvironment environment;
        environment.set("TESMO_INTERFACE_ORIENTATION", expected.orientation);
        received.clear();
        // A direct call bypasses the motion manager and its interval, so the listener has run by
        // the next line without a refresh.
        CCAccelerometerDispatcher::sharedAccelerometerDispather()->accelerometer({0.1, 0.2, 0.9, 12.5});
        ASSERT_EQ(received.size(), 1u) << expected.orientation;
        EXPECT_DOUBLE_EQ(received[0].x, expected.x) << expected.orientation;
        EXPECT_DOUBLE_EQ(received[0].y, expected.y) << expected.orientation;
        EXPECT_DOUBLE_EQ(received[0].z, 0.9) << expected.orientation;
        EXPECT_DOUBLE_EQ(received[0].timestamp, 12.5) << expected.orientation;
        // Each sample starts from the device's own axes, not from the last one turned.
        const Acceleration& last =
            CCAccelerometerDispatcher::sharedAccelerometerDispather()->getAcceleration();
        EXPECT_DOUBLE_EQ(last.x, expected.x);
    }
}

TEST_F(CCAccelerometerDispatcherTest, EnabledSamplesArriveOnTheFrameLoopAtTheInterval)
{
    ScopedEnvironment environment;
    environment.set("TESMO_INTERFACE_ORIENTATION", "landscape-left");
    tesmo::platform::Accelerometer& motion =
        CCAccelerometerDispatcher::sharedAccelerometerDispather()->getMotionManager();
    // One refresh per frame, and a running clock for runRefreshes to tick.
    tesmo::CCDirectorCaller::sharedDirectorCaller()->setAnimationInterval(1.0 / 60.0);

    motion.pushSample({0.1, 0.2, 0.9, 1.0}); // ignored while off
    runRefreshes(2);
    EXPECT_TRUE(received.empty());

    Device::setAccelerometerEnabled(true);
    Device::setAccelerometerInterval(0.1f);
    // 0.1f widened to double is not the double 0.1, so the expected value goes through the same
    // conversion.
    EXPECT_DOUBLE_EQ(motion.getInterval(), static_cast<double>(0.1f));
    motion.pushSample({0.1, 0.2, 0.9, 2.0});
    runRefreshes(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_DOUBLE_EQ(received[0].x, 0.2);
    EXPECT_DOUBLE_EQ(received[0].y, -0.1);

    // Three refreshes at sixty a second are 0.05 s, half the interval; three more bring it to
    // about 0.1 s and let the sample out.
    motion.pushSample({0.3, 0.0, 0.0, 3.0});
    runRefreshes(3); // within the interval: held back
    EXPECT_EQ(received.size(), 1u);
    runRefreshes(3);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_DOUBLE_EQ(received[1].timestamp, 3.0);

    Device::setAccelerometerEnabled(false);
    motion.pushSample({0.5, 0.0, 0.0, 4.0});
    // Ten refreshes outlast the interval, so a sample that was merely held back would have arrived
    // by now.
    runRefreshes(10);
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(CCAccelerometerDispatcherTest, DestroyedDispatcherLeavesTheRunLoop)
{
    CCAccelerometerDispatcher::sharedAccelerometerDispather();
    EXPECT_NE(tesmo::platform::RunLoop::main().getAccelerometer(), nullptr);
    CCAccelerometerDispatcher::destroyInstance();
    EXPECT_EQ(tesmo::platform::RunLoop::main().getAccelerometer(), nullptr);
    tesmo::CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
    runRefreshes(2); // would poll a dead motion manager
}

} // namespace
