/*
 * Advances a frame position by elapsed time and passes each step to updateHandler, which
 * subclasses override. play starts a segment, and update moves through it once a subclass has set
 * _rawDuration to at least 1.
 */
#include "editor-support/studio/armature/ProcessBase.h"

#include "core/NumericConversions.h"

#include <cmath>

namespace studio
{

float finiteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

ProcessBase::ProcessBase() = default;
ProcessBase::~ProcessBase() = default;

void ProcessBase::play(int durationTo, int /*durationTween*/, int /*loop*/, int tweenEasing)
{
    _isComplete = false;
    _isPause = false;
    _isPlaying = true;
    _currentFrame = 0.0f;
    // The first segment is as long as the blend; this base ignores the tween duration and the loop
    // argument.
    _nextFrameIndex = durationTo;
    _tweenEasing = tweenEasing;
}

void ProcessBase::pause()
{
    _isPause = true;
    _isPlaying = false;
}

void ProcessBase::resume()
{
    _isPause = false;
    _isPlaying = true;
}

void ProcessBase::stop()
{
    _isComplete = true;
    _isPlaying = false;
}

void ProcessBase::update(float dt)
{
    // A step that is not finite counts as one longer than a second: the clock stays.
    if (_isComplete || _isPause || _rawDuration < 1 || !std::isfinite(dt) || dt > 1.0f)
        return;
    // A segment without length counts as finished at once, which also avoids dividing by zero.
    if (_nextFrameIndex <= 0)
    {
        _currentPercent = 1.0f;
        _currentFrame = 0.0f;
    }
    else
    {
        _currentFrame += _processScale * (dt / _animationInternal);
        // Taken before the wrap, so it can pass 1: 6 frames into a segment of 4 give 1.5, and the
        // position becomes 2.
        _currentPercent = _currentFrame / static_cast<float>(_nextFrameIndex);
        _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
    }
    if (!std::isfinite(_currentFrame) || !std::isfinite(_currentPercent))
    {
        _currentFrame = 0.0f;
        _currentPercent = 0.0f;
    }
    updateHandler();
}

int ProcessBase::getCurrentFrameIndex()
{
    // With a raw duration of 11, half way gives frame 5.
    _curFrameIndex = tesmo::truncateToInt(static_cast<double>(_currentPercent) * (_rawDuration - 1));
    return _curFrameIndex;
}

void ProcessBase::setProcessScale(float processScale)
{
    _processScale = finiteOr(processScale, 1.0f);
}

void ProcessBase::gotoFrame(int frameIndex)
{
    // A jump ends any blending.
    if (_loopType == kLoopBlendingLooping)
        _loopType = kLoopLooping;
    else if (_loopType == kLoopBlendingOnce)
        _loopType = kLoopOnce;
    _curFrameIndex = frameIndex;
    _nextFrameIndex = _durationTween;
}

} // namespace studio
