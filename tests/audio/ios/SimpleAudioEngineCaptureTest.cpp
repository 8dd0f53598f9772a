#include "audio/ios/SimpleAudioEngine.h"

#include "audio/ios/AudioTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace
{

using audio::SimpleAudioEngine;
using namespace tesmo::test;
using namespace std::chrono_literals;

// Names the file a child run of the test records into.
constexpr const char* kCaptureVariable = "TESMO_AUDIO_CAPTURE";

// Tests that listen to what the output device played. OpenAL reads its configuration once per process,
// so the test runs itself again as a child process whose OpenAL writes its output to a wave file,
// then examines that file.
class SimpleAudioEngineCaptureTest : public audio::test::AudioTest
{
protected:
    static bool isRecordingChild() { return std::getenv(kCaptureVariable) != nullptr; }

    // Runs this test in a child process with OpenAL's wave-file output; answers its exit status.
    int recordInChild(const std::string& capture)
    {
        const std::string config = folder.path("alsoft.conf");
        std::ofstream(config) << "[general]\ndrivers=wave\n[wave]\nfile=" << capture << "\n";
        return audio::test::runCurrentTestInChild(
            kCaptureVariable,
            {"ALSOFT_CONF=" + config, "ALSOFT_DRIVERS=wave", std::string(kCaptureVariable) + "=" + capture});
    }

    // Peak level of the first channel in windows of 50 ms, for the windows that are not silent.
    static std::vector<float> loudWindowPeaks(const std::string& capture)
    {
        SF_INFO info{};
        SNDFILE* file = sf_open(capture.c_str(), SFM_READ, &info);
        if (!file)
            return {};
        std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
        sf_readf_float(file, samples.data(), info.frames);
        sf_close(file);
        const auto window = static_cast<size_t>(info.samplerate / 20);
        std::vector<float> peaks;
        for (size_t start = 0; start + window <= static_cast<size_t>(info.frames); start += window)
        {
            float peak = 0.0f;
            for (size_t i = start; i < start + window; ++i)
                peak = std::max(peak, std::fabs(samples[i * static_cast<size_t>(info.channels)]));
            if (peak > 0.01f)
                peaks.push_back(peak);
        }
        return peaks;
    }

    static float median(std::vector<float> values)
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0f : values[values.size() / 2];
    }
};

TEST_F(SimpleAudioEngineCaptureTest, MusicKeepsItsOwnVolumeWhileEffectsAreSilenced)
{
    if (isRecordingChild())
    {
        const std::string music = writeSineWave(folder, "music.wav", 5.0, 1, 44100, 0.5);
        const std::string effect = writeSineWave(folder, "fx.wav", 0.5, 1, 44100, 0.9);
        SimpleAudioEngine* engine = SimpleAudioEngine::getInstance();
        engine->setEffectsVolume(0.0f);
        engine->playEffect(effect.c_str(), true);
        engine->playBackgroundMusic(music.c_str());
        std::this_thread::sleep_for(700ms);
        engine->setBackgroundMusicVolume(0.5f);
        engine->pauseAllEffects();
        engine->stopAllEffects();
        std::this_thread::sleep_for(700ms);
        EXPECT_TRUE(engine->isBackgroundMusicPlaying());
        return; // ending the engine closes the output, which completes the file
    }

    const std::string capture = folder.path("mix.wav");
    ASSERT_EQ(recordInChild(capture), 0);
    const std::vector<float> peaks = loudWindowPeaks(capture);
    ASSERT_GE(peaks.size(), 20u);
    // The first windows hold the music at full volume, the last ones at half; the looping effect,
    // louder than the music, is never heard.
    const auto third = static_cast<long>(peaks.size() / 3);
    const float full = median({peaks.begin() + 2, peaks.begin() + third});
    const float half = median({peaks.end() - third, peaks.end() - 2});
    EXPECT_GT(full, 0.1f);
    EXPECT_NEAR(half / full, 0.5f, 0.06f);
}

} // namespace
