#pragma once

#include "platform/FileStampedEntries.h"
#include "platform/linux/AudioPlayer.h"

#include <memory>
#include <string>

namespace audio::native
{

class CDLongAudioSource;

// Told when a long audio source finishes or changes its file; both are optional.
class CDLongAudioSourceDelegate
{
public:
    virtual ~CDLongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource* /*source*/) {}
    virtual void cdAudioSourceFileDidChange(CDLongAudioSource* /*source*/) {}
};

// One long piece of audio, such as the background music, played by the system's file player. It
// remembers its volume and loop count across files and the last control used (paused, stopped).
class CDLongAudioSource : public tesmo::AudioPlayerDelegate
{
public:
    enum State
    {
        kLASStateInitialised = 0, // nothing loaded yet
        kLASStateLoaded = 1,
    };

    CDLongAudioSource();
    ~CDLongAudioSource() override;
    CDLongAudioSource(const CDLongAudioSource&) = delete;
    CDLongAudioSource& operator=(const CDLongAudioSource&) = delete;

    // Loading the path already loaded restarts it from the beginning; another path replaces the
    // player (none when the file does not open).
    void load(const std::string& filePath);
    void play();
    void stop();
    void pause();
    // Back to the beginning, playing.
    void rewind();
    // Goes on after pause; after stop it does nothing.
    void resume();
    bool isPlaying() const;

    float volume() const { return _volume; }
    void setVolume(float volume);
    int numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(int loops);
    bool paused() const { return _paused; }
    bool stopped() const { return _stopped; }
    bool backgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool backgroundMusic) { _backgroundMusic = backgroundMusic; }
    void setDelegate(CDLongAudioSourceDelegate* delegate) { _delegate = delegate; }
    State state() const { return _state; }
    // False also once the loaded file changed and files were purged since it was read.
    bool isLoaded(const std::string& filePath);
    const std::string& audioSourceFilePath() const { return _filePath; }
    tesmo::AudioPlayer* audioSourcePlayer() const { return _player.get(); }

    void audioPlayerDidFinishPlaying(tesmo::AudioPlayer* player, bool successfully) override;
    void audioPlayerBeginInterruption(tesmo::AudioPlayer* player) override;
    void audioPlayerEndInterruption(tesmo::AudioPlayer* player) override;

private:
    std::unique_ptr<tesmo::AudioPlayer> _player;
    std::string _filePath;
    // The loaded file as it was read: loading it again after it changed and a purge reads it anew.
    tesmo::FileStampedEntries _fileStamp;
    bool _fileChanged = false;
    int _numberOfLoops = 0;
    float _volume = 1.0f;
    CDLongAudioSourceDelegate* _delegate = nullptr;
    bool _backgroundMusic = false;
    bool _paused = false;
    bool _stopped = false;
    State _state = kLASStateInitialised;
};

} // namespace audio::native
