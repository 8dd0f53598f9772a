/*
 * Puts one C-string interface in front of the native audio engine. Calls go straight through,
 * except that file names are first resolved to full paths and volumes are clamped. The object
 * holds no audio state itself: volumes, playing state and effect ids are all the native engine's
 * answers. The shared instance is built on first use and lasts until end.
 */
#include "audio/ios/SimpleAudioEngine.h"

#include "audio/ios/native/SimpleAudioEngine.h"
#include "platform/FileUtils.h"

namespace audio
{

namespace
{

// Created and deleted without a lock, so the main-thread rule of the class matters here.
SimpleAudioEngine* sharedInstance = nullptr;

// Asked for anew on each call, so no pointer to the native engine is kept across end().
native::SimpleAudioEngine* platformEngine()
{
    return native::SimpleAudioEngine::sharedEngine();
}

float clampVolume(float volume)
{
    if (!(volume < 1.0f)) // not-a-number too
        return 1.0f;
    // Negative volumes become silence: -0.3 gives 0.
    if (volume <= 0.0f)
        return 0.0f;
    return volume;
}

} // namespace

// A null name becomes an empty string without reaching FileUtils.
std::string resolveAudioPath(const char* name)
{
    // A name FileUtils cannot find comes back unchanged; the native side then tries the bundle.
    return name ? tesmo::FileUtils::getInstance()->fullPathForFilename(name) : std::string();
}

SimpleAudioEngine* SimpleAudioEngine::getInstance()
{
    if (!sharedInstance)
        sharedInstance = new SimpleAudioEngine();
    return sharedInstance;
}

void SimpleAudioEngine::end()
{
    // Deleting null does nothing, so end() may come before any getInstance(). The pointer is
    // cleared so that the next getInstance() builds a new object; pointers handed out earlier are
    // dead from here on.
    delete sharedInstance;
    sharedInstance = nullptr;
    native::SimpleAudioEngine::end();
}

SimpleAudioEngine::SimpleAudioEngine() = default;

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath)
{
    platformEngine()->preloadBackgroundMusic(resolveAudioPath(filePath));
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop)
{
    platformEngine()->playBackgroundMusic(resolveAudioPath(filePath), loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool /*releaseData*/)
{
    platformEngine()->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    platformEngine()->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    platformEngine()->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    platformEngine()->rewindBackgroundMusic();
}

bool SimpleAudioEngine::willPlayBackgroundMusic()
{
    return platformEngine()->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying()
{
    return platformEngine()->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume()
{
    return platformEngine()->backgroundMusicVolume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    platformEngine()->setBackgroundMusicVolume(clampVolume(volume));
}

float SimpleAudioEngine::getEffectsVolume()
{
    return platformEngine()->effectsVolume();
}

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    platformEngine()->setEffectsVolume(clampVolume(volume));
}

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan,
                                           float gain)
{
    // Pitch, pan and gain are passed on as given; only the two volume setters clamp.
    return platformEngine()->playEffect(resolveAudioPath(filePath), loop, pitch, pan, gain);
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId)
{
    platformEngine()->pauseEffect(soundId);
}

void SimpleAudioEngine::pauseAllEffects()
{
    platformEngine()->pauseAllEffects();
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId)
{
    platformEngine()->resumeEffect(soundId);
}

void SimpleAudioEngine::resumeAllEffects()
{
    platformEngine()->resumeAllEffects();
}

void SimpleAudioEngine::stopEffect(unsigned int soundId)
{
    platformEngine()->stopEffect(soundId);
}

void SimpleAudioEngine::stopAllEffects()
{
    platformEngine()->stopAllEffects();
}

void SimpleAudioEngine::preloadEffect(const char* filePath)
{
    platformEngine()->preloadEffect(resolveAudioPath(filePath));
}

void SimpleAudioEngine::unloadEffect(const char* filePath)
{
    // Resolved the same way as in preloadEffect, so that the native engine is given the path it
    // loaded the effect under.
    platformEngine()->unloadEffect(resolveAudioPath(filePath));
}

} // namespace audio
