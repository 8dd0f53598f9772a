/*
 * Maps effect files to sound ids and keeps that map in step with the sound engine's buffers. A
 * lookup first drops the entries whose files changed, then answers from the map, and only then, if
 * asked to, loads the file under a reused or new id.
 */
#include "audio/ios/native/CDBufferManager.h"

#include "audio/ios/native/CDSoundEngine.h"
#include "platform/FileUtils.h"

namespace audio::native
{

namespace
{

constexpr size_t kInitialCapacity = 64;

} // namespace

CDBufferManager::CDBufferManager(CDSoundEngine* engine) : _soundEngine(engine)
{
    _loadedBuffers.reserve(kInitialCapacity);
}

int CDBufferManager::takeFreeId()
{
    if (_freedBuffers.empty())
        return _nextBufferId++;
    const int soundId = _freedBuffers.back();
    _freedBuffers.pop_back();
    return soundId;
}

int CDBufferManager::bufferForFile(const std::string& filePath, bool create)
{
    // One file's spellings share one buffer.
    const std::string key = tesmo::FileUtils::normalPath(filePath);
    // A buffer belongs to its sources: an effect still playing the old file stops with it.
    for (const std::string& changed : _stamps.takeChanged())
    {
        if (auto stale = _loadedBuffers.find(changed); stale != _loadedBuffers.end())
            unloadEntry(stale);
    }
    if (auto it = _loadedBuffers.find(key); it != _loadedBuffers.end())
        return it->second;
    if (!create || !_soundEngine)
        return -1;
    const int soundId = takeFreeId();
    if (_soundEngine->loadBuffer(soundId, filePath))
    {
        _loadedBuffers.emplace(key, soundId);
        _stamps.stamp(key, {key});
        return soundId;
    }
    // A failed load gives its id back: if new id 5 fails, the next file loaded gets 5 again, not
    // 6, which keeps the engine's table small.
    _freedBuffers.push_back(soundId);
    return -1;
}

void CDBufferManager::releaseBufferForFile(const std::string& filePath)
{
    auto it = _loadedBuffers.find(tesmo::FileUtils::normalPath(filePath));
    if (it != _loadedBuffers.end())
        unloadEntry(it);
}

// The id is copied and the stamp forgotten before the erase, which destroys the key and value they
// are read from.
void CDBufferManager::unloadEntry(std::unordered_map<std::string, int>::iterator entry)
{
    const int soundId = entry->second;
    if (_soundEngine)
        _soundEngine->unloadBuffer(soundId);
    _stamps.forget(entry->first);
    _loadedBuffers.erase(entry);
    _freedBuffers.push_back(soundId);
}

} // namespace audio::native
