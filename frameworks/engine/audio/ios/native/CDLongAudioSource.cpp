/*
 * Plays one long file at a time through the system's player, keeping the volume, loop count and
 * paused and stopped flags in the source itself, so they hold without a player and outlast a
 * change of file. load() asks isLoaded() whether to restart the present player or build a new one.
 * The controls set the flags, and the end of an interruption reads them to decide whether to play
 * again. Files that failed to open are remembered across sources and not tried again while they
 * stay the same.
 */
#include "audio/ios/native/CDLongAudioSource.h"

#include "audio/ios/native/CDAudioManager.h"
#include "audio/ios/native/CDUtilities.h"
#include "platform/FailedFiles.h"
#include "platform/MissingFileLog.h"
#include "platform/linux/ExtendedAudioFile.h"

namespace audio::native
{

namespace
{

const tesmo::FileReader kMusicReader("SimpleAudioEngine (music)");

// Music files that do not decode, shared by every long source: each is named once.
tesmo::FailedFiles& undecodableMusic()
{
    static tesmo::FailedFiles files;
    return files;
}

// The file opened for playing; null, naming the file once while it stays as it is, when it is
// missing or does not decode.
std::unique_ptr<tesmo::ExtendedAudioFile> openMusicFile(const std::string& path)
{
    if (undecodableMusic().failedAsItIs(path))
        return nullptr;
    std::string why;
    auto file = tesmo::ExtendedAudioFile::openPlayable(path, &why);
    if (file)
        return file;
    const std::string failure = why.empty() ? "cannot be decoded" : "cannot be decoded: " + why;
    // A false result sends the path to the missing-file log, so an absent file is reported as
    // missing and not as undecodable.
    if (!undecodableMusic().name(path, kMusicReader, failure.c_str()))
        tesmo::MissingFileLog::reportIfMissing(path, kMusicReader.name());
    return nullptr;
}

} // namespace

CDLongAudioSource::CDLongAudioSource() = default;

CDLongAudioSource::~CDLongAudioSource() = default;

bool CDLongAudioSource::isLoaded(const std::string& filePath)
{
    // takeChanged() hands a change over once, so it is kept in _fileChanged until the next load()
    // reads the file.
    if (!_fileStamp.takeChanged().empty())
        _fileChanged = true;
    // A file that gave no player is asked again: it is read once it changes.
    return !_fileChanged && _state == kLASStateLoaded && _player != nullptr && filePath == _filePath;
}

void CDLongAudioSource::load(const std::string& filePath)
{
    if (isLoaded(filePath))
    {
        pause();
        // rewind() clears both flags and plays, so loading the same file again starts it even if
        // it was paused or stopped; a new file is only prepared.
        rewind();
    }
    else
    {
        _player.reset();
        _filePath = filePath;
        const std::string path = CDUtilities::fullPathFromRelativePath(filePath);
        _player = tesmo::AudioPlayer::createWithFile(openMusicFile(path));
        _fileChanged = false;
        _fileStamp.clear();
        // Filed under the name as given, but watching the resolved path that was really opened.
        _fileStamp.stamp(filePath, {path});
        if (_player)
        {
            _player->prepareToPlay();
            _player->setDelegate(this);
            // Told before the settings below are applied, so a volume or loop count the delegate
            // sets here reaches the new player.
            if (_delegate)
                _delegate->cdAudioSourceFileDidChange(this);
        }
    }
    if (_player)
    {
        _player->setVolume(_volume);
        _player->setNumberOfLoops(_numberOfLoops);
    }
    // Set even when no player was made, which is why isLoaded() and isPlaying() test _player as
    // well.
    _state = kLASStateLoaded;
}

void CDLongAudioSource::play()
{
    _paused = false;
    _stopped = false;
    if (_player)
        _player->play();
}

void CDLongAudioSource::stop()
{
    _paused = false;
    _stopped = true;
    if (_player)
        _player->stop();
}

void CDLongAudioSource::pause()
{
    _paused = true;
    if (_player)
        _player->pause();
}

void CDLongAudioSource::rewind()
{
    _paused = false;
    if (_player)
    {
        _player->setCurrentTime(0.0);
        _player->play();
    }
    _stopped = false;
}

// Unlike play(), this respects an earlier stop(): a pause() after stop() sets _paused, yet
// _stopped still blocks resuming.
void CDLongAudioSource::resume()
{
    if (_stopped)
        return;
    _paused = false;
    if (_player)
        _player->play();
}

bool CDLongAudioSource::isPlaying() const
{
    return _state == kLASStateLoaded && _player && _player->isPlaying();
}

// Before the first load the value is only remembered; load() hands it to the player.
void CDLongAudioSource::setVolume(float volume)
{
    _volume = volume;
    if (_state == kLASStateLoaded && _player)
        _player->setVolume(volume);
}

void CDLongAudioSource::setNumberOfLoops(int loops)
{
    if (_player)
        _player->setNumberOfLoops(loops);
    _numberOfLoops = loops;
}

void CDLongAudioSource::audioPlayerDidFinishPlaying(tesmo::AudioPlayer* /*player*/, bool /*successfully*/)
{
    if (_delegate)
        _delegate->cdAudioSourceDidFinishPlaying(this);
}

void CDLongAudioSource::audioPlayerBeginInterruption(tesmo::AudioPlayer* /*player*/) {}

void CDLongAudioSource::audioPlayerEndInterruption(tesmo::AudioPlayer* player)
{
    // Music the game paused or stopped before the interruption stays so.
    if (_paused || _stopped)
        return;
    if (_backgroundMusic)
    {
        // existingManager() is asked so that the end of an interruption never creates a manager;
        // without one, the music plays on.
        const CDAudioManager* manager = CDAudioManager::existingManager();
        if (manager && !manager->willPlayBackgroundMusic())
            return;
    }
    player->play();
}

} // namespace audio::native
