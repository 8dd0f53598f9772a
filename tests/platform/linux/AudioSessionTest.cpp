/*
 * Drives the process-wide AudioSession through refusals, activation and interruption. The session
 * is one shared object, so what a test changes has to be undone in TearDown. The recorder is both
 * delegate and interruption listener and adds one letter per callback, which turns the order of
 * calls into a string to compare.
 */
#include "platform/linux/AudioSession.h"

#include "platform/linux/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using tesmo::AudioSession;
using tesmo::MainThreadQueue;

struct Recorder : tesmo::AudioSessionDelegate, tesmo::AudioSessionInterruptionListener
{
    // Capitals come from the delegate callbacks, small letters from the listener ones.
    std::string log;
    void beginInterruption() override { log += "B"; }
    void endInterruption() override { log += "E"; }
    void sessionInterruptionBegan() override { log += "b"; }
    void sessionInterruptionEnded() override { log += "e"; }
};

class AudioSessionTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The session outlives the recorder, so both pointers are withdrawn first; the last drain
        // then runs leftover notices while the recorder still exists.
        session.setDelegate(nullptr);
        session.removeInterruptionListener(&recorder);
        session.reset();
        MainThreadQueue::getInstance().drain();
    }

    AudioSession& session = AudioSession::sharedInstance();
    Recorder recorder;
};

TEST_F(AudioSessionTest, RefusesWhatTheDeviceRefusesAndCountsActivations)
{
    EXPECT_EQ(session.category(), AudioSession::Category::SoloAmbient);
    EXPECT_FALSE(session.isOtherAudioPlaying());
    session.setCategoryRefused(true);
    EXPECT_FALSE(session.setCategory(AudioSession::Category::Ambient));
    EXPECT_EQ(session.category(), AudioSession::Category::SoloAmbient);

    session.setActivationRefused(true);
    EXPECT_FALSE(session.setActive(true));
    EXPECT_FALSE(session.isActive());
    session.setActivationRefused(false);
    EXPECT_TRUE(session.setActive(true));
    EXPECT_TRUE(session.setActive(false));
    // Three setActive calls, a count of two: not every call is counted.
    EXPECT_EQ(session.activationAttempts(), 2);
}

TEST_F(AudioSessionTest, InterruptionsReachListenersThenTheDelegateOnlyWhenDrained)
{
    session.setDelegate(&recorder);
    session.addInterruptionListener(&recorder);
    ASSERT_TRUE(session.setActive(true));
    session.raiseInterruptionBegin();
    session.raiseInterruptionEnd();
    // Raising only queues the notices; they run inside drain().
    EXPECT_EQ(recorder.log, "");
    MainThreadQueue::getInstance().drain();
    EXPECT_EQ(recorder.log, "bBeE");
    // The end of an interruption does not activate the session again.
    EXPECT_FALSE(session.isActive());
}

} // namespace
