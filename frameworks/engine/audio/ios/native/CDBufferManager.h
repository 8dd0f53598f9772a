#pragma once

#include "platform/FileStampedEntries.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace audio::native
{

class CDSoundEngine;

// Gives every effect file one sound id of the sound engine, loading the file on first use and handing
// freed ids out again, the most recently freed first.
class CDBufferManager
{
public:
    // The engine is not owned and must outlive the manager's use.
    explicit CDBufferManager(CDSoundEngine* engine);

    // The file's sound id; with create, a file not yet loaded is loaded. -1 when there is none.
    int bufferForFile(const std::string& filePath, bool create);
    // Unloads the file's buffer (stopping the sources that play it) and frees its id.
    void releaseBufferForFile(const std::string& filePath);

private:
    int takeFreeId();
    void unloadEntry(std::unordered_map<std::string, int>::iterator entry);

    std::unordered_map<std::string, int> _loadedBuffers;
    // The loaded files as they were read: a changed one is loaded again after a purge.
    tesmo::FileStampedEntries _stamps;
    std::vector<int> _freedBuffers;
    CDSoundEngine* _soundEngine;
    int _nextBufferId = 0;
};

} // namespace audio::native
