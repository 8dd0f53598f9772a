/*
 * Plays effects through OpenAL: a table indexed by sound id holds the buffers, and a pool of
 * sources taken in turn plays them. A file is decoded by loadBuffer() and passed to
 * loadBufferFromData(), which grows the table when the id lies past its end and fills the id's
 * buffer. _functioning is set only once OpenAL is up, and loading and playing refuse without it.
 * OpenAL keeps an error until it is read, so alGetError() is often called before an operation to
 * drop an old error and after it to judge that operation alone.
 */
#include "audio/ios/native/CDSoundEngine.h"

#include "audio/ios/native/AudioDataLoaders.h"
#include "audio/ios/native/CDUtilities.h"
#include "platform/MissingFileLog.h"
#include "platform/linux/AudioOutputDevice.h"
#include "platform/linux/NotificationCenter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace audio::native
{

namespace
{

const tesmo::FileReader kEffectReader("SimpleAudioEngine (effect)");

constexpr ALdouble kMixerOutputRate = 44100.0;

} // namespace

// When OpenAL does not start, the object still exists but loads return false and plays return
// kSoundNotStarted. Otherwise all sources created go into group 0.
CDSoundEngine::CDSoundEngine(int sourceLimit)
{
    _buffers.resize(kInitialBufferTotal);
    _sourceGroups.resize(1);
    if (!initOpenAL(std::clamp(sourceLimit, 0, kMaxSources)))
        return;
    SourceGroup& group = _sourceGroups.front();
    for (int i = 0; i < _sourceTotal; ++i)
        group.sourceIndexes.push_back(i);
    _functioning = true;
}

CDSoundEngine::~CDSoundEngine()
{
    if (_context)
        tearDownOpenAL();
}

// Gives the record a fresh OpenAL buffer and resets its other fields. Id 0 marks a record without
// a buffer, since OpenAL never generates that name. The old buffer must already be deleted, as its
// name is overwritten here.
void CDSoundEngine::nameBuffer(BufferRecord& record)
{
    alGetError();
    ALuint name = 0;
    alGenBuffers(1, &name);
    const bool named = alGetError() == AL_NO_ERROR;
    record = BufferRecord{};
    record.bufferId = named ? name : 0;
    record.state = named ? BufferState::Empty : BufferState::Failed;
}

bool CDSoundEngine::initOpenAL(int sourceLimit)
{
    alcMacOSXMixerOutputRateProc(kMixerOutputRate);
    _device = tesmo::AudioOutputDevice::acquire();
    if (!_device)
        return false;
    _context = alcCreateContext(_device, nullptr);
    if (!_context)
    {
        // Released here because the destructor tears down only when there is a context.
        tesmo::AudioOutputDevice::release(_device);
        _device = nullptr;
        return false;
    }
    alcMakeContextCurrent(_context);

    for (auto& record : _buffers)
        nameBuffer(record);
    // Sources are made one at a time until the limit or the first refusal: with a limit of 32 and
    // an implementation that gives 24, the pool has 24. The usable ones are always the first
    // _sourceTotal entries.
    while (_sourceTotal < sourceLimit)
    {
        SourceRecord& source = _sources[static_cast<size_t>(_sourceTotal)];
        alGetError();
        alGenSources(1, &source.sourceId);
        if (alGetError() != AL_NO_ERROR)
        {
            source = SourceRecord{};
            break;
        }
        alSourcei(source.sourceId, AL_BUFFER, 0);
        source.usable = true;
        ++_sourceTotal;
    }
    alGetError();
    return true;
}

void CDSoundEngine::tearDownOpenAL()
{
    // The teardown needs the engine's own context, even when an interruption left none current.
    ALCcontext* previous = alcGetCurrentContext();
    alcMakeContextCurrent(_context);
    if (_functioning)
        stopAllSounds();
    _sourceGroups.clear();
    // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
    // source.
    for (int i = 0; i < _sourceTotal; ++i)
    {
        SourceRecord& source = _sources[static_cast<size_t>(i)];
        alSourcei(source.sourceId, AL_BUFFER, 0);
        alDeleteSources(1, &source.sourceId);
        source = SourceRecord{};
    }
    for (auto& record : _buffers)
        if (record.bufferId != 0)
            alDeleteBuffers(1, &record.bufferId);
    _buffers.clear();
    alGetError();
    // A context must not be current when it is destroyed. Another context that was current before
    // is restored; if it was the engine's own, none is left current.
    alcMakeContextCurrent(previous == _context ? nullptr : previous);
    alcDestroyContext(_context);
    _context = nullptr;
    tesmo::AudioOutputDevice::release(_device);
    _device = nullptr;
    _functioning = false;
}

bool CDSoundEngine::loadBuffer(int soundId, const std::string& filePath)
{
    const std::string path = CDUtilities::fullPathFromRelativePath(filePath);
    if (path.empty())
        return false;
    ALsizei size = 0;
    ALenum format = 0;
    ALsizei frequency = 0;
    void* data = nullptr;
    if (!undecodableAsItIs(path))
    {
        std::string why;
        // Cleared so that an ENOMEM seen after the call comes from this load and not from earlier
        // work.
        errno = 0;
        data = CDGetOpenALAudioData(path, &size, &format, &frequency, &why);
        // Memory is a bound of the moment, not the file's: a later play reads it again.
        if (data == nullptr && errno != ENOMEM)
            nameUndecodable(path, why);
    }
    // Called even without data, which marks the id's record as failed. OpenAL has its own copy of
    // the samples on return, so the decoded block can be freed.
    const bool loaded = loadBufferFromData(soundId, data, format, size, frequency);
    std::free(data);
    return loaded;
}

// Takes the mutex only for the lookup. loadBufferFromData() locks the same non-recursive mutex, so
// loadBuffer() must not hold it across that call, and decoding runs without it.
bool CDSoundEngine::undecodableAsItIs(const std::string& path)
{
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return _undecodable.failedAsItIs(path);
}

void CDSoundEngine::nameUndecodable(const std::string& path, const std::string& why)
{
    const std::string failure = "cannot be decoded as an effect" + (why.empty() ? std::string() : ": " + why);
    bool there = false;
    {
        std::lock_guard<std::mutex> lock(_mutexBufferLoad);
        there = _undecodable.name(path, kEffectReader, failure.c_str());
    }
    if (!there)
        tesmo::MissingFileLog::reportIfMissing(path, kEffectReader.name());
}

// Grows in whole steps until the id fits: from 100 buffers with a step of 50, id 170 gives 200.
// loadBufferFromData() calls it with the mutex held. When memory runs out, the total stays as it
// was.
bool CDSoundEngine::growBufferTable(int soundId)
{
    if (soundId >= kMaxBufferTotal)
        return false;
    int total = _bufferTotal;
    while (total <= soundId)
        total += kBufferGrowStep;
    try
    {
        _buffers.resize(static_cast<size_t>(total));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // Only the added records are named; existing ones keep their buffers.
    for (int i = _bufferTotal; i < total; ++i)
        nameBuffer(_buffers[static_cast<size_t>(i)]);
    _bufferTotal = total;
    return true;
}

bool CDSoundEngine::loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size,
                                       ALsizei freq)
{
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    if (!_functioning || soundId < 0)
        return false;
    if (soundId >= _bufferTotal && !growBufferTable(soundId))
        return false;
    // Taken only after the table has grown, since growing may move the records.
    BufferRecord& record = _buffers[static_cast<size_t>(soundId)];
    if (!soundData)
    {
        record.state = BufferState::Failed;
        return false;
    }
    // A loaded or failed record is unloaded first, which stops the sources playing it and gives it
    // a fresh buffer name. unloadBuffer() takes no lock itself, so it can be called here with the
    // mutex held.
    if (record.state != BufferState::Empty && !unloadBuffer(soundId))
        return false;

    alGetError();
    alBufferData(record.bufferId, format, soundData, size, freq);
    _lastErrorCode = alGetError();
    if (_lastErrorCode != AL_NO_ERROR)
    {
        record.state = BufferState::Failed;
        return false;
    }
    record.format = format;
    record.size = size;
    record.frequency = freq;
    record.state = BufferState::Loaded;
    return true;
}

void CDSoundEngine::detachFromSources(ALuint bufferId)
{
    for (int i = 0; i < _sourceTotal; ++i)
    {
        SourceRecord& source = _sources[static_cast<size_t>(i)];
        // A play that failed leaves its buffer attached without recording it: ask OpenAL as well.
        ALint attached = 0;
        alGetSourcei(source.sourceId, AL_BUFFER, &attached);
        if (source.attachedBufferId != bufferId && static_cast<ALuint>(attached) != bufferId)
            continue;
        alGetError();
        // Stopped first, since OpenAL refuses to change the buffer of a source that is playing.
        alSourceStop(source.sourceId);
        alSourcei(source.sourceId, AL_BUFFER, 0);
        if (alGetError() == AL_NO_ERROR)
            source.attachedBufferId = 0;
    }
}

// Leaves the id with a new, empty buffer, ready for the next load. If the old buffer cannot be
// deleted, the record is marked as failed and keeps its name.
bool CDSoundEngine::unloadBuffer(int soundId)
{
    if (!_functioning || soundId < 0 || soundId >= _bufferTotal)
        return false;
    BufferRecord& record = _buffers[static_cast<size_t>(soundId)];
    if (record.bufferId != 0)
        detachFromSources(record.bufferId);
    alGetError();
    // OpenAL accepts name 0 and ignores it, so a record that never got a buffer passes here and
    // has another try at a name below.
    alDeleteBuffers(1, &record.bufferId);
    _lastErrorCode = alGetError();
    if (_lastErrorCode != AL_NO_ERROR)
    {
        record.state = BufferState::Failed;
        return false;
    }
    nameBuffer(record);
    return true;
}

bool CDSoundEngine::isLoaded(int soundId) const
{
    return soundId >= 0 && soundId < _bufferTotal &&
           _buffers[static_cast<size_t>(soundId)].state == BufferState::Loaded;
}

// Returns the source's id, or one of two refusals: kSoundNotStarted when the engine is not running
// or the sound is not loaded, kNoSourceAvailable when the group is unknown or empty or OpenAL does
// not start the source.
ALuint CDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop)
{
    if (!_functioning || !isLoaded(soundId))
        return kSoundNotStarted;
    if (sourceGroupId < 0 || static_cast<size_t>(sourceGroupId) >= _sourceGroups.size())
        return kNoSourceAvailable;
    SourceGroup& group = _sourceGroups[static_cast<size_t>(sourceGroupId)];
    if (group.sourceIndexes.empty())
        return kNoSourceAvailable;
    // Sources are taken strictly in turn, without looking for an idle one: in a group of three,
    // plays use entries 0, 1, 2, 0, and the fourth cuts off the first if it is still playing.
    const int index = group.sourceIndexes[static_cast<size_t>(group.startIndex)];
    group.startIndex = (group.startIndex + 1) % static_cast<int>(group.sourceIndexes.size());

    SourceRecord& source = _sources[static_cast<size_t>(index)];
    const ALuint bufferId = _buffers[static_cast<size_t>(soundId)].bufferId;
    alGetError();
    ALint state = AL_INITIAL;
    alGetSourcei(source.sourceId, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        alSourceStop(source.sourceId);
    alSourcei(source.sourceId, AL_BUFFER, static_cast<ALint>(bufferId));
    alSourcef(source.sourceId, AL_PITCH, pitch);
    alSourcei(source.sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source.sourceId, AL_GAIN, gain);
    // Pan becomes the x coordinate, negative to the left of a listener in the default orientation.
    // OpenAL positions only mono buffers, so stereo effects are not panned.
    alSource3f(source.sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    alGetError();
    alSourcePlay(source.sourceId);
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
    {
        source.attachedBufferId = bufferId;
        return source.sourceId;
    }
    _lastErrorCode = error;
    // The notification lets the audio manager restore the context. This play is not repeated and
    // still reports failure; a later one can succeed.
    if (!alcGetCurrentContext())
        tesmo::NotificationCenter::getInstance().postNotification(kCDN_BadAlContext);
    return kNoSourceAvailable;
}

const CDSoundEngine::SourceRecord* CDSoundEngine::findSource(ALuint sourceId) const
{
    for (int i = 0; i < _sourceTotal; ++i)
        if (_sources[static_cast<size_t>(i)].sourceId == sourceId)
            return &_sources[static_cast<size_t>(i)];
    return nullptr;
}

void CDSoundEngine::stopSound(ALuint sourceId)
{
    // Only the engine's own sources: a refusal value or a stranger's id does nothing.
    if (!_functioning || !findSource(sourceId))
        return;
    alSourceStop(sourceId);
    alGetError();
}

void CDSoundEngine::pauseSound(ALuint sourceId)
{
    if (!_functioning || !findSource(sourceId))
        return;
    alSourcePause(sourceId);
    alGetError();
}

void CDSoundEngine::resumeSound(ALuint sourceId)
{
    if (!_functioning || !findSource(sourceId))
        return;
    ALint state = AL_INITIAL;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    // Only a paused source is played, because alSourcePlay() would restart a playing or stopped
    // one from the beginning.
    if (state == AL_PAUSED)
        alSourcePlay(sourceId);
    alGetError();
}

void CDSoundEngine::stopAllSounds()
{
    if (!_functioning)
        return;
    for (int i = 0; i < _sourceTotal; ++i)
        alSourceStop(_sources[static_cast<size_t>(i)].sourceId);
    alGetError();
}

void CDSoundEngine::pauseAllSounds()
{
    for (int i = 0; i < _sourceTotal; ++i)
        pauseSound(_sources[static_cast<size_t>(i)].sourceId);
}

// Every paused source resumes, including one paused by itself before pauseAllSounds(), as no
// record is kept of who paused it.
void CDSoundEngine::resumeAllSounds()
{
    for (int i = 0; i < _sourceTotal; ++i)
        resumeSound(_sources[static_cast<size_t>(i)].sourceId);
}

// Asks the OpenAL listener, and falls back on the last remembered gain when the engine is not
// running or the query fails.
float CDSoundEngine::masterGain() const
{
    if (!_functioning)
        return _masterGain;
    alGetError();
    ALfloat gain = _masterGain;
    alGetListenerf(AL_GAIN, &gain);
    return alGetError() == AL_NO_ERROR ? gain : _masterGain;
}

void CDSoundEngine::setMasterGain(float gain)
{
    if (!_functioning)
    {
        _masterGain = gain;
        return;
    }
    alGetError();
    alListenerf(AL_GAIN, gain);
    // A gain OpenAL refuses, such as a negative one, leaves the remembered value unchanged.
    if (alGetError() == AL_NO_ERROR)
        _masterGain = gain;
}

const CDSoundEngine::BufferRecord* CDSoundEngine::bufferRecord(int soundId) const
{
    if (soundId < 0 || soundId >= _bufferTotal)
        return nullptr;
    // The pointer holds only until the table next grows, which may move the records.
    return &_buffers[static_cast<size_t>(soundId)];
}

} // namespace audio::native
