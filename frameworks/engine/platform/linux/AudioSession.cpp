/*
 * Keeps the process-wide audio session state and spreads interruptions. Every field is read and
 * written under one mutex, so any thread may ask. An interruption raised anywhere is posted to the
 * main thread, where deliverInterruption tells the registered listeners first and the session
 * delegate last. The refusal switches make setCategory and setActive fail on request.
 */
#include "platform/linux/AudioSession.h"

#include "platform/linux/MainThreadQueue.h"

#include <algorithm>

namespace tesmo
{

AudioSession& AudioSession::sharedInstance()
{
    static AudioSession session;
    return session;
}

void AudioSession::setDelegate(AudioSessionDelegate* delegate)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _delegate = delegate;
}

AudioSessionDelegate* AudioSession::delegate() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _delegate;
}

void AudioSession::addInterruptionListener(AudioSessionInterruptionListener* listener)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _listeners.push_back(listener);
}

void AudioSession::removeInterruptionListener(AudioSessionInterruptionListener* listener)
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::erase(_listeners, listener);
}

bool AudioSession::isListener(AudioSessionInterruptionListener* listener) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Compares addresses only, so it can be asked about a listener that no longer exists.
    return std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end();
}

bool AudioSession::setCategory(Category category)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A refusal leaves the previous category in force.
    if (_categoryRefused)
        return false;
    _category = category;
    return true;
}

AudioSession::Category AudioSession::category() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _category;
}

bool AudioSession::setActive(bool active)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (active)
    {
        // Counted before the refusal check, so refused attempts are included; deactivating is
        // neither counted nor refused.
        ++_activationAttempts;
        if (_activationRefused)
            return false;
    }
    _active = active;
    return true;
}

bool AudioSession::isActive() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _active;
}

bool AudioSession::isOtherAudioPlaying() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _otherAudioPlaying;
}

void AudioSession::setOtherAudioPlaying(bool playing)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _otherAudioPlaying = playing;
}

void AudioSession::setActivationRefused(bool refused)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _activationRefused = refused;
}

void AudioSession::setCategoryRefused(bool refused)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _categoryRefused = refused;
}

int AudioSession::activationAttempts() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _activationAttempts;
}

void AudioSession::raiseInterruptionBegin()
{
    // Returns before anyone has been told; the state changes only on delivery.
    MainThreadQueue::getInstance().post([this] { deliverInterruption(true); });
}

void AudioSession::raiseInterruptionEnd()
{
    MainThreadQueue::getInstance().post([this] { deliverInterruption(false); });
}

void AudioSession::deliverInterruption(bool begin)
{
    std::vector<AudioSessionInterruptionListener*> listeners;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Copied so that the callbacks run without the lock: a listener that destroys a player
        // gets back to removeInterruptionListener, which takes the same mutex. The end of an
        // interruption does not set _active again; that needs a setActive(true).
        listeners = _listeners;
        // The device takes the session away from the application for the interruption.
        if (begin)
            _active = false;
    }
    for (auto* listener : listeners)
    {
        // A listener may have gone while an earlier one ran.
        if (!isListener(listener))
            continue;
        if (begin)
            listener->sessionInterruptionBegan();
        else
            listener->sessionInterruptionEnded();
    }
    // By now the players that were playing have paused themselves.
    if (AudioSessionDelegate* target = delegate())
    {
        if (begin)
            target->beginInterruption();
        else
            target->endInterruption();
    }
}

void AudioSession::reset()
{
    // Listeners and the delegate stay registered; only the session's state returns to its starting
    // values.
    std::lock_guard<std::mutex> lock(_mutex);
    _category = Category::SoloAmbient;
    _active = false;
    _otherAudioPlaying = false;
    _activationRefused = false;
    _categoryRefused = false;
    _activationAttempts = 0;
}

} // namespace tesmo
