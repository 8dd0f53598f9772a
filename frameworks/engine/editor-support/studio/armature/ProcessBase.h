#pragma once

#include "core/Ref.h"

namespace studio
{

// Loop states of a clock. Blending states are negative: the clock is still moving from the pose it
// started in towards the first frame.
enum ProcessLoopType : int
{
    kLoopSingleFrame = -4,
    kLoopBlendingOnce = -3,
    kLoopBlendingLooping = -2,
    kLoopLooping = 0,
    kLoopNotStarted = 1,
    kLoopOnce = 2,
};

// The playback clock of an armature's animation and of every bone's tween: advances a frame
// position by the elapsed time and hands each step to updateHandler.
class ProcessBase : public tesmo::Ref
{
public:
    ProcessBase();
    ~ProcessBase() override;

    virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
    virtual void pause();
    virtual void resume();
    virtual void stop();
    virtual void update(float dt);
    virtual int getCurrentFrameIndex();
    // A scale that is not finite counts as 1.
    virtual void setProcessScale(float processScale);
    virtual float getProcessScale() const { return _processScale; }
    virtual void setIsPause(bool pause) { _isPause = pause; }
    virtual bool isPause() const { return _isPause; }
    virtual void setIsComplete(bool complete) { _isComplete = complete; }
    virtual bool isComplete() const { return _isComplete; }
    virtual void setIsPlaying(bool playing) { _isPlaying = playing; }
    virtual bool isPlaying() const { return _isPlaying; }
    virtual float getCurrentPercent() const { return _currentPercent; }
    virtual int getRawDuration() const { return _rawDuration; }
    virtual void gotoFrame(int frameIndex);

    int getLoopType() const { return _loopType; }
    float getCurrentFrame() const { return _currentFrame; }
    int getNextFrameIndex() const { return _nextFrameIndex; }
    int getDurationTween() const { return _durationTween; }

protected:
    virtual void updateHandler() {}

    float _processScale = 1.0f;
    bool _isPause = true;
    bool _isComplete = true;
    bool _isPlaying = false;
    float _currentPercent = 0.0f;
    int _rawDuration = 0;
    int _loopType = kLoopNotStarted;
    int _tweenEasing = 0;
    float _animationInternal = 1.0f / 60.0f;
    int _durationTween = 0;
    float _currentFrame = 0.0f;
    int _curFrameIndex = 0;
    int _nextFrameIndex = 0;
};

// Scales and delays from files and scripts: what is not finite counts as the neutral value.
float finiteOr(float value, float fallback);

} // namespace studio
