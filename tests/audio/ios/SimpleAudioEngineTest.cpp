/*
 * Drives the sound facade as a game would, with sine waves written to the test's own folder, and
 * checks what it answers. The first call to engine() builds the engine, so a test that changes the
 * output device or the audio session does so before that call; the fixture's TearDown ends it.
 * Effects are judged by the ids playEffect answers, music by isBackgroundMusicPlaying and by the
 * position and volume of the player underneath. Sound runs in real time, so sleeps, file lengths
 * and limits have to fit one another. Other tests count logged lines, one through a child process,
 * or resolve paths without an engine.
 */
#include "audio/ios/SimpleAudioEngine.h"

#include "audio/ios/AudioTestSupport.h"
#include "audio/ios/native/CDBufferManager.h"
#include "audio/ios/native/CDSoundEngine.h"
#include "audio/ios/native/SimpleAudioEngine.h"
#include "platform/FileUtils.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{

using audio::SimpleAudioEngine;
using audio::native::CDAudioManager;
using namespace tesmo::test;
using namespace std::chrono_literals;

// What playEffect answers when nothing starts: the tests below expect it for a missing file, a
// null path and an output device that does not open.
constexpr unsigned int kNotStarted = 267312043;
// A further value that a started effect must not answer, so differing from kNotStarted alone is
// not taken as proof of a start.
constexpr unsigned int kNoSource = 267313068;

class SimpleAudioEngineTest : public audio::test::AudioTest
{
protected:
    SimpleAudioEngine* engine() { return SimpleAudioEngine::getInstance(); }
    // Looked up afresh on each call, because end() makes the next call build a new manager and a
    // player kept from before would belong to the old one. Callers must expect null, as
    // musicTime() does.
    static tesmo::AudioPlayer* musicPlayer()
    {
        return CDAudioManager::sharedManager()->backgroundMusic()->audioSourcePlayer();
    }
    // Where the music is, in seconds; -1 without a music player.
    static double musicTime() { return musicPlayer() ? musicPlayer()->currentTime() : -1.0; }
    // Short enough to end by itself within a test. The file is written at once and its path
    // answered, so a test can delete it afterwards to tell a loaded sound from one read again.
    std::string effect(const std::string& name) { return writeSineWave(folder, name, 0.1, 1, 22050); }
};

TEST_F(SimpleAudioEngineTest, ClampsVolumes)
{
    // NaN compares false with every number, so its result depends on how the clamp is written;
    // here it has to come out as full volume. Minus infinity goes to silence like other negative
    // values.
    const std::pair<float, float> cases[] = {
        {1.7f, 1.0f}, {1.0f, 1.0f}, {0.4f, 0.4f}, {0.0f, 0.0f}, {-0.2f, 0.0f}, {NAN, 1.0f}, {-INFINITY, 0.0f},
    };
    for (const auto& [volume, expected] : cases)
    {
        SCOPED_TRACE(volume);
        // Both volumes go through the same table, and the music volume is set while no music is
        // loaded, so the getter has to answer from what the engine keeps itself.
        engine()->setEffectsVolume(volume);
        EXPECT_FLOAT_EQ(engine()->getEffectsVolume(), expected);
        engine()->setBackgroundMusicVolume(volume);
        EXPECT_FLOAT_EQ(engine()->getBackgroundMusicVolume(), expected);
    }
}

TEST_F(SimpleAudioEngineTest, PlaysEffectsAndLoadsEachFileOnce)
{
    EXPECT_EQ(engine()->playEffect(folder.path("missing.wav").c_str()), kNotStarted);
    EXPECT_EQ(engine()->playEffect(nullptr), kNotStarted);

    const std::string hit = effect("hit.wav");
    const unsigned int first = engine()->playEffect(hit.c_str());
    EXPECT_NE(first, kNotStarted);
    EXPECT_NE(first, kNoSource);
    // With the file gone, the second play can succeed only from the samples loaded by the first.
    std::filesystem::remove(hit);
    const unsigned int second = engine()->playEffect(hit.c_str(), true, 1.5f, -0.5f, 0.5f);
    EXPECT_NE(second, kNotStarted);
    // Two plays of one file share its loaded samples but get ids of their own, so pausing or
    // stopping one does not mean the other.
    EXPECT_NE(second, first);
    engine()->pauseEffect(second);
    engine()->resumeEffect(second);
    engine()->stopEffect(second);
    // A game may hand back the id of a play that was refused; stopping it must do no harm.
    engine()->stopEffect(kNotStarted);

    // Unloading forgets the file: it must load again, into the freed id.
    auto* buffers = audio::native::SimpleAudioEngine::sharedEngine()->bufferManager();
    const std::string boom = effect("boom.wav");
    engine()->preloadEffect(boom.c_str());
    // With false the lookup does not load: after the unload it answers -1 although the file is
    // still on disk. The id is noted here to compare with the one given after loading again.
    const int boomId = buffers->bufferForFile(boom, false);
    ASSERT_GE(boomId, 0);
    engine()->unloadEffect(boom.c_str());
    EXPECT_EQ(buffers->bufferForFile(boom, false), -1);
    EXPECT_NE(engine()->playEffect(boom.c_str()), kNotStarted);
    EXPECT_EQ(buffers->bufferForFile(boom, false), boomId);
}

TEST_F(SimpleAudioEngineTest, EndBuildsEverythingAnewOnTheNextCall)
{
    // Must exist before the first call to engine(), or the first manager's notification would be
    // missed and the counts below would be one too low.
    NotificationCounter created(audio::native::kCDN_AudioManagerInitialised);
    const std::string hit = effect("hit.wav");
    EXPECT_NE(engine()->playEffect(hit.c_str()), kNotStarted);
    // A value other than the default, so that reading 1.0 at the end proves the old engine's
    // settings are gone.
    engine()->setEffectsVolume(0.3f);
    EXPECT_EQ(created.count, 1);

    SimpleAudioEngine::end();
    SimpleAudioEngine::end(); // ending twice is harmless
    std::filesystem::remove(hit);
    // The file was deleted above, so a sound surviving from the first engine would show up here as
    // a started effect.
    EXPECT_EQ(engine()->playEffect(hit.c_str()), kNotStarted); // a new buffer manager must load it again
    EXPECT_EQ(created.count, 2);
    EXPECT_FLOAT_EQ(engine()->getEffectsVolume(), 1.0f);
}

TEST_F(SimpleAudioEngineTest, PreloadingANewFileDoesNotPlayItButTheLoadedFileRestarts)
{
    const std::string music = writeSineWave(folder, "music.wav", 5.0);
    engine()->preloadBackgroundMusic(music.c_str());
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(engine()->isBackgroundMusicPlaying());
    EXPECT_TRUE(engine()->willPlayBackgroundMusic());

    engine()->playBackgroundMusic(music.c_str());
    // The position has to pass 0.5 s first: a reading below 0.3 s afterwards can then come only
    // from a restart, not from music that simply went on.
    ASSERT_TRUE(waitUntil([] { return musicTime() > 0.5; }));
    engine()->playBackgroundMusic(music.c_str());
    EXPECT_LT(musicTime(), 0.3);
    // The lower bound rules out the -1 that musicTime() gives without a player, which would pass
    // the check above.
    EXPECT_GE(musicTime(), 0.0);
    EXPECT_TRUE(engine()->isBackgroundMusicPlaying());

    ASSERT_TRUE(waitUntil([] { return musicTime() > 0.5; }));
    engine()->stopBackgroundMusic(true);
    EXPECT_FALSE(engine()->isBackgroundMusicPlaying());
    // Unlike the first preload, which only loaded the file, preloading the same file again starts
    // it from the beginning, even after a stop.
    engine()->preloadBackgroundMusic(music.c_str());
    EXPECT_LT(musicTime(), 0.3);
    EXPECT_GE(musicTime(), 0.0);
    EXPECT_TRUE(engine()->isBackgroundMusicPlaying());

    engine()->stopBackgroundMusic(false);
    EXPECT_FALSE(engine()->isBackgroundMusicPlaying());
    // Rewinding also starts music that was stopped with false, so it is more than a change of
    // position.
    engine()->rewindBackgroundMusic();
    EXPECT_TRUE(engine()->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudioEngineTest, AVolumeSetBeforeAnyMusicAppliesToTheFirstFile)
{
    engine()->setBackgroundMusicVolume(0.3f);
    engine()->playBackgroundMusic(writeSineWave(folder, "music.wav", 1.0).c_str());
    ASSERT_NE(musicPlayer(), nullptr);
    // Asked of the player itself as well as the engine: the engine could answer 0.3 from its own
    // record while the new player sounds at full volume.
    EXPECT_FLOAT_EQ(musicPlayer()->volume(), 0.3f);
    EXPECT_FLOAT_EQ(engine()->getBackgroundMusicVolume(), 0.3f);
}

TEST_F(SimpleAudioEngineTest, ResumeContinuesAfterPauseButNotAfterStop)
{
    engine()->playBackgroundMusic(writeSineWave(folder, "music.wav", 5.0).c_str(), true);
    ASSERT_TRUE(waitUntil([] { return musicTime() > 0.4; }));
    engine()->pauseBackgroundMusic();
    EXPECT_FALSE(engine()->isBackgroundMusicPlaying());
    std::this_thread::sleep_for(100ms);
    const double paused = musicTime();
    engine()->resumeBackgroundMusic();
    EXPECT_TRUE(engine()->isBackgroundMusicPlaying());
    std::this_thread::sleep_for(100ms);
    // Shows that resuming goes on from the pause. The music was past 0.4 s; had it started again,
    // the 100 ms sleep would have brought it to only about 0.1 s.
    EXPECT_GE(musicTime(), paused);

    engine()->stopBackgroundMusic();
    engine()->resumeBackgroundMusic();
    // Gives a wrongly resumed player time to start before it is asked.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(engine()->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudioEngineTest, LoopsOnlyWhenAsked)
{
    const std::string music = writeSineWave(folder, "short.wav", 0.3);
    engine()->playBackgroundMusic(music.c_str(), true);
    // One second is more than three lengths of the 0.3 s file, so music still playing then must
    // have looped.
    std::this_thread::sleep_for(1000ms);
    EXPECT_TRUE(engine()->isBackgroundMusicPlaying());

    engine()->stopBackgroundMusic();
    engine()->playBackgroundMusic(music.c_str(), false);
    // Without this check, music that failed to start would satisfy the wait for its end below.
    EXPECT_TRUE(engine()->isBackgroundMusicPlaying());
    EXPECT_TRUE(waitUntil([this] { return !engine()->isBackgroundMusicPlaying(); }));
}

TEST_F(SimpleAudioEngineTest, MusicGoesOnWithoutUnderrunWhileNoFrameRuns)
{
    engine()->playBackgroundMusic(writeSineWave(folder, "music.wav", 3.0).c_str());
    ASSERT_NE(musicPlayer(), nullptr);
    // The test thread sleeps here, so nothing that depends on it can feed the player. After 2 s
    // the 3 s file is still running, and the limit of 1.5 s leaves half a second for a slow start.
    std::this_thread::sleep_for(2000ms);
    EXPECT_TRUE(engine()->isBackgroundMusicPlaying());
    EXPECT_GE(musicTime(), 1.5);
    EXPECT_EQ(musicPlayer()->underrunCount(), 0);
}

TEST_F(SimpleAudioEngineTest, EffectControlsLeaveTheMusicAlone)
{
    engine()->setBackgroundMusicVolume(0.5f);
    engine()->playBackgroundMusic(writeSineWave(folder, "music.wav", 5.0).c_str(), true);
    // Looping, so the effect is still there when the calls below change, pause, resume and stop
    // it.
    engine()->playEffect(effect("fx.wav").c_str(), true);
    engine()->setEffectsVolume(0.0f);
    engine()->pauseAllEffects();
    engine()->resumeAllEffects();
    engine()->stopAllEffects();
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(engine()->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(engine()->getBackgroundMusicVolume(), 0.5f);
}

TEST_F(SimpleAudioEngineTest, WithoutAnOutputDeviceEverythingIsQuiet)
{
    // Named before the first call to engine(), so the engine meets the missing device when it is
    // built. The calls below must then do nothing audible, while the volume is still remembered.
    tesmo::AudioOutputDevice::setDeviceName("no such output");
    EXPECT_EQ(engine()->playEffect(effect("fx.wav").c_str()), kNotStarted);
    engine()->playBackgroundMusic(writeSineWave(folder, "music.wav", 1.0).c_str(), true);
    EXPECT_FALSE(engine()->isBackgroundMusicPlaying());
    engine()->pauseBackgroundMusic();
    engine()->resumeBackgroundMusic();
    engine()->rewindBackgroundMusic();
    engine()->stopAllEffects();
    engine()->setEffectsVolume(0.5f);
    EXPECT_FLOAT_EQ(engine()->getEffectsVolume(), 0.5f);
}

// Reads in binary, so the text is compared byte for byte. A file that cannot be opened gives an
// empty string.
std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts matches that do not overlap, as each search starts behind the last match: "aa" is found
// twice in "aaaa". The part searched for must not be empty, since the search would then stay in
// place.
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The line that says the sound is off for the device asked for, in a process whose OpenAL drivers
// are those of ALSOFT_DRIVERS.
std::string soundOffLine(const std::string& device)
{
    // Read from this process's environment, so the expected line fits however the tests were
    // started; unset or empty, the words about drivers are left out.
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    return "tesmo: audio: no sound device (OpenAL could not open " +
           (device.empty() ? std::string("the default output device")
                           : "the output device \"" + device + "\"") +
           (drivers != nullptr && *drivers != '\0' ? std::string(" with ALSOFT_DRIVERS=") + drivers : "") +
           "); sound is off\n";
}

// What a game does with sound in a few frames, with sound off: the effects give the refusal id
// (the engine could load nothing into a device), the music never plays.
void askForSoundRepeatedly(SimpleAudioEngine* engine, const std::string& effectFile,
                           const std::string& musicFile)
{
    // Each round asks for sound three times, so two calls of this function make 18 requests,
    // against which a single logged line is expected.
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(engine->playEffect(effectFile.c_str()), kNotStarted);
        engine->preloadEffect(effectFile.c_str());
        engine->playBackgroundMusic(musicFile.c_str(), true);
        EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    }
}

// The sound being off is named once with the device asked for, however often the game asks for
// sound, an engine started again included; naming another device tries again and names it anew.
TEST_F(SimpleAudioEngineTest, WithoutAnOutputDeviceOneLineSaysTheSoundIsOff)
{
    const std::string effectFile = effect("fx.wav");
    const std::string musicFile = writeSineWave(folder, "music.wav", 1.0);
    tesmo::AudioOutputDevice::setDeviceName("no such output");
    ::testing::internal::CaptureStdout();
    askForSoundRepeatedly(engine(), effectFile, musicFile);
    SimpleAudioEngine::end();
    askForSoundRepeatedly(engine(), effectFile, musicFile);
    std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(occurrences(logged, soundOffLine("no such output")), 1u) << logged;
    // The expected line holds "audio:" once itself, so a count of one also means that no
    // differently worded line of that kind was logged.
    EXPECT_EQ(occurrences(logged, "audio:"), 1u) << logged;

    SimpleAudioEngine::end();
    tesmo::AudioOutputDevice::setDeviceName("");
    ::testing::internal::CaptureStdout();
    // Captured together with the failure that follows, so the count of one below also shows that a
    // device that opens logs no such line.
    EXPECT_NE(engine()->playEffect(effectFile.c_str()), kNotStarted) << "a device that opens plays";
    SimpleAudioEngine::end();
    tesmo::AudioOutputDevice::setDeviceName("another missing output");
    askForSoundRepeatedly(engine(), effectFile, musicFile);
    logged = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(occurrences(logged, soundOffLine("another missing output")), 1u) << logged;
    EXPECT_EQ(occurrences(logged, "audio:"), 1u) << logged;
}

// OpenAL's drivers are chosen once per process, so this runs again as a child whose OpenAL has
// none that exist and writes its own warnings: the engine names the sound being off once, and
// OpenAL is asked for a device once, so its own lines do not repeat either.
TEST_F(SimpleAudioEngineTest, WithDriversThatDoNotExistTheDeviceIsAskedForOnce)
{
    constexpr const char* kChildMark = "TESMO_AUDIO_NO_DRIVER_CHILD";
    if (std::getenv(kChildMark) != nullptr)
    {
        // The child's share of the test. A failed expectation in here makes the child's exit
        // status nonzero, which the parent checks; the return keeps the child from starting a
        // child of its own.
        askForSoundRepeatedly(engine(), effect("fx.wav"), writeSineWave(folder, "music.wav", 1.0));
        return;
    }
    const std::string output = folder.path("child-output.txt");
    ASSERT_EQ(audio::test::runCurrentTestInChild(
                  kChildMark,
                  {std::string(kChildMark) + "=1", "ALSOFT_DRIVERS=no-such-driver", "ALSOFT_LOGLEVEL=2"},
                  output),
              0)
        << readWhole(output);
    const std::string logged = readWhole(output);
    // Spelled out instead of built by soundOffLine(), which would read ALSOFT_DRIVERS from the
    // parent, while the line was written under the child's setting.
    EXPECT_EQ(
        occurrences(logged,
                    "tesmo: audio: no sound device (OpenAL could not open the default output device with "
                    "ALSOFT_DRIVERS=no-such-driver); sound is off\n"),
        1u)
        << logged;
    EXPECT_EQ(occurrences(logged, "Error generated on device"), 1u) << logged;
}

TEST_F(SimpleAudioEngineTest, WithOtherAudioPlayingANewFileLoadsWithoutPlaying)
{
    // Set before the first call to engine(), so other audio is already playing when the engine is
    // built; by the time that call has answered, the session must be Ambient.
    tesmo::AudioSession::sharedInstance().setOtherAudioPlaying(true);
    EXPECT_FALSE(engine()->willPlayBackgroundMusic());
    EXPECT_EQ(tesmo::AudioSession::sharedInstance().category(), tesmo::AudioSession::Category::Ambient);
    engine()->playBackgroundMusic(writeSineWave(folder, "music.wav", 1.0).c_str(), true);
    // A player that exists but is silent tells music loaded and held back from music that failed
    // to load.
    EXPECT_NE(musicPlayer(), nullptr);
    EXPECT_FALSE(engine()->isBackgroundMusicPlaying());
    // Effects still play.
    EXPECT_NE(engine()->playEffect(effect("fx.wav").c_str()), kNotStarted);
}

TEST(ResolveAudioPath, ResolvesAlongTheSearchPaths)
{
    auto* files = tesmo::FileUtils::getInstance();
    // The search paths belong to the whole process, so they are saved here and put back below. The
    // checks between are expectations, not assertions, so a failing one does not skip the cleaning
    // up.
    const auto savedPaths = files->getSearchPaths();
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "tesmo-audio-paths";
    std::filesystem::create_directories(root / "sounds");
    // The content does not matter: resolving looks for the file and does not decode it.
    std::ofstream(root / "sounds" / "a.wav") << "x";
    files->setSearchPaths({root.string() + "/"});

    EXPECT_EQ(audio::resolveAudioPath("sounds/a.wav"), (root / "sounds" / "a.wav").string());
    // A name found on no search path comes back unchanged, while null becomes an empty string.
    EXPECT_EQ(audio::resolveAudioPath("sounds/missing.wav"), "sounds/missing.wav");
    EXPECT_EQ(audio::resolveAudioPath(""), "");
    EXPECT_EQ(audio::resolveAudioPath(nullptr), "");

    files->setSearchPaths(savedPaths);
    files->purgeCachedEntries();
    std::filesystem::remove_all(root);
}

} // namespace
