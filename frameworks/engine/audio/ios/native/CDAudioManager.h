#pragma once

#include "audio/ios/native/CDLongAudioSource.h"
#include "platform/linux/AudioSession.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace audio::native
{

class CDSoundEngine;

// Posted once each time the shared manager is created.
inline constexpr const char* kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";

// The mode in which background music yields to other audio: with other audio playing the category
// is Ambient and the music may not play, otherwise SoloAmbient and it may.
inline constexpr int kAMM_FxPlusMusicIfNoOtherAudio = 2;

// The shared object behind the audio facade: it owns the effects' sound engine and the background
// music source, chooses the audio-session category at creation, and keeps OpenAL working across
// audio-session interruptions. Main thread only.
class CDAudioManager : public CDLongAudioSourceDelegate, public tesmo::AudioSessionDelegate
{
public:
    using SleepFunction = std::function<void(std::chrono::milliseconds)>;

    static CDAudioManager* sharedManager();
    // The instance if one exists; never creates one.
    static CDAudioManager* existingManager();
    static void end();
    // How the activation retries after an interruption wait; null restores real sleeping.
    static void setRetrySleep(SleepFunction sleep);

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;

    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }
    CDLongAudioSource* backgroundMusic() const { return _backgroundMusic; }
    CDSoundEngine* soundEngine() const { return _soundEngine.get(); }
    int mode() const { return _mode; }
    tesmo::AudioSession::Category audioSessionCategory() const { return _audioSessionCategory; }
    bool isInterrupted() const { return _interrupted; }
    bool isAudioSessionActive() const { return _audioSessionActive; }

    // Only kAMM_FxPlusMusicIfNoOtherAudio is known; other modes change nothing.
    void setMode(int mode);
    bool isOtherAudioPlaying() const;
    bool audioSessionSetCategory(tesmo::AudioSession::Category category);
    bool audioSessionSetActive(bool active);

    void beginInterruption() override;
    void endInterruption() override;
    void badAlContextHandler();
    void cdAudioSourceDidFinishPlaying(CDLongAudioSource* source) override;

private:
    explicit CDAudioManager(int mode);
    ~CDAudioManager() override;
    CDAudioManager(const CDAudioManager&) = delete;
    CDAudioManager& operator=(const CDAudioManager&) = delete;

    bool activateAfterInterruption();
    void restoreOpenALContext();

    std::unique_ptr<CDSoundEngine> _soundEngine;
    CDLongAudioSource* _backgroundMusic = nullptr;
    std::vector<std::unique_ptr<CDLongAudioSource>> _audioSourceChannels;
    tesmo::AudioSession::Category _audioSessionCategory = tesmo::AudioSession::Category::SoloAmbient;
    int _mode = kAMM_FxPlusMusicIfNoOtherAudio;
    bool _willPlayBackgroundMusic = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
};

} // namespace audio::native
