/*
 * Runs the shared audio manager: it builds and tears down the sound engine and the music source,
 * decides whether music may play, and recovers from audio-session interruptions. The decision is
 * taken in setMode() from whether other audio is playing, and later plays, resumes and rewinds are
 * checked against it. An interruption deactivates the session and leaves no OpenAL context
 * current; its end activates the session again, with retries, and then restores the engine's
 * context. A bad-context notification takes that same path when a sound fails to start while an
 * interruption is still on record.
 */
#include "audio/ios/native/CDAudioManager.h"

#include "audio/ios/native/CDSoundEngine.h"
#include "platform/linux/NotificationCenter.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <mutex>
#include <thread>

namespace audio::native
{

namespace
{

// After a refused first attempt the retries can hold the calling thread for 10 x 500 ms = 5 s.
constexpr int kActivationRetries = 10;
constexpr std::chrono::milliseconds kActivationRetryDelay(500);

// Function-local, so the lock exists before its first use whatever the order of static
// initialisation.
std::mutex& classLock()
{
    static std::mutex lock;
    return lock;
}

CDAudioManager* sharedInstance = nullptr;

CDAudioManager::SleepFunction& retrySleep()
{
    static CDAudioManager::SleepFunction sleep;
    return sleep;
}

void sleepBeforeRetry()
{
    if (retrySleep())
        retrySleep()(kActivationRetryDelay);
    else
        std::this_thread::sleep_for(kActivationRetryDelay);
}

tesmo::AudioSession& session()
{
    return tesmo::AudioSession::sharedInstance();
}

} // namespace

CDAudioManager* CDAudioManager::sharedManager()
{
    bool created = false;
    CDAudioManager* manager = nullptr;
    {
        // The constructor runs under this non-recursive lock, so nothing it calls may ask for the
        // shared manager.
        std::lock_guard<std::mutex> lock(classLock());
        if (!sharedInstance)
        {
            sharedInstance = new CDAudioManager(kAMM_FxPlusMusicIfNoOtherAudio);
            created = true;
        }
        manager = sharedInstance;
    }
    // Observers may ask for the manager again: post outside the lock.
    if (created)
        tesmo::NotificationCenter::getInstance().postNotification(kCDN_AudioManagerInitialised);
    return manager;
}

CDAudioManager* CDAudioManager::existingManager()
{
    std::lock_guard<std::mutex> lock(classLock());
    return sharedInstance;
}

// The pointer is cleared under the lock but the object is deleted outside it, so code reached from
// the destructor can call existingManager(), which then finds null, without deadlock.
void CDAudioManager::end()
{
    CDAudioManager* manager = nullptr;
    {
        std::lock_guard<std::mutex> lock(classLock());
        manager = sharedInstance;
        sharedInstance = nullptr;
    }
    delete manager;
}

void CDAudioManager::setRetrySleep(SleepFunction sleep)
{
    retrySleep() = std::move(sleep);
}

CDAudioManager::CDAudioManager(int mode)
{
    session().setDelegate(this);
    setMode(mode);
    _soundEngine = std::make_unique<CDSoundEngine>();
    _audioSourceChannels.push_back(std::make_unique<CDLongAudioSource>());
    _backgroundMusic = _audioSourceChannels.front().get();
    _backgroundMusic->setBackgroundMusic(true);
    _backgroundMusic->setDelegate(this);
    tesmo::NotificationCenter::getInstance().addObserver(this, kCDN_BadAlContext,
                                                         [this] { badAlContextHandler(); });
}

// The source goes last, because stopping the music still needs it; _backgroundMusic only points
// into _audioSourceChannels, which owns it.
CDAudioManager::~CDAudioManager()
{
    stopBackgroundMusic();
    _soundEngine.reset();
    tesmo::NotificationCenter::getInstance().removeObserver(this);
    audioSessionSetActive(false);
    // A delegate installed by someone else in the meantime is left in place.
    if (session().delegate() == this)
        session().setDelegate(nullptr);
    _backgroundMusic = nullptr;
    _audioSourceChannels.clear();
}

// Other audio is sampled only here: if it stops later, the music stays barred until setMode() is
// called again.
void CDAudioManager::setMode(int mode)
{
    if (mode != kAMM_FxPlusMusicIfNoOtherAudio)
        return;
    _mode = mode;
    if (isOtherAudioPlaying())
    {
        _audioSessionCategory = tesmo::AudioSession::Category::Ambient;
        _willPlayBackgroundMusic = false;
    }
    else
    {
        _audioSessionCategory = tesmo::AudioSession::Category::SoloAmbient;
        _willPlayBackgroundMusic = true;
    }
    // A refused category leaves the session as it was; nothing to report.
    audioSessionSetCategory(_audioSessionCategory);
}

bool CDAudioManager::isOtherAudioPlaying() const
{
    return session().isOtherAudioPlaying();
}

bool CDAudioManager::audioSessionSetCategory(tesmo::AudioSession::Category category)
{
    return session().setCategory(category);
}

bool CDAudioManager::audioSessionSetActive(bool active)
{
    if (!session().setActive(active))
        return false;
    // Changed only when the session accepts, so a refusal keeps the last accepted state.
    _audioSessionActive = active;
    return true;
}

void CDAudioManager::preloadBackgroundMusic(const std::string& filePath)
{
    // Reloading the loaded file restarts it, which must not start music that may not play.
    if (!_willPlayBackgroundMusic && _backgroundMusic->isLoaded(filePath))
        return;
    _backgroundMusic->load(filePath);
}

// Music that may not play is still loaded and given its loop count. For a file already loaded, the
// preload itself restarts it from the beginning.
void CDAudioManager::playBackgroundMusic(const std::string& filePath, bool loop)
{
    preloadBackgroundMusic(filePath);
    _backgroundMusic->setNumberOfLoops(loop ? -1 : 0);
    if (_willPlayBackgroundMusic)
        _backgroundMusic->play();
}

void CDAudioManager::stopBackgroundMusic()
{
    _backgroundMusic->stop();
}

void CDAudioManager::pauseBackgroundMusic()
{
    _backgroundMusic->pause();
}

void CDAudioManager::resumeBackgroundMusic()
{
    // The paused() test keeps this from starting music that was loaded but never paused.
    if (_willPlayBackgroundMusic && _backgroundMusic->paused())
        _backgroundMusic->resume();
}

void CDAudioManager::rewindBackgroundMusic()
{
    // Rewinding plays; music that may not play is left as it is.
    if (_willPlayBackgroundMusic)
        _backgroundMusic->rewind();
}

bool CDAudioManager::isBackgroundMusicPlaying() const
{
    return _backgroundMusic->isPlaying();
}

void CDAudioManager::beginInterruption()
{
    // A repeated begin is ignored until endInterruption() clears the flag.
    if (_interrupted)
        return;
    _interrupted = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext())
    {
        alGetError();
        alcMakeContextCurrent(nullptr);
    }
}

bool CDAudioManager::activateAfterInterruption()
{
    bool active = audioSessionSetActive(true);
    for (int retry = 0; !active && retry < kActivationRetries; ++retry)
    {
        sleepBeforeRetry();
        active = audioSessionSetActive(true);
    }
    return active;
}

// Does nothing when some context is already current or the engine has none to offer.
void CDAudioManager::restoreOpenALContext()
{
    if (alcGetCurrentContext() || !_soundEngine->openALContext())
        return;
    alcMakeContextCurrent(_soundEngine->openALContext());
    alGetError();
}

void CDAudioManager::endInterruption()
{
    if (_interrupted)
    {
        _interrupted = false;
        // The result is not used: the context is restored below even if every activation was
        // refused.
        activateAfterInterruption();
    }
    restoreOpenALContext();
}

// Reached when CDSoundEngine::playSound() fails with no context current; outside an interruption
// it leaves things alone.
void CDAudioManager::badAlContextHandler()
{
    if (_interrupted && !alcGetCurrentContext())
        endInterruption();
}

void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource* /*source*/) {}

} // namespace audio::native
