/*
 * Tests the audio player with generated sound files on a headless device: refusal, playback to the
 * end, looping, pausing, seeking and interruptions. Playback runs alongside the test, which
 * therefore waits or sleeps before it looks at the player's state. Delegate calls take a second
 * route: they are queued for the main thread and reach the delegate only when the test drains the
 * queue. Draining is thus the point at which recorded events may change.
 */
#include "platform/linux/AudioPlayer.h"

#include "platform/linux/AudioSession.h"
#include "platform/linux/MainThreadQueue.h"
#include "platform/linux/SoundFixtures.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

using tesmo::AudioPlayer;
using tesmo::MainThreadQueue;
using namespace tesmo::test;
using namespace std::chrono_literals;

// Writes each callback down as a word, so that both the kind and the order of calls can be
// compared in one go.
struct RecordingDelegate : tesmo::AudioPlayerDelegate
{
    std::vector<std::string> events;
    void audioPlayerDidFinishPlaying(AudioPlayer*, bool successfully) override
    {
        events.push_back(successfully ? "finished" : "failed");
    }
    void audioPlayerBeginInterruption(AudioPlayer*) override { events.push_back("begin"); }
    void audioPlayerEndInterruption(AudioPlayer*) override { events.push_back("end"); }
};

class AudioPlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        useHeadlessAudio();
        // The queue is shared by the whole process, so anything an earlier test left there is run
        // off first.
        MainThreadQueue::getInstance().drain();
    }
    void TearDown() override
    {
        // Players local to a test are gone by now, but the delegate is a member and still exists
        // while the last queued calls run.
        MainThreadQueue::getInstance().drain();
        tesmo::AudioSession::sharedInstance().reset();
    }

    tesmo::test::TempFolder folder;
    RecordingDelegate delegate;
};

TEST_F(AudioPlayerTest, RefusesFilesItCannotPlay)
{
    tesmo::test::writeBytes(folder.path("garbage.mp3"), Bytes(500, 0x42));
    // Asserted, so that the refusal below comes from the three channels and not from a file that
    // was never written.
    ASSERT_TRUE(writeSoundFile(folder.path("surround.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 22050,
                               sineSamples(100, 3, 22050, 440.0)));
    EXPECT_FALSE(AudioPlayer::createWithContentsOfFile(folder.path("missing.ogg")));
    EXPECT_FALSE(AudioPlayer::createWithContentsOfFile(folder.path("garbage.mp3")));
    EXPECT_FALSE(AudioPlayer::createWithContentsOfFile(folder.path("surround.wav")));
}

TEST_F(AudioPlayerTest, PlaysToTheEndAndTellsTheDelegateOnTheMainThread)
{
    auto player = AudioPlayer::createWithContentsOfFile(writeSineWave(folder, "short.wav", 0.3));
    ASSERT_TRUE(player);
    EXPECT_NEAR(player->duration(), 0.3, 0.001);
    player->setDelegate(&delegate);
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(waitUntil([&] { return !player->isPlaying(); }));
    // Playback stopping and the notice being queued are waited for separately, as the second may
    // come a moment after the first.
    ASSERT_TRUE(waitUntil([] { return MainThreadQueue::getInstance().pendingCount() > 0; }));
    // The notice is queued but not delivered: the delegate must hear nothing until the main thread
    // drains the queue.
    EXPECT_TRUE(delegate.events.empty());
    MainThreadQueue::getInstance().drain();
    EXPECT_EQ(delegate.events, std::vector<std::string>{"finished"});
    // Reaching the end rewinds the player, unlike pause and stop, which keep the position.
    EXPECT_EQ(player->currentTime(), 0.0);
}

TEST_F(AudioPlayerTest, LoopsAsOftenAsAsked)
{
    auto player = AudioPlayer::createWithContentsOfFile(writeSineWave(folder, "blip.wav", 0.15));
    ASSERT_TRUE(player);
    player->setDelegate(&delegate);
    // Decoding ahead reaches the end of the file before the loop count changes.
    player->prepareToPlay();
    std::this_thread::sleep_for(100ms);
    // -1 repeats without end. The 700 ms that follow cover more than four passes of the 0.15 s
    // sound, so a player that ignored the late change would have stopped by then.
    player->setNumberOfLoops(-1);
    player->play();
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(MainThreadQueue::getInstance().pendingCount(), 0u);

    // Two more passes after the current one, then it ends.
    player->setNumberOfLoops(2);
    player->setCurrentTime(0.0);
    ASSERT_TRUE(waitUntil([&] { return !player->isPlaying(); }));
    MainThreadQueue::getInstance().drain();
    EXPECT_EQ(delegate.events, std::vector<std::string>{"finished"});
    // No gaps occurred, neither at the loop seams nor at the seek.
    EXPECT_EQ(player->underrunCount(), 0);
}

TEST_F(AudioPlayerTest, PauseAndStopKeepThePositionAndSeekingMovesIt)
{
    auto player = AudioPlayer::createWithContentsOfFile(writeSineWave(folder, "long.wav", 5.0));
    ASSERT_TRUE(player);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->currentTime() > 0.3; }));
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    // Gives the pause time to settle before the position is taken as the reference for the next
    // check.
    std::this_thread::sleep_for(100ms);
    const double paused = player->currentTime();
    std::this_thread::sleep_for(300ms);
    EXPECT_NEAR(player->currentTime(), paused, 0.02);

    player->play();
    EXPECT_TRUE(waitUntil([&] { return player->currentTime() > paused + 0.2; }));
    player->stop();
    std::this_thread::sleep_for(100ms);
    const double stopped = player->currentTime();
    // Stopping does not rewind, and playing on from the pause did not start over.
    EXPECT_GT(stopped, paused);

    player->setCurrentTime(0.0);
    EXPECT_EQ(player->currentTime(), 0.0);
    player->play();
    std::this_thread::sleep_for(200ms);
    // The stop came more than 0.2 s after a pause that was itself past about 0.3 s, so roughly 0.2
    // s of playing from the start stays well below it.
    EXPECT_LT(player->currentTime(), stopped);
}

// A seek lands within the sound: before its start at the start, past its end at the end (an empty
// sound's end is its start).
TEST_F(AudioPlayerTest, ASeekLandsWithinTheSound)
{
    const struct
    {
        const char* file;
        double seconds;
        double seek;
        double at;
    } cases[] = {
        {"second.wav", 1.0, 0.5, 0.5},
        {"second.wav", 1.0, 3.0, 1.0},
        {"second.wav", 1.0, -1.0, 0.0},
        {"empty.wav", 0.0, 3.0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " to " + std::to_string(c.seek));
        auto player = AudioPlayer::createWithContentsOfFile(writeSineWave(folder, c.file, c.seconds));
        ASSERT_TRUE(player);
        // The player was never started, so the position reported comes from the seek alone.
        player->setCurrentTime(c.seek);
        EXPECT_NEAR(player->currentTime(), c.at, 1e-6);
    }
}

TEST_F(AudioPlayerTest, AnInterruptionPausesAPlayingPlayerAndTellsItsDelegate)
{
    auto playing = AudioPlayer::createWithContentsOfFile(writeSineWave(folder, "a.wav", 5.0));
    auto idle = AudioPlayer::createWithContentsOfFile(writeSineWave(folder, "b.wav", 5.0));
    ASSERT_TRUE(playing && idle);
    // A delegate of its own for the idle player shows which of the two was told.
    RecordingDelegate idleDelegate;
    playing->setDelegate(&delegate);
    idle->setDelegate(&idleDelegate);
    playing->play();

    tesmo::AudioSession& session = tesmo::AudioSession::sharedInstance();
    session.raiseInterruptionBegin();
    // Raising the interruption only queues the work, so the player keeps going until the queue is
    // drained.
    EXPECT_TRUE(playing->isPlaying());
    MainThreadQueue::getInstance().drain();
    EXPECT_FALSE(playing->isPlaying());
    session.raiseInterruptionEnd();
    MainThreadQueue::getInstance().drain();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"begin", "end"}));
    // A player that was not playing is told neither of the beginning nor of the end.
    EXPECT_TRUE(idleDelegate.events.empty());
}

} // namespace
