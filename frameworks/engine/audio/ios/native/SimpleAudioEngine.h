#pragma once

#include <AL/al.h>

#include <memory>
#include <string>

namespace audio::native
{

class CDAudioManager;
class CDBufferManager;
class CDSoundEngine;

// The platform side of the audio facade: one shared object that forwards to the audio manager (music
// and session), its sound engine (effects) and a buffer manager over that engine (effect files).
// Main thread only.
class SimpleAudioEngine
{
public:
    static SimpleAudioEngine* sharedEngine();
    // Ends the audio manager and drops everything; the next call builds all of it anew.
    static void end();

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    bool willPlayBackgroundMusic() const;
    float backgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);
    float effectsVolume() const;
    void setEffectsVolume(float volume);

    // The source name that plays, or one of the sound engine's refusal values.
    ALuint playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain);
    void stopEffect(ALuint soundId);
    void pauseEffect(ALuint soundId);
    void resumeEffect(ALuint soundId);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);

    CDAudioManager* audioManager() const { return _audioManager; }
    CDSoundEngine* soundEngine() const { return _soundEngine; }
    CDBufferManager* bufferManager() const { return _bufferManager.get(); }

private:
    SimpleAudioEngine();
    ~SimpleAudioEngine();
    SimpleAudioEngine(const SimpleAudioEngine&) = delete;
    SimpleAudioEngine& operator=(const SimpleAudioEngine&) = delete;

    CDAudioManager* _audioManager;
    CDSoundEngine* _soundEngine;
    std::unique_ptr<CDBufferManager> _bufferManager;
};

} // namespace audio::native
