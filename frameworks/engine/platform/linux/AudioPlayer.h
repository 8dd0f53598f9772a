#pragma once

#include "platform/linux/AudioSession.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tesmo
{

class AudioPlayer;
class ExtendedAudioFile;

// Told, on the main thread, when a player finishes or is interrupted.
class AudioPlayerDelegate
{
public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AudioPlayer* player, bool successfully) = 0;
    virtual void audioPlayerBeginInterruption(AudioPlayer* player) = 0;
    virtual void audioPlayerEndInterruption(AudioPlayer* player) = 0;
};

// Plays one audio file, as the system's file player does: play, pause, stop (which keeps the
// position), seek, a loop count (-1 forever) and a volume. Each player has its own OpenAL context on
// the shared output device and its own thread, which decodes ahead and keeps the stream fed; no frame
// of the engine has to run for the music to go on. Its notices reach the delegate on the main thread.
// The public operations belong to the main thread.
class AudioPlayer final : public AudioSessionInterruptionListener
{
public:
    // Null when the file does not decode, has more than two channels, or no output device opens.
    static std::unique_ptr<AudioPlayer> createWithContentsOfFile(const std::string& path);
    // Its second step, for a caller that tells a file it cannot play from a machine without sound
    // and opened the file itself (ExtendedAudioFile::openPlayable): a player of it, null without a
    // file or a device.
    static std::unique_ptr<AudioPlayer> createWithFile(std::unique_ptr<ExtendedAudioFile> file);
    ~AudioPlayer() override;
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Starts decoding ahead so that play starts at once.
    bool prepareToPlay();
    bool play();
    void pause();
    // Stops playing; the position stays, so the next play goes on from it.
    void stop();
    bool isPlaying() const;

    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const;

    float volume() const;
    void setVolume(float volume);
    int numberOfLoops() const;
    // -1 loops until stopped, 0 plays once, n plays n + 1 times.
    void setNumberOfLoops(int loops);

    void setDelegate(AudioPlayerDelegate* delegate) { _delegate = delegate; }
    AudioPlayerDelegate* delegate() const { return _delegate; }

    // Times the stream ran dry while it should have played.
    int underrunCount() const { return _underruns.load(); }

    void sessionInterruptionBegan() override;
    void sessionInterruptionEnded() override;

private:
    struct Command;
    class Stream;

    AudioPlayer(std::unique_ptr<ExtendedAudioFile> file, ALCdevice* device, ALCcontext* context);
    void run();
    Command waitForCommand();
    void notifyFinished(bool successfully);
    void request(); // caller holds _mutex

    const int _sampleRate;
    const int64_t _frameLength;
    ALCdevice* const _device;
    ALCcontext* const _context;
    std::unique_ptr<ExtendedAudioFile> _file; // used by the streaming thread only

    // Shared with the streaming thread, under _mutex.
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    bool _commandPending = false;
    bool _quit = false;
    bool _prepared = false;
    bool _wantPlaying = false;
    uint64_t _playSerial = 0;
    std::optional<int64_t> _seekRequest;
    float _volume = 1.0f;
    int _numberOfLoops = 0;
    int64_t _positionFrames = 0;

    std::atomic<int> _underruns{0};

    // Main thread only.
    AudioPlayerDelegate* _delegate = nullptr;
    bool _interruptedWhilePlaying = false;
    // Posted notices hold a weak reference, so that none reaches a player that is gone.
    std::shared_ptr<AudioPlayer*> _self;
    const std::weak_ptr<AudioPlayer*> _selfWeak;

    std::thread _thread;
};

} // namespace tesmo
