#pragma once

#include <string>

namespace audio
{

// Where an audio file name leads: the full path, or the name itself when nothing better is known.
std::string resolveAudioPath(const char* name);

// The engine's whole audio interface: one background-music track and any number of short effects.
// Effect ids are the source that plays the effect, or 267312043 (not started: the file did not load
// or the sound engine does not work) or 267313068 (no source, or starting it failed); sources are
// reused in turn, so an old id may address a newer effect. Main thread only.
class SimpleAudioEngine
{
public:
    static SimpleAudioEngine* getInstance();
    // Deletes the instance and shuts the audio down; the next call builds everything anew.
    static void end();

    virtual ~SimpleAudioEngine();

    // A new file is loaded without playing; the file already loaded restarts from the beginning.
    virtual void preloadBackgroundMusic(const char* filePath);
    virtual void playBackgroundMusic(const char* filePath, bool loop = false);
    // The release-data flag makes no difference.
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    // Whether background music may play in the current audio-session mode.
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    // Clamped to 0.0-1.0; not-a-number gives 1.0.
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    // Clamped to 0.0-1.0; not-a-number gives 1.0.
    virtual void setEffectsVolume(float volume);
    virtual unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f,
                                    float pan = 0.0f, float gain = 1.0f);
    virtual void pauseEffect(unsigned int soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(unsigned int soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(unsigned int soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* filePath);
    virtual void unloadEffect(const char* filePath);

protected:
    SimpleAudioEngine();
};

} // namespace audio
