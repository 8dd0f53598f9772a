/*
 * Streams a decoded file through OpenAL from a thread of its own. The main-thread methods only
 * change fields under _mutex and wake that thread; each pass of run() copies them into a Command,
 * applies it to the Stream and publishes the position back. The Stream keeps its source fed from a
 * ring of buffers, and the end of a play returns to the main thread as a posted notice. The
 * context must outlive the thread, and the device must outlive the context.
 */
#define AL_ALEXT_PROTOTYPES
#include "platform/linux/AudioPlayer.h"

#include "platform/linux/AudioOutputDevice.h"
#include "platform/linux/ExtendedAudioFile.h"
#include "platform/linux/MainThreadQueue.h"

#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <vector>

namespace tesmo
{

namespace
{

// About a second of sound decoded ahead at 44.1 kHz: the stream survives long stalls of its thread.
constexpr int kBufferCount = 6;
// Six buffers hold 49152 frames, about 1.1 s at 44.1 kHz; one lasts about 186 ms, many service
// periods.
constexpr int64_t kFramesPerBuffer = 8192;
constexpr auto kServicePeriod = std::chrono::milliseconds(10);

} // namespace

// What the caller's thread asked for, as the streaming thread sees it at one pass.
struct AudioPlayer::Command
{
    bool quit = false;
    bool prepared = false;
    bool wantPlaying = false;
    // The value of _playSerial when the pass began; run() compares it again at the end to notice a
    // play() made during the pass.
    uint64_t playSerial = 0;
    std::optional<int64_t> seek;
    float volume = 1.0f;
    int numberOfLoops = 0;
};

// The OpenAL side of a player: one source fed from a queue of buffers. Lives on the streaming thread.
class AudioPlayer::Stream
{
public:
    // Needs the player's context current on the calling thread, as does every other method that
    // calls OpenAL. The scratch buffer counts samples, not frames: 16384 for a stereo file.
    explicit Stream(ExtendedAudioFile& file) : _file(file)
    {
        _format = file.channelCount() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        _scratch.resize(static_cast<size_t>(kFramesPerBuffer) * static_cast<size_t>(file.channelCount()));
        alGenSources(1, &_source);
        alGenBuffers(kBufferCount, _buffers);
        _freeBuffers.assign(_buffers, _buffers + kBufferCount);
        // Music is not positioned: it plays straight to the listener.
        alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(_source, AL_ROLLOFF_FACTOR, 0.0f);
    }

    ~Stream()
    {
        // OpenAL refuses to delete buffers that are still attached to a source, so the source is
        // stopped and its queue detached first.
        alSourceStop(_source);
        alSourcei(_source, AL_BUFFER, 0);
        alDeleteSources(1, &_source);
        alDeleteBuffers(kBufferCount, _buffers);
    }

    void setVolume(float volume)
    {
        if (volume != _appliedVolume)
        {
            alSourcef(_source, AL_GAIN, volume);
            _appliedVolume = volume;
        }
    }

    void seek(int64_t frame)
    {
        alSourceStop(_source);
        unqueueProcessed(); // a stopped source has processed its whole queue
        // Back to the initial state: buffers queued from now on count as unplayed until it plays.
        alSourceRewind(_source);
        _running = false;
        seekDecoder(frame);
    }

    // Decodes into every free buffer. A loop only moves the decoder back to frame 0 while earlier
    // buffers are still queued, so the repeat follows without a gap, and loops are counted when
    // decoded, ahead of being heard.
    void refill(int numberOfLoops)
    {
        unqueueProcessed();
        while (!_freeBuffers.empty() && !_decodeFailed)
        {
            if (_atEnd)
            {
                // The loop count is read at every pass: it may have changed since the end was reached.
                if (!mayLoop(numberOfLoops))
                    break;
                // With a count of 1, the first end raises _loopsPlayed from 0 to 1 and the second
                // finds 1 < 1 false: two plays in all. Endless repeats are not counted.
                if (numberOfLoops >= 0)
                    ++_loopsPlayed;
                seekDecoder(0);
                continue;
            }
            const int64_t frames = _file.readFrames(_scratch.data(), kFramesPerBuffer);
            if (frames < 0)
                _decodeFailed = true;
            else if (frames == 0)
                _atEnd = true;
            else
                queue(frames);
        }
    }

    enum class Progress
    {
        Playing,
        Finished,
    };

    // Keeps the source playing while there is sound to play.
    Progress keepPlaying(int numberOfLoops)
    {
        ALint state = AL_STOPPED;
        alGetSourcei(_source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING)
            return Progress::Playing;
        if (!_queued.empty())
        {
            // Stopping by itself after a play was issued means the source ran out of buffers; a
            // paused or rewound source is in another state and does not count.
            if (_running && state == AL_STOPPED)
                ++underruns;
            alSourcePlay(_source);
            _running = true;
            return Progress::Playing;
        }
        // Reached only with an empty queue, so sound decoded before the end or before an error is
        // still played out.
        const bool decodingDone = _decodeFailed || (_atEnd && !mayLoop(numberOfLoops));
        return decodingDone ? Progress::Finished : Progress::Playing;
    }

    void pause()
    {
        // run() calls this on every pass without a wish to play; _running limits the OpenAL call
        // to the first. A paused source keeps its queue and offset, so the next play goes on from
        // there.
        if (_running)
            alSourcePause(_source);
        _running = false;
    }

    // Back to the start, ready for the next play; answers whether the file decoded without error.
    bool rewindAfterFinishing()
    {
        // Taken before the flag is cleared, which lets the next play decode again.
        const bool successfully = !_decodeFailed;
        _decodeFailed = false;
        _loopsPlayed = 0;
        seek(0);
        return successfully;
    }

    // OpenAL counts the offset from the start of the queue, so the entries are walked to find the
    // file frame. If a buffer of 100 frames from 16384 is followed by one from frame 0 after a
    // loop, offset 150 leaves 50 and gives frame 50. Without a queue there is no answer and the
    // caller keeps its last position.
    std::optional<int64_t> position() const
    {
        if (_queued.empty())
            return std::nullopt;
        ALint offset = 0;
        alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
        int64_t remaining = std::max<ALint>(offset, 0);
        for (const auto& entry : _queued)
        {
            if (remaining < entry.frames)
                return entry.startFrame + remaining;
            remaining -= entry.frames;
        }
        const auto& last = _queued.back();
        return last.startFrame + last.frames;
    }

    int underruns = 0;

private:
    // Mirrors one buffer on the source; _queued must keep the same order as OpenAL's own queue.
    struct Queued
    {
        ALuint buffer;
        int64_t startFrame;
        int64_t frames;
    };

    // A file with nothing to play since the last seek must not loop forever.
    bool mayLoop(int numberOfLoops) const
    {
        return _readSinceSeek && (numberOfLoops < 0 || _loopsPlayed < numberOfLoops);
    }

    void seekDecoder(int64_t frame)
    {
        // A failed seek leaves nothing more to read.
        _atEnd = !_file.seekToFrame(frame);
        _decodePosition = frame;
        _readSinceSeek = false;
    }

    void queue(int64_t frames)
    {
        // The caller makes sure that a buffer is free. alBufferData copies the samples, so
        // _scratch can be reused at once.
        const ALuint buffer = _freeBuffers.back();
        _freeBuffers.pop_back();
        const auto bytes = static_cast<ALsizei>(frames * _file.bytesPerFrame());
        alBufferData(buffer, _format, _scratch.data(), bytes, _file.sampleRate());
        alSourceQueueBuffers(_source, 1, &buffer);
        _queued.push_back({buffer, _decodePosition, frames});
        _decodePosition += frames;
        _readSinceSeek = true;
    }

    void unqueueProcessed()
    {
        ALint processed = 0;
        alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && !_queued.empty())
        {
            ALuint buffer = 0;
            // OpenAL hands back the oldest buffer first, which matches the front of _queued.
            alSourceUnqueueBuffers(_source, 1, &buffer);
            _freeBuffers.push_back(buffer);
            _queued.pop_front();
        }
    }

    ExtendedAudioFile& _file;
    ALenum _format;
    ALuint _source = 0;
    ALuint _buffers[kBufferCount] = {};
    std::vector<ALuint> _freeBuffers;
    std::deque<Queued> _queued;
    std::vector<int16_t> _scratch;
    float _appliedVolume = 1.0f;
    int64_t _decodePosition = 0;
    int _loopsPlayed = 0;
    bool _atEnd = false;
    bool _decodeFailed = false;
    bool _readSinceSeek = false;
    bool _running = false; // play was issued and not paused since
};

std::unique_ptr<AudioPlayer> AudioPlayer::createWithContentsOfFile(const std::string& path)
{
    return createWithFile(ExtendedAudioFile::openPlayable(path));
}

std::unique_ptr<AudioPlayer> AudioPlayer::createWithFile(std::unique_ptr<ExtendedAudioFile> file)
{
    if (!file)
        return nullptr;
    ALCdevice* device = AudioOutputDevice::acquire();
    if (!device)
        return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context)
    {
        // No player exists yet to give the device back; after construction the destructor does it.
        AudioOutputDevice::release(device);
        return nullptr;
    }
    return std::unique_ptr<AudioPlayer>(new AudioPlayer(std::move(file), device, context));
}

// Members are initialised in the order of their declaration, so the rate and length are read
// before the file is moved away. The thread starts in the body, once every member it uses exists.
AudioPlayer::AudioPlayer(std::unique_ptr<ExtendedAudioFile> file, ALCdevice* device, ALCcontext* context)
    : _sampleRate(file->sampleRate()), _frameLength(file->frameLength()), _device(device), _context(context),
      _file(std::move(file)), _self(std::make_shared<AudioPlayer*>(this)), _selfWeak(_self)
{
    AudioSession::sharedInstance().addInterruptionListener(this);
    _thread = std::thread([this] { run(); });
}

AudioPlayer::~AudioPlayer()
{
    AudioSession::sharedInstance().removeInterruptionListener(this);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _quit = true;
        request();
    }
    // The thread has to be gone before the context is destroyed, since its Stream deletes OpenAL
    // objects on the way out.
    _thread.join();
    alcDestroyContext(_context);
    AudioOutputDevice::release(_device);
}

void AudioPlayer::request()
{
    // The flag keeps a request made while the thread is busy with a pass; a notification alone
    // would be lost.
    _commandPending = true;
    _wake.notify_one();
}

AudioPlayer::Command AudioPlayer::waitForCommand()
{
    std::unique_lock<std::mutex> lock(_mutex);
    // Returns after kServicePeriod even without a request, because the queue needs feeding while
    // nobody calls.
    _wake.wait_for(lock, kServicePeriod, [this] { return _commandPending; });
    _commandPending = false;
    // The values are positional and must follow the order of Command's fields; two swapped bools
    // would still compile.
    Command command{_quit, _prepared, _wantPlaying, _playSerial, _seekRequest, _volume, _numberOfLoops};
    // Taken once, so that the next pass does not seek again; the other wishes stay in force.
    _seekRequest.reset();
    return command;
}

void AudioPlayer::run()
{
    // Every OpenAL call of this thread goes to the player's own context, whatever is current elsewhere.
    alcSetThreadContext(_context);
    {
        // The inner scope destroys the Stream while the context is still current on this thread.
        Stream stream(*_file);
        for (Command command = waitForCommand(); !command.quit; command = waitForCommand())
        {
            stream.setVolume(command.volume);
            // Seeking comes before refilling, so the new buffers already hold sound from the new
            // position.
            if (command.seek)
                stream.seek(*command.seek);
            // Once prepared, the queue is kept full during a pause too.
            if (command.prepared || command.wantPlaying)
                stream.refill(command.numberOfLoops);
            bool finished = false;
            if (command.wantPlaying)
                finished = stream.keepPlaying(command.numberOfLoops) == Stream::Progress::Finished;
            else
                stream.pause();
            _underruns.store(stream.underruns);

            // Decoding and feeding ran without the lock, so callers on the main thread do not wait
            // for them.
            std::lock_guard<std::mutex> lock(_mutex);
            if (finished)
            {
                const bool successfully = stream.rewindAfterFinishing();
                // A play that came in meanwhile starts the file again instead.
                if (_playSerial == command.playSerial)
                    _wantPlaying = false;
                _positionFrames = 0;
                notifyFinished(successfully);
            }
            else if (!_seekRequest)
            {
                if (auto position = stream.position())
                    _positionFrames = *position;
            }
        }
    }
    alcSetThreadContext(nullptr);
}

// Called with _mutex held, so it only posts. The delegate is looked up on delivery: one set in the
// meantime gets the notice.
void AudioPlayer::notifyFinished(bool successfully)
{
    MainThreadQueue::getInstance().post(
        [weak = _selfWeak, successfully]
        {
            if (auto self = weak.lock())
            {
                AudioPlayer* player = *self;
                if (player->_delegate)
                    player->_delegate->audioPlayerDidFinishPlaying(player, successfully);
            }
        });
}

bool AudioPlayer::prepareToPlay()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _prepared = true;
    request();
    return true;
}

bool AudioPlayer::play()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _prepared = true;
    _wantPlaying = true;
    ++_playSerial;
    request();
    return true;
}

void AudioPlayer::pause()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _wantPlaying = false;
    request();
}

void AudioPlayer::stop()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _wantPlaying = false;
    request();
}

// Answers what was asked for, not the source's state: true right after play(), false once the
// stream has finished.
bool AudioPlayer::isPlaying() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _wantPlaying;
}

double AudioPlayer::currentTime() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<double>(_positionFrames) / _sampleRate;
}

void AudioPlayer::setCurrentTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0)
        seconds = 0.0;
    // The cap keeps the conversion to int64_t within range. At 44100 Hz, 2.5 s becomes frame
    // 110250, or the file's length if that is less; a negative length sets no limit.
    auto frame = static_cast<int64_t>(std::min(seconds * _sampleRate, 9.0e15));
    if (_frameLength >= 0)
        frame = std::min(frame, _frameLength);
    std::lock_guard<std::mutex> lock(_mutex);
    _seekRequest = frame;
    _positionFrames = frame;
    request();
}

double AudioPlayer::duration() const
{
    return _frameLength > 0 ? static_cast<double>(_frameLength) / _sampleRate : 0.0;
}

float AudioPlayer::volume() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _volume;
}

void AudioPlayer::setVolume(float volume)
{
    // Written as a negation so that NaN becomes silence as well.
    if (!(volume >= 0.0f))
        volume = 0.0f;
    std::lock_guard<std::mutex> lock(_mutex);
    _volume = std::min(volume, 1.0f);
    request();
}

int AudioPlayer::numberOfLoops() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _numberOfLoops;
}

void AudioPlayer::setNumberOfLoops(int loops)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _numberOfLoops = loops;
    request();
}

void AudioPlayer::sessionInterruptionBegan()
{
    // The device silences every player for the interruption; only the ones it stopped hear of it.
    if (!isPlaying())
        return;
    // Paused before the delegate hears of it, so isPlaying() is already false there.
    pause();
    _interruptedWhilePlaying = true;
    if (_delegate)
        _delegate->audioPlayerBeginInterruption(this);
}

void AudioPlayer::sessionInterruptionEnded()
{
    if (!_interruptedWhilePlaying)
        return;
    // Playback does not resume here; that is left to the delegate, which may call play().
    _interruptedWhilePlaying = false;
    if (_delegate)
        _delegate->audioPlayerEndInterruption(this);
}

} // namespace tesmo
