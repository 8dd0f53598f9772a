#pragma once

#include "core/Component.h"
#include "core/ObjectFactory.h"

#include <string>

namespace studio
{

// A scene object's sound: background music or an effect, through the audio engine. Leaving the
// stage stops the music (with its data) and every effect.
class ComAudio : public tesmo::Component
{
public:
    static tesmo::ObjectFactory::TInfo Type;

    static ComAudio* create();
    static tesmo::Ref* createInstance();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    // "CCBackgroundAudio" preloads its file and plays it at once; "CCComAudio" preloads an effect.
    bool serialize(void* record) override;

    void end();
    void preloadBackgroundMusic(const char* filePath);
    void playBackgroundMusic(const char* filePath, bool loop);
    void playBackgroundMusic(const char* filePath);
    // The component's own file and loop flag.
    void playBackgroundMusic();
    void stopBackgroundMusic(bool releaseData);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic();
    bool isBackgroundMusicPlaying();
    float getBackgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume();
    void setEffectsVolume(float volume);
    unsigned int playEffect(const char* filePath, bool loop);
    unsigned int playEffect(const char* filePath);
    unsigned int playEffect();
    void pauseEffect(unsigned int soundId);
    void pauseAllEffects();
    void resumeEffect(unsigned int soundId);
    void resumeAllEffects();
    void stopEffect(unsigned int soundId);
    void stopAllEffects();
    void preloadEffect(const char* filePath);
    void unloadEffect(const char* filePath);

    void setFile(const char* filePath);
    const char* getFile() const { return _filePath.c_str(); }
    void setLoop(bool loop) { _loop = loop; }
    bool isLoop() const { return _loop; }

protected:
    ComAudio();

private:
    std::string _filePath;
    bool _loop = false;
};

} // namespace studio
