#pragma once

#include "platform/FailedFiles.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace audio::native
{

// What playSound answers instead of a source name when it does not play.
inline constexpr ALuint kSoundNotStarted = 0xFEEDBAB;   // 267312043: engine not working, sound not loaded
inline constexpr ALuint kNoSourceAvailable = 0xFEEDFAC; // 267313068: no source, or starting it failed
// Posted when a play failed because no OpenAL context was current.
inline constexpr const char* kCDN_BadAlContext = "kCDN_BadAlContext";

// Plays short sounds through OpenAL: one context on the output device, up to 32 sources handed out
// in turn, and a growable table of sound buffers indexed by sound id. Main thread only.
class CDSoundEngine
{
public:
    static constexpr int kMaxSources = 32;
    static constexpr int kInitialBufferTotal = 64;
    static constexpr int kBufferGrowStep = 16;
    // Sound ids stay below this; a larger id would only name buffers nobody loads.
    static constexpr int kMaxBufferTotal = 65536;

    enum class BufferState
    {
        Empty = 0,
        Loaded = 1,
        Failed = 2,
    };

    struct BufferRecord
    {
        ALuint bufferId = 0;
        BufferState state = BufferState::Empty;
        ALenum format = 0;
        ALsizei size = 0;
        ALsizei frequency = 0;
    };

    struct SourceRecord
    {
        bool usable = false;
        ALuint sourceId = 0;
        ALuint attachedBufferId = 0;
    };

    struct SourceGroup
    {
        int startIndex = 0;
        std::vector<int> sourceIndexes;
    };

    // Opens OpenAL; when it fails the engine is not functioning: loads and plays are refused, stops
    // and pauses do nothing. sourceLimit caps the sources below kMaxSources.
    explicit CDSoundEngine(int sourceLimit = kMaxSources);
    ~CDSoundEngine();
    CDSoundEngine(const CDSoundEngine&) = delete;
    CDSoundEngine& operator=(const CDSoundEngine&) = delete;

    bool loadBuffer(int soundId, const std::string& filePath);
    // The caller keeps the bytes.
    bool loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size, ALsizei freq);
    bool unloadBuffer(int soundId);

    // The name of the source that plays, or kSoundNotStarted / kNoSourceAvailable.
    ALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    void stopSound(ALuint sourceId);
    void pauseSound(ALuint sourceId);
    void resumeSound(ALuint sourceId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();

    float masterGain() const;
    void setMasterGain(float gain);

    ALCcontext* openALContext() const { return _context; }
    int sourceTotal() const { return _sourceTotal; }
    int bufferTotal() const { return _bufferTotal; }
    bool isFunctioning() const { return _functioning; }
    ALenum lastErrorCode() const { return _lastErrorCode; }
    // Null outside the table.
    const BufferRecord* bufferRecord(int soundId) const;
    const SourceRecord& sourceRecord(int index) const { return _sources.at(static_cast<size_t>(index)); }

private:
    bool initOpenAL(int sourceLimit);
    void nameBuffer(BufferRecord& record);
    bool growBufferTable(int soundId);
    bool undecodableAsItIs(const std::string& path);
    // Names a file that gave no sound: once while it stays as it is, or as missing.
    void nameUndecodable(const std::string& path, const std::string& why);
    bool isLoaded(int soundId) const;
    void detachFromSources(ALuint bufferId);
    const SourceRecord* findSource(ALuint sourceId) const;
    void tearDownOpenAL();

    std::vector<BufferRecord> _buffers;
    std::array<SourceRecord, kMaxSources> _sources{};
    std::vector<SourceGroup> _sourceGroups;
    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
    std::mutex _mutexBufferLoad;
    // Guarded by the buffer load mutex.
    tesmo::FailedFiles _undecodable;
    ALenum _lastErrorCode = AL_NO_ERROR;
    bool _functioning = false;
    int _sourceTotal = 0;
    int _bufferTotal = kInitialBufferTotal;
    float _masterGain = 1.0f; // answered while OpenAL cannot be asked
};

} // namespace audio::native
