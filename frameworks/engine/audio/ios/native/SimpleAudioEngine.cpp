/*
 * Offers one lazily created audio object that passes music calls to the audio manager and effect
 * calls to its sound engine. Effects are played, preloaded and unloaded by file path, which the
 * buffer manager turns into a sound id, while stopping, pausing and resuming one takes the value
 * playEffect returned. The lock covers only the shared pointer, not the calls made through it. A
 * pointer kept from sharedEngine dangles after end.
 */
#include "audio/ios/native/SimpleAudioEngine.h"

#include "audio/ios/native/CDAudioManager.h"
#include "audio/ios/native/CDBufferManager.h"
#include "audio/ios/native/CDSoundEngine.h"

#include <mutex>

namespace audio::native
{

namespace
{

std::mutex& classLock()
{
    static std::mutex lock;
    return lock;
}

SimpleAudioEngine* sharedInstance = nullptr;

} // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine()
{
    std::lock_guard<std::mutex> lock(classLock());
    if (!sharedInstance)
        sharedInstance = new SimpleAudioEngine();
    return sharedInstance;
}

void SimpleAudioEngine::end()
{
    SimpleAudioEngine* engine = nullptr;
    {
        std::lock_guard<std::mutex> lock(classLock());
        engine = sharedInstance;
        // Cleared while the lock is held, so a second end finds null and deletes nothing, though
        // it still ends the audio manager.
        sharedInstance = nullptr;
    }
    if (engine)
        engine->_audioManager = nullptr;
    // The manager goes first: it owns the sound engine the buffer manager points at.
    CDAudioManager::end();
    if (engine)
    {
        engine->_soundEngine = nullptr;
        engine->_bufferManager.reset();
    }
    delete engine;
}

// Members are initialised in declaration order, and each initialiser here uses the one before: the
// manager supplies the sound engine, which the buffer manager is built over. Reordering the
// declarations would read unset pointers.
SimpleAudioEngine::SimpleAudioEngine()
    : _audioManager(CDAudioManager::sharedManager()), _soundEngine(_audioManager->soundEngine()),
      _bufferManager(std::make_unique<CDBufferManager>(_soundEngine))
{
}

// Defined here because the unique_ptr needs the complete CDBufferManager to delete it, and the
// header only forward declares that class.
SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath)
{
    _audioManager->preloadBackgroundMusic(filePath);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop)
{
    _audioManager->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngine::stopBackgroundMusic()
{
    _audioManager->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    _audioManager->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    _audioManager->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    _audioManager->rewindBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() const
{
    return _audioManager->isBackgroundMusicPlaying();
}

bool SimpleAudioEngine::willPlayBackgroundMusic() const
{
    return _audioManager->willPlayBackgroundMusic();
}

float SimpleAudioEngine::backgroundMusicVolume() const
{
    return _audioManager->backgroundMusic()->volume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    _audioManager->backgroundMusic()->setVolume(volume);
}

float SimpleAudioEngine::effectsVolume() const
{
    return _soundEngine->masterGain();
}

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    _soundEngine->setMasterGain(volume);
}

ALuint SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan,
                                     float gain)
{
    const int soundId = _bufferManager->bufferForFile(filePath, true);
    // No sound id for the file: the caller gets the same refusal value the engine uses for a sound
    // that is not loaded.
    if (soundId == -1)
        return kSoundNotStarted;
    return _soundEngine->playSound(soundId, 0, pitch, pan, gain, loop);
}

// Despite its name, soundId is the source name from playEffect, not the buffer table index that
// playSound takes.
void SimpleAudioEngine::stopEffect(ALuint soundId)
{
    _soundEngine->stopSound(soundId);
}

void SimpleAudioEngine::pauseEffect(ALuint soundId)
{
    _soundEngine->pauseSound(soundId);
}

void SimpleAudioEngine::resumeEffect(ALuint soundId)
{
    _soundEngine->resumeSound(soundId);
}

void SimpleAudioEngine::stopAllEffects()
{
    _soundEngine->stopAllSounds();
}

void SimpleAudioEngine::pauseAllEffects()
{
    _soundEngine->pauseAllSounds();
}

void SimpleAudioEngine::resumeAllEffects()
{
    _soundEngine->resumeAllSounds();
}

void SimpleAudioEngine::preloadEffect(const std::string& filePath)
{
    // The id is dropped, so a failed preload goes unreported; playEffect asks for the path again.
    _bufferManager->bufferForFile(filePath, true);
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath)
{
    _bufferManager->releaseBufferForFile(filePath);
}

} // namespace audio::native
