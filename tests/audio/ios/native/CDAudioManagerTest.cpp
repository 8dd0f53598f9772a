/*
 * Checks how the audio manager deals with the audio session, background music and interruptions.
 * The tests play the part of the system: they set flags on the session singleton, raise
 * interruption signals and drain the main thread queue, then look at the manager, the current
 * OpenAL context and the music player. Session, manager and queue are shared by the whole process,
 * so the order of setup matters, above all that session flags are set before the manager is first
 * asked for.
 */
#include "audio/ios/native/CDAudioManager.h"

#include "audio/ios/AudioTestSupport.h"
#include "audio/ios/native/CDSoundEngine.h"
#include "audio/ios/native/SimpleAudioEngine.h"
#include "platform/FileUtils.h"

#include <AL/alc.h>

#include <thread>
#include <vector>

namespace
{

using audio::native::CDAudioManager;
using audio::native::kNoSourceAvailable;
using tesmo::AudioSession;
using tesmo::MainThreadQueue;
using namespace tesmo::test;
using namespace std::chrono_literals;

class CDAudioManagerTest : public audio::test::AudioTest
{
protected:
    // The same singleton the manager talks to, so flags set here steer the manager and counters
    // read here record what it did.
    AudioSession& session = AudioSession::sharedInstance();

    // Raises the signal and drains the queue at once, so that reactions posted to the main thread
    // have run before the test looks at the result.
    static void interrupt()
    {
        AudioSession::sharedInstance().raiseInterruptionBegin();
        MainThreadQueue::getInstance().drain();
    }

    static void endInterruption()
    {
        AudioSession::sharedInstance().raiseInterruptionEnd();
        MainThreadQueue::getInstance().drain();
    }
};

// Each round needs a new manager, because the category is expected to follow the state of the
// session at creation. That is why the round resets the session, sets the flag, and only then
// calls sharedManager, and why it finishes with end.
TEST_F(CDAudioManagerTest, ChoosesTheCategoryFromWhetherOtherAudioPlays)
{
    struct Case
    {
        bool otherAudio;
        AudioSession::Category category;
        bool willPlay;
    };
    for (const Case& c : {Case{false, AudioSession::Category::SoloAmbient, true},
                          Case{true, AudioSession::Category::Ambient, false}})
    {
        SCOPED_TRACE(c.otherAudio ? "other audio" : "no other audio");
        session.reset();
        session.setOtherAudioPlaying(c.otherAudio);
        CDAudioManager* manager = CDAudioManager::sharedManager();
        EXPECT_EQ(manager->mode(), audio::native::kAMM_FxPlusMusicIfNoOtherAudio);
        EXPECT_EQ(manager->audioSessionCategory(), c.category);
        EXPECT_EQ(session.category(), c.category);
        EXPECT_EQ(manager->willPlayBackgroundMusic(), c.willPlay);
        EXPECT_EQ(session.delegate(), manager);
        EXPECT_FALSE(session.isActive()); // choosing the category does not activate the session
        CDAudioManager::end();
        // Ending the manager must also take it off the session, or the session would keep a
        // pointer to a manager that is gone.
        EXPECT_EQ(session.delegate(), nullptr);
    }
}

// The music is loaded, so a player exists, but no call may start it while other audio plays, not
// even an explicit resume.
TEST_F(CDAudioManagerTest, WhileOtherAudioPlaysNothingStartsTheMusic)
{
    session.setOtherAudioPlaying(true);
    CDAudioManager* manager = CDAudioManager::sharedManager();
    const std::string music = writeSineWave(folder, "music.wav", 3.0);
    manager->playBackgroundMusic(music, true);
    ASSERT_NE(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->playBackgroundMusic(music, true);
    manager->preloadBackgroundMusic(music);
    manager->rewindBackgroundMusic();
    manager->pauseBackgroundMusic();
    manager->resumeBackgroundMusic();
    // Gives a player started by mistake time to move on; the exact 0.0 below would then fail even
    // if it had stopped again without rewinding.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer()->currentTime(), 0.0);
}

// The path stays the same while the content grows from one second to two, so the duration tells
// which version is loaded. The player is fetched anew for each check, since a reload may replace
// it.
TEST_F(CDAudioManagerTest, MusicWrittenAgainInPlaceIsReadAgainAfterAPurgeOnly)
{
    CDAudioManager* manager = CDAudioManager::sharedManager();
    const std::string music = writeSineWave(folder, "music.wav", 1.0);
    manager->preloadBackgroundMusic(music);
    ASSERT_NE(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_NEAR(manager->backgroundMusic()->audioSourcePlayer()->duration(), 1.0, 0.01);

    writeSineWave(folder, "music.wav", 2.0);
    manager->preloadBackgroundMusic(music);
    EXPECT_NEAR(manager->backgroundMusic()->audioSourcePlayer()->duration(), 1.0, 0.01)
        << "no purge, no look at the file";
    tesmo::FileUtils::getInstance()->purgeCachedEntries();
    manager->preloadBackgroundMusic(music);
    ASSERT_NE(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_NEAR(manager->backgroundMusic()->audioSourcePlayer()->duration(), 2.0, 0.01);
}

// The context pointer is saved first because the end of the interruption must bring back that same
// context, not a new one; buffers and sources belong to the existing one.
TEST_F(CDAudioManagerTest, AnInterruptionTakesTheContextAwayAndItsEndBringsItBack)
{
    CDAudioManager* manager = CDAudioManager::sharedManager();
    ALCcontext* context = manager->soundEngine()->openALContext();
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(alcGetCurrentContext(), context);

    interrupt();
    EXPECT_TRUE(manager->isInterrupted());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    interrupt(); // a second begin changes nothing
    EXPECT_TRUE(manager->isInterrupted());

    endInterruption();
    EXPECT_FALSE(manager->isInterrupted());
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_TRUE(session.isActive());
    EXPECT_TRUE(manager->isAudioSessionActive());
    // Two begins were raised but one end is enough, and it activates the session a single time.
    EXPECT_EQ(session.activationAttempts(), 1);
}

// Eleven attempts are the first one plus ten retries, with a sleep of 500 ms before each retry.
// Replacing the sleep function records the delays and saves the five seconds they would really
// take.
TEST_F(CDAudioManagerTest, ARefusedReactivationIsTriedElevenTimes)
{
    std::vector<std::chrono::milliseconds> sleeps;
    CDAudioManager::setRetrySleep([&sleeps](std::chrono::milliseconds delay) { sleeps.push_back(delay); });
    CDAudioManager* manager = CDAudioManager::sharedManager();
    interrupt();
    session.setActivationRefused(true);
    endInterruption();
    EXPECT_EQ(session.activationAttempts(), 11);
    EXPECT_EQ(sleeps, std::vector<std::chrono::milliseconds>(10, 500ms));
    EXPECT_FALSE(manager->isInterrupted());
    // OpenAL comes back even though the session stayed inactive.
    EXPECT_EQ(alcGetCurrentContext(), manager->soundEngine()->openALContext());

    // Activation that succeeds on the third try stops there.
    session.reset();
    sleeps.clear();
    interrupt();
    session.setActivationRefused(true);
    // The second sleep lifts the refusal: attempt one fails, sleep, attempt two fails, sleep,
    // attempt three succeeds. The session was reset before, so the count starts again from zero.
    CDAudioManager::setRetrySleep(
        [&](std::chrono::milliseconds delay)
        {
            sleeps.push_back(delay);
            if (sleeps.size() == 2)
                session.setActivationRefused(false);
        });
    endInterruption();
    EXPECT_EQ(session.activationAttempts(), 3);
}

// No end of the interruption is raised here, so the recovery must come from the failed play
// itself. The effect is loaded beforehand, which leaves the absent context as the reason for the
// failure.
TEST_F(CDAudioManagerTest, AnEffectPlayedWithoutAContextRestoresIt)
{
    auto* engine = audio::native::SimpleAudioEngine::sharedEngine();
    const std::string effect = writeSineWave(folder, "fx.wav", 0.1, 1, 22050);
    engine->preloadEffect(effect);
    CDAudioManager* manager = engine->audioManager();
    interrupt();
    ASSERT_EQ(alcGetCurrentContext(), nullptr);

    // The play fails and is not retried, but the next one works.
    EXPECT_EQ(engine->playEffect(effect, false, 1.0f, 0.0f, 1.0f), kNoSourceAvailable);
    EXPECT_FALSE(manager->isInterrupted());
    EXPECT_EQ(alcGetCurrentContext(), manager->soundEngine()->openALContext());
    EXPECT_NE(engine->playEffect(effect, false, 1.0f, 0.0f, 1.0f), kNoSourceAvailable);
}

// A pause made during the interruption, when the music is already silent, must still count.
// Otherwise the end of the interruption would start music the game wanted quiet; a later resume
// has to work as usual.
TEST_F(CDAudioManagerTest, MusicInterruptedWhilePlayingGoesOnUnlessTheGamePausedIt)
{
    CDAudioManager* manager = CDAudioManager::sharedManager();
    manager->playBackgroundMusic(writeSineWave(folder, "music.wav", 5.0), true);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());

    interrupt();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    endInterruption();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    interrupt();
    manager->pauseBackgroundMusic();
    endInterruption();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->resumeBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

// The interruption must restart only music that was playing when it began, and stopped music was
// not.
TEST_F(CDAudioManagerTest, StoppedMusicStaysStoppedThroughAnInterruption)
{
    CDAudioManager* manager = CDAudioManager::sharedManager();
    manager->playBackgroundMusic(writeSineWave(folder, "music.wav", 5.0), true);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());
    manager->stopBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    interrupt();
    endInterruption();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

// The 0.2 second sound plays once and ends by itself. Its end shows up in two steps, first as a
// player that no longer plays and then as a notice waiting in the queue, so the test waits for
// both before draining.
TEST_F(CDAudioManagerTest, FinishedMusicIsReportedOnTheMainThreadAndIgnored)
{
    CDAudioManager* manager = CDAudioManager::sharedManager();
    manager->playBackgroundMusic(writeSineWave(folder, "short.wav", 0.2), false);
    ASSERT_TRUE(waitUntil([&] { return !manager->isBackgroundMusicPlaying(); }));
    ASSERT_TRUE(waitUntil([] { return MainThreadQueue::getInstance().pendingCount() > 0; }));
    EXPECT_GE(MainThreadQueue::getInstance().drain(), 1u);
    // Ending the manager with a notice still queued leaves it harmless.
    manager->playBackgroundMusic(folder.path("short.wav"), false);
    // The notice must already be queued when the manager ends, or the drain below would have
    // nothing to prove.
    ASSERT_TRUE(waitUntil([] { return MainThreadQueue::getInstance().pendingCount() > 0; }));
    CDAudioManager::end();
    MainThreadQueue::getInstance().drain();
}

} // namespace
