/*
 * Connects a scene object's sound to the shared audio engine. A scene record enters through
 * serialize, which names the component, resolves the file and, by class name, either starts
 * background music or preloads an effect. Both preload methods also store the path and reset the
 * loop flag, and that stored pair is what the playBackgroundMusic and playEffect overloads without
 * arguments use. The other playback calls go straight to the engine and leave the stored pair as
 * it is. Volumes and playing state live in the engine, not in the component.
 */
#include "editor-support/studio/ComAudio.h"

#include "audio/ios/SimpleAudioEngine.h"
#include "editor-support/studio/ComponentFields.h"

namespace studio
{

namespace
{

// Child positions in the binary form of a record; the JSON form finds the same values by key.
constexpr int kAudioFileDataPosition = 4;
constexpr int kAudioLoopPosition = 5;

audio::SimpleAudioEngine* engine()
{
    return audio::SimpleAudioEngine::getInstance();
}

} // namespace

tesmo::ObjectFactory::TInfo ComAudio::Type("ComAudio", &ComAudio::createInstance);

ComAudio::ComAudio()
{
    _name = "CCComAudio";
}

ComAudio* ComAudio::create()
{
    auto* component = new ComAudio();
    if (component->init())
    {
        component->autorelease();
        return component;
    }
    // A component whose init fails was never autoreleased, so it is deleted here directly.
    delete component;
    return nullptr;
}

tesmo::Ref* ComAudio::createInstance()
{
    return create();
}

bool ComAudio::init()
{
    return true;
}

void ComAudio::onEnter()
{
}

void ComAudio::onExit()
{
    // These calls go to the shared engine, so they also end sounds that were started through
    // another component.
    stopBackgroundMusic(true);
    stopAllEffects();
}

bool ComAudio::isEnabled() const
{
    return _enabled;
}

void ComAudio::setEnabled(bool enabled)
{
    _enabled = enabled;
}

bool ComAudio::serialize(void* data)
{
    if (data == nullptr)
        return false;
    const auto& record = *static_cast<const SerializeRecord*>(data);
    const ComponentFields fields = readComponentFields(record, kAudioFileDataPosition);
    // A missing resource type reads as -1, so it is refused here along with every other value but
    // 0.
    if (!fields.className || !fields.hasFileData || !fields.path || fields.resourceType != 0)
        return false;
    const bool loop = readComponentInt(record, "loop", kAudioLoopPosition, 0) != 0;
    // The name is set before the file is looked at, so a binary component kept without a usable
    // file can still be found by it.
    setName(fields.componentName());
    const bool binary = record.json == nullptr;
    // Binary scenes keep a component they cannot load; JSON scenes drop it.
    if (fields.path->empty())
        return binary;
    const std::optional<std::string> file = resolveSceneFile(*fields.path);
    if (!file)
        return binary;
    if (*fields.className == "CCBackgroundAudio")
    {
        preloadBackgroundMusic(file->c_str());
        // Has to follow the preload, which sets the loop flag to false. In the other order a
        // record with loop 1 would play looped now, but a later playBackgroundMusic() would play
        // it once.
        setLoop(loop);
        playBackgroundMusic(file->c_str(), loop);
        return true;
    }
    if (*fields.className == "CCComAudio")
    {
        preloadEffect(file->c_str());
        return true;
    }
    return binary;
}

void ComAudio::end()
{
    audio::SimpleAudioEngine::end();
}

void ComAudio::preloadBackgroundMusic(const char* filePath)
{
    engine()->preloadBackgroundMusic(filePath);
    setFile(filePath);
    setLoop(false);
}

void ComAudio::playBackgroundMusic(const char* filePath, bool loop)
{
    engine()->playBackgroundMusic(filePath, loop);
}

void ComAudio::playBackgroundMusic(const char* filePath)
{
    engine()->playBackgroundMusic(filePath, false);
}

void ComAudio::playBackgroundMusic()
{
    // Uses what the last preload, setFile or setLoop left; before any of them that is an empty
    // path and no looping.
    engine()->playBackgroundMusic(_filePath.c_str(), _loop);
}

void ComAudio::stopBackgroundMusic(bool releaseData)
{
    engine()->stopBackgroundMusic(releaseData);
}

void ComAudio::stopBackgroundMusic()
{
    engine()->stopBackgroundMusic(false);
}

void ComAudio::pauseBackgroundMusic()
{
    engine()->pauseBackgroundMusic();
}

void ComAudio::resumeBackgroundMusic()
{
    engine()->resumeBackgroundMusic();
}

void ComAudio::rewindBackgroundMusic()
{
    engine()->rewindBackgroundMusic();
}

bool ComAudio::willPlayBackgroundMusic()
{
    return engine()->willPlayBackgroundMusic();
}

bool ComAudio::isBackgroundMusicPlaying()
{
    return engine()->isBackgroundMusicPlaying();
}

float ComAudio::getBackgroundMusicVolume()
{
    return engine()->getBackgroundMusicVolume();
}

void ComAudio::setBackgroundMusicVolume(float volume)
{
    engine()->setBackgroundMusicVolume(volume);
}

float ComAudio::getEffectsVolume()
{
    return engine()->getEffectsVolume();
}

void ComAudio::setEffectsVolume(float volume)
{
    engine()->setEffectsVolume(volume);
}

unsigned int ComAudio::playEffect(const char* filePath, bool loop)
{
    return engine()->playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

unsigned int ComAudio::playEffect(const char* filePath)
{
    return engine()->playEffect(filePath, false, 1.0f, 0.0f, 1.0f);
}

unsigned int ComAudio::playEffect()
{
    return engine()->playEffect(_filePath.c_str(), _loop, 1.0f, 0.0f, 1.0f);
}

void ComAudio::pauseEffect(unsigned int soundId)
{
    engine()->pauseEffect(soundId);
}

void ComAudio::pauseAllEffects()
{
    engine()->pauseAllEffects();
}

void ComAudio::resumeEffect(unsigned int soundId)
{
    engine()->resumeEffect(soundId);
}

void ComAudio::resumeAllEffects()
{
    engine()->resumeAllEffects();
}

void ComAudio::stopEffect(unsigned int soundId)
{
    engine()->stopEffect(soundId);
}

void ComAudio::stopAllEffects()
{
    engine()->stopAllEffects();
}

void ComAudio::preloadEffect(const char* filePath)
{
    engine()->preloadEffect(filePath);
    setFile(filePath);
    setLoop(false);
}

void ComAudio::unloadEffect(const char* filePath)
{
    engine()->unloadEffect(filePath);
}

void ComAudio::setFile(const char* filePath)
{
    // Assigning a null pointer to a std::string is undefined, so null is stored as an empty path.
    _filePath = filePath != nullptr ? filePath : "";
}

} // namespace studio
