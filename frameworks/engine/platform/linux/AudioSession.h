#pragma once

#include <mutex>
#include <vector>

namespace tesmo
{

// Receives the session's interruption notices (the audio manager).
class AudioSessionDelegate
{
public:
    virtual ~AudioSessionDelegate() = default;
    virtual void beginInterruption() = 0;
    virtual void endInterruption() = 0;
};

// Told of interruptions as well, before the delegate (the music players).
class AudioSessionInterruptionListener
{
public:
    virtual ~AudioSessionInterruptionListener() = default;
    virtual void sessionInterruptionBegan() = 0;
    virtual void sessionInterruptionEnded() = 0;
};

// The process's audio session. Linux has none: this keeps the categories and the activation state,
// and what the device would decide — whether other audio plays, whether activation is refused,
// when an interruption comes — is set from outside (by tests). Notices reach the delegate and the
// listeners on the main thread, through the main-thread queue.
class AudioSession
{
public:
    enum class Category
    {
        Ambient,     // mixes with other audio
        SoloAmbient, // silences other audio; the default
        Playback,    // plays on when the screen locks or the application is in the background
    };

    static AudioSession& sharedInstance();

    void setDelegate(AudioSessionDelegate* delegate);
    AudioSessionDelegate* delegate() const;
    void addInterruptionListener(AudioSessionInterruptionListener* listener);
    void removeInterruptionListener(AudioSessionInterruptionListener* listener);

    bool setCategory(Category category);
    Category category() const;
    bool setActive(bool active);
    bool isActive() const;
    bool isOtherAudioPlaying() const;

    // What the device decides.
    void setOtherAudioPlaying(bool playing);
    void setActivationRefused(bool refused);
    void setCategoryRefused(bool refused);
    // Calls of setActive(true), refused ones included.
    int activationAttempts() const;
    // Raise an interruption; safe from any thread, delivered by the main-thread queue.
    void raiseInterruptionBegin();
    void raiseInterruptionEnd();
    // Back to a fresh session: no other audio, nothing refused, inactive, SoloAmbient, counters 0.
    // Delegate and listeners stay.
    void reset();

private:
    AudioSession() = default;
    void deliverInterruption(bool begin);
    bool isListener(AudioSessionInterruptionListener* listener) const;

    mutable std::mutex _mutex;
    AudioSessionDelegate* _delegate = nullptr;
    std::vector<AudioSessionInterruptionListener*> _listeners;
    Category _category = Category::SoloAmbient;
    bool _active = false;
    bool _otherAudioPlaying = false;
    bool _activationRefused = false;
    bool _categoryRefused = false;
    int _activationAttempts = 0;
};

} // namespace tesmo
