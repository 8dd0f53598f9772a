// Sound effects and music updated by cc.AssetsManager from a server on loopback, as a game gets
// them: the game's own files first on the search path, then two updates, the second into the same
// folder; a sound played by name after an update is the update's file, with nothing called by the
// game in between.

#include "audio/ios/AudioTestSupport.h"
#include "audio/ios/SimpleAudioEngine.h"
#include "audio/ios/native/CDBufferManager.h"
#include "audio/ios/native/CDSoundEngine.h"
#include "audio/ios/native/SimpleAudioEngine.h"
#include "extensions/AssetsManagerFixtures.h"
#include "platform/FileFixtures.h"
#include "platform/FileUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using tesmo::test::hotupdate::PackageEntry;

class UpdatedSounds : public tesmo::test::hotupdate::HotUpdateOn<audio::test::AudioTest>
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        savedPaths = tesmo::FileUtils::getInstance()->getSearchPaths();
        tesmo::FileUtils::getInstance()->setSearchPaths({game.path("")});
        manager = makeManager();
    }

    void TearDown() override
    {
        endUpdates();
        AudioTest::TearDown();
        tesmo::FileUtils::getInstance()->setSearchPaths(savedPaths);
        tesmo::FileUtils::getInstance()->purgeCachedEntries();
    }

    // A quarter second of 16-bit mono at 20 kHz per version: 10,000 bytes of samples per version.
    static std::string wave(int version)
    {
        tesmo::test::WaveSpec spec;
        spec.channels = 1;
        spec.sampleRate = 20000;
        const auto frames = static_cast<size_t>(5000 * version);
        const tesmo::test::Bytes bytes =
            tesmo::test::waveBytes(spec, tesmo::test::pcm16Bytes(tesmo::test::sineSamples(frames, 1, 20000, 440.0)));
        return {bytes.begin(), bytes.end()};
    }

    std::vector<PackageEntry> files(int version) const
    {
        return {{"sfx/e.wav", wave(version)}, {"music/m.wav", wave(version)}};
    }

    void update(int version)
    {
        serve("version " + std::to_string(version), tesmo::test::hotupdate::makePackage(files(version)));
        runUpdate(manager);
        ASSERT_EQ(_delegate.successes, 1) << "version " << version << " was not installed";
    }

    // The bytes of samples the effect played by name holds.
    static int effectBytes()
    {
        audio::SimpleAudioEngine::getInstance()->playEffect("sfx/e.wav");
        auto* native = audio::native::SimpleAudioEngine::sharedEngine();
        const int soundId = native->bufferManager()->bufferForFile(audio::resolveAudioPath("sfx/e.wav"), false);
        const auto* record = soundId >= 0 ? native->soundEngine()->bufferRecord(soundId) : nullptr;
        return record != nullptr ? static_cast<int>(record->size) : -1;
    }

    static tesmo::AudioPlayer* musicPlayer()
    {
        return audio::native::CDAudioManager::sharedManager()->backgroundMusic()->audioSourcePlayer();
    }

    // The seconds of the music played by name.
    static double musicSeconds()
    {
        audio::SimpleAudioEngine::getInstance()->playBackgroundMusic("music/m.wav", true);
        return musicPlayer() != nullptr ? musicPlayer()->duration() : -1.0;
    }

    tesmo::test::TempFolder game;
    std::vector<std::string> savedPaths;
    tesmo::extension::AssetsManager* manager = nullptr;
};

TEST_F(UpdatedSounds, EffectsAndMusicPlayedAfterEachUpdateAreItsFiles)
{
    for (const PackageEntry& file : files(1))
        tesmo::testing::writeBytes(game.path(file.name), file.content);
    ASSERT_EQ(effectBytes(), 10000);
    ASSERT_NEAR(musicSeconds(), 0.25, 1e-6);
    for (int version = 2; version <= 3; ++version)
    {
        SCOPED_TRACE("version " + std::to_string(version));
        ASSERT_NO_FATAL_FAILURE(update(version));
        EXPECT_EQ(effectBytes(), 10000 * version);
        EXPECT_NEAR(musicSeconds(), 0.25 * version, 1e-6);
    }
}

} // namespace
