/*
 * Moves one bone into a track and then along the track's key frames. play prepares a blend in
 * _from and _between through setBetween. On an update, updateHandler turns the percent into
 * progress, asks updateFrameData for the current segment once the blend is over, and has
 * tweenNodeTo write _from plus progress times _between into the tween data shared with the bone.
 * Entering a segment also runs arriveKeyFrame, which switches display, z order, blend function and
 * child movement. play has no effect until init has found tween data on a bone.
 */
#include "editor-support/studio/armature/Tween.h"

#include "actions/TweenFunction.h"
#include "core/NumericConversions.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/FrameData.h"
#include "editor-support/studio/armature/MovementBoneData.h"

#include <algorithm>
#include <cmath>

namespace studio
{

namespace
{

// As an easing this means no blending: updateHandler skips its pose write and updateFrameData
// skips the easing curve.
constexpr int kNoTweening = 10000;
constexpr double kHalfPi = 1.5707963267948966;

} // namespace

Tween* Tween::create(Bone* bone)
{
    auto* tween = new Tween();
    tween->init(bone);
    tween->autorelease();
    return tween;
}

// The pair exists from the start, so init and the destructor can release it without a null check.
Tween::Tween() : _from(new FrameData()), _between(new FrameData()) {}

Tween::~Tween()
{
    _from->release();
    _between->release();
    if (_tweenData != nullptr)
        _tweenData->release();
    if (_movementBoneData != nullptr)
        _movementBoneData->release();
}

bool Tween::init(Bone* bone)
{
    _from->release();
    _between->release();
    _from = new FrameData();
    _between = new FrameData();
    _bone = bone;
    FrameData* tweenData = bone != nullptr ? bone->getTweenData() : nullptr;
    // Retained before the old data is released, since a second init may get the same object again.
    if (tweenData != nullptr)
        tweenData->retain();
    if (_tweenData != nullptr)
        _tweenData->release();
    _tweenData = tweenData;
    // A negative index counts as hidden in setBetween; play replaces it with the first key frame's
    // index.
    if (_tweenData != nullptr)
        _tweenData->displayIndex = -1;
    Armature* armature = bone != nullptr ? bone->getArmature() : nullptr;
    _animation = armature != nullptr ? armature->getAnimation() : nullptr;
    return true;
}

void Tween::setAnimation(ArmatureAnimation* animation)
{
    _animation = animation;
}

ArmatureAnimation* Tween::getAnimation() const
{
    return _animation.get();
}

void Tween::setMovementBoneData(MovementBoneData* data)
{
    if (data == _movementBoneData)
        return;
    if (data != nullptr)
        data->retain();
    if (_movementBoneData != nullptr)
        _movementBoneData->release();
    _movementBoneData = data;
}

float Tween::trackDelay() const
{
    return _movementBoneData != nullptr ? finiteOr(_movementBoneData->delay, 0.0f) : 0.0f;
}

// Empties the segment's range, so the next updateFrameData searches again, starting at the first
// key frame.
void Tween::resetSegment()
{
    _totalDuration = 0;
    _betweenDuration = 0;
    _fromIndex = 0;
    _toIndex = 0;
}

void Tween::play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing)
{
    // Returns before anything changes, so whatever was playing goes on.
    if (movementBoneData == nullptr || movementBoneData->frameList.empty() || _tweenData == nullptr)
        return;
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    // Both blending types only lead into the track; updateHandler replaces them with kLoopOnce or
    // kLoopLooping when the blend ends.
    _loopType = loop != 0 ? kLoopBlendingLooping : kLoopBlendingOnce;
    resetSegment();

    // Must be compared before setMovementBoneData, which makes the two equal.
    const bool differentTrack = movementBoneData != _movementBoneData;
    setMovementBoneData(movementBoneData);
    _rawDuration = tesmo::truncateToInt(movementBoneData->duration);

    FrameData* nextKeyFrame = movementBoneData->getFrameData(0);
    // In a blend that starts from _tweenData, the new display thus shows at once, and setBetween
    // sees no change from hidden to shown towards this key frame.
    _tweenData->displayIndex = nextKeyFrame->displayIndex;

    if (_rawDuration == 0)
    {
        _loopType = kLoopSingleFrame;
        setBetween(durationTo == 0 ? nextKeyFrame : _tweenData, nextKeyFrame);
        // Replaces an easing left by an earlier track, whose kNoTweening would keep updateHandler
        // from writing this blend.
        _frameTweenEasing = static_cast<int>(tesmo::tweenfunc::TweenType::Linear);
    }
    else if (movementBoneData->frameList.size() > 1)
    {
        const float trackScale = finiteOr(movementBoneData->scale, 1.0f);
        // The track's scale stretches its play length: 20 frames at scale 1.5 become 30.
        _durationTween = tesmo::truncateToInt(static_cast<double>(durationTween) * trackScale);
        const float delay = trackDelay();
        // A delayed loop starts part-way in: delay 0.25 begins at 0.75 of the track. That pose is
        // written into _between, which setBetween then reads as its target and overwrites with the
        // difference.
        if (loop != 0 && delay != 0.0f)
            setBetween(_tweenData, tweenNodeTo(updateFrameData(1.0f - delay), _between));
        else if (differentTrack && durationTo != 0)
            setBetween(_tweenData, nextKeyFrame);
        else
            setBetween(nextKeyFrame, nextKeyFrame);
    }
    // Puts the bone in the starting pose now instead of at the next update.
    tweenNodeTo(0.0f);
}

void Tween::gotoAndPlay(int frameIndex)
{
    ProcessBase::gotoFrame(frameIndex);
    resetSegment();
    _isPlaying = true;
    _isComplete = false;
    _isPause = false;
    // A track of one frame has no length to divide by.
    _currentPercent = _rawDuration > 1 ? static_cast<float>(_curFrameIndex) / static_cast<float>(_rawDuration - 1) : 0.0f;
    // With _rawDuration 11, _curFrameIndex 5 and _nextFrameIndex 20, the percent is 5 / 10 = 0.5
    // and _currentFrame becomes 10.
    _currentFrame = static_cast<float>(_nextFrameIndex) * _currentPercent;
}

void Tween::gotoAndPause(int frameIndex)
{
    // Has to come before pause, because gotoAndPlay clears the paused flag.
    gotoAndPlay(frameIndex);
    pause();
}

// percent is updateHandler's working copy, so it is set along with the member and the final pose
// is written at exactly 1.
void Tween::completeTrack(float& percent)
{
    percent = 1.0f;
    _currentPercent = 1.0f;
    _isComplete = true;
    _isPlaying = false;
}

void Tween::updateHandler()
{
    float percent = _currentPercent;
    if (percent >= 1.0f)
    {
        switch (_loopType)
        {
        case kLoopBlendingOnce:
            _loopType = kLoopOnce;
            if (_durationTween <= 0)
            {
                completeTrack(percent);
                break;
            }
            // Carries the blend's overshoot into the track: percent 1.1 of a 10-frame blend is 1
            // frame too far, which is 0.05 of a 20-frame track.
            percent = (percent - 1.0f) * static_cast<float>(_nextFrameIndex) / static_cast<float>(_durationTween);
            _currentPercent = percent;
            if (percent >= 1.0f)
            {
                completeTrack(percent);
                break;
            }
            _nextFrameIndex = _durationTween;
            _currentFrame = percent * static_cast<float>(_durationTween);
            resetSegment();
            break;
        case kLoopOnce:
        case kLoopSingleFrame:
            completeTrack(percent);
            break;
        case kLoopBlendingLooping:
        {
            _loopType = kLoopLooping;
            // At least 1, because the percent below is divided by it.
            _nextFrameIndex = _durationTween > 0 ? _durationTween : 1;
            const float delay = trackDelay();
            if (delay != 0.0f)
            {
                // With delay 0.25 and 40 frames the loop enters at frame 30, percent 0.75.
                // Overshoot from the blend is dropped here.
                _currentFrame = (1.0f - delay) * static_cast<float>(_nextFrameIndex);
                percent = _currentFrame / static_cast<float>(_nextFrameIndex);
            }
            else
            {
                percent = 0.0f;
                _currentFrame = 0.0f;
            }
            _currentPercent = percent;
            resetSegment();
            break;
        }
        // A running loop wraps the frame counter alone, 45 becoming 5 with _nextFrameIndex 40;
        // percent keeps its value for this step.
        default:
            if (_nextFrameIndex > 0)
                _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
            break;
        }
    }
    if (_loopType >= 0)
    {
        percent = updateFrameData(percent);
    }
    else if (percent < 1.0f)
    {
        // A quarter sine wave makes the blend start fast and settle slowly: 0.5 becomes about
        // 0.71, while 0 stays 0.
        percent = static_cast<float>(std::sin(static_cast<double>(percent) * kHalfPi));
        _currentPercent = percent;
    }
    if (_frameTweenEasing != kNoTweening)
        tweenNodeTo(percent);
}

// Stores the start state in _from and the way to the target in _between. When just one side is
// hidden, the visible side's state is used with zero difference, so a bone appears or vanishes in
// place instead of sliding to or from a hidden pose.
void Tween::setBetween(FrameData* from, FrameData* to, bool limit)
{
    if (from == nullptr || to == nullptr)
        return;
    if (from->displayIndex < 0 && to->displayIndex >= 0)
    {
        _from->copy(to);
        _between->subtract(to, to, limit);
    }
    else if (to->displayIndex < 0 && from->displayIndex >= 0)
    {
        _from->copy(from);
        _between->subtract(to, to, limit);
    }
    else
    {
        _from->copy(from);
        _between->subtract(from, to, limit);
    }
    // tweenNodeTo holds a key frame without tweening at percent 0, so its whole state is copied
    // over here.
    if (!from->isTween && _tweenData != nullptr)
    {
        if (from != _tweenData)
            _tweenData->copy(from);
        // play may use _tweenData as the start of its next blend, and a false flag there would
        // freeze that blend.
        _tweenData->isTween = true;
    }
    arriveKeyFrame(from);
}

void Tween::arriveKeyFrame(FrameData* keyFrameData)
{
    Bone* bone = _bone.get();
    if (keyFrameData == nullptr || bone == nullptr || _tweenData == nullptr)
        return;
    DisplayManager* displayManager = bone->getDisplayManager();
    if (displayManager != nullptr && !displayManager->isForceChangeDisplay())
        displayManager->changeDisplayWithIndex(keyFrameData->displayIndex, false);
    // The z order has to be in the tween data before updateZOrder, which is handed no value.
    _tweenData->zOrder = keyFrameData->zOrder;
    bone->updateZOrder();
    bone->setBlendFunc(keyFrameData->blendFunc);
    Armature* childArmature = bone->getChildArmature();
    if (childArmature != nullptr && !keyFrameData->strMovement.empty())
    {
        ArmatureAnimation* animation = childArmature->getAnimation();
        if (animation != nullptr)
            animation->play(keyFrameData->strMovement);
    }
}

// Writes into node, or into the bone's tween data when none is given. With _from x 10 and _between
// x 20, percent 0.25 gives x 15.
FrameData* Tween::tweenNodeTo(float percent, FrameData* node)
{
    if (node == nullptr)
        node = _tweenData;
    if (node == nullptr)
        return nullptr;
    // What is not finite never reaches the bone's matrices.
    if (!_from->isTween || !std::isfinite(percent))
        percent = 0.0f;
    node->x = _from->x + percent * _between->x;
    node->y = _from->y + percent * _between->y;
    node->scaleX = _from->scaleX + percent * _between->scaleX;
    node->scaleY = _from->scaleY + percent * _between->scaleY;
    node->skewX = _from->skewX + percent * _between->skewX;
    node->skewY = _from->skewY + percent * _between->skewY;
    if (Bone* bone = _bone.get())
        bone->setTransformDirty(true);
    if (_between->isUseColorInfo)
        tweenColorTo(percent, node);
    return node;
}

void Tween::tweenColorTo(float percent, FrameData* node)
{
    // Fractions are cut off: 255 with a difference of -55 at 0.5 is 227.5 and becomes 227.
    auto channel = [percent](int from, int between)
    { return tesmo::truncateToInt(static_cast<float>(from) + static_cast<float>(between) * percent); };
    node->a = channel(_from->a, _between->a);
    node->r = channel(_from->r, _between->r);
    node->g = channel(_from->g, _between->g);
    node->b = channel(_from->b, _between->b);
    if (Bone* bone = _bone.get())
        bone->updateColor();
}

// Finds the key frames around the played time, loads them through setBetween when the segment
// changes, and returns the eased progress between them. Without a usable track the percent comes
// back unchanged.
float Tween::updateFrameData(float currentPercent)
{
    MovementBoneData* track = _movementBoneData;
    if (track == nullptr || track->frameList.empty())
        return currentPercent;
    const float delay = trackDelay();
    if (currentPercent > 1.0f && delay != 0.0f)
        currentPercent = std::fmod(currentPercent, 1.0f);
    // Frames count from 0, so a duration of 11 ends at frame 10 and percent 0.5 is frame 5.
    const float playedTime = static_cast<float>(_rawDuration - 1) * currentPercent;

    const auto& frames = track->frameList;
    const int length = static_cast<int>(frames.size());
    // The indexes may stem from a longer track, set aside through setMovementBoneData.
    if (_fromIndex >= length || _toIndex >= length)
        resetSegment();
    // Within the range found before, the loaded segment stays in use; leaving it starts a search.
    if (playedTime < static_cast<float>(_totalDuration) ||
        playedTime >= static_cast<float>(_totalDuration + _betweenDuration))
    {
        FrameData* first = frames.at(0);
        FrameData* last = frames.at(length - 1);
        if (playedTime < static_cast<float>(first->frameID))
        {
            // Holds the first key frame: a state less itself leaves no difference, so the percent
            // returned does not move the pose.
            setBetween(first, first);
            return _currentPercent;
        }
        if (playedTime >= static_cast<float>(last->frameID))
        {
            // The first step past the last key frame still goes through the search, which can fire
            // its event; later steps just hold that frame.
            if (_passLastFrame)
            {
                setBetween(last, last);
                return _currentPercent;
            }
            // Also stops the search at the last key frame and turns the easing off below.
            _passLastFrame = true;
        }
        else
        {
            _passLastFrame = false;
        }

        const int reachedFrame = tesmo::truncateToInt(playedTime);
        FrameData* from = nullptr;
        FrameData* to = nullptr;
        // Each segment is looked at once at most: key frames out of order end the search.
        for (int step = 0; step < length; ++step)
        {
            // The search goes on from the previous segment and wraps after the last key frame, so
            // key frames jumped over by a long step can still fire their events.
            _fromIndex = _toIndex;
            from = frames.at(_fromIndex);
            _totalDuration = from->frameID;
            _toIndex = _fromIndex + 1 < length ? _fromIndex + 1 : 0;
            to = frames.at(_toIndex);
            ArmatureAnimation* animation = _animation.get();
            if (!from->strEvent.empty() && animation != nullptr && !animation->isIgnoreFrameEvent())
                animation->frameEvent(_bone.get(), from->strEvent, from->frameID, reachedFrame);
            if (playedTime == static_cast<float>(from->frameID) || (_passLastFrame && _fromIndex == length - 1))
                break;
            if (playedTime >= static_cast<float>(from->frameID) && playedTime < static_cast<float>(to->frameID))
                break;
        }
        // With key frames at 0, 5 and 10 and played time 7, the search stops between 5 and 10, and
        // progress becomes (7 - 5) / 5 = 0.4.
        _betweenDuration = static_cast<int64_t>(to->frameID) - from->frameID;
        _frameTweenEasing = from->tweenEasing;
        setBetween(from, to, false);
    }

    float progress = _betweenDuration != 0 ? static_cast<float>((static_cast<double>(playedTime) -
                                                                  static_cast<double>(_totalDuration)) /
                                                                 static_cast<double>(_betweenDuration))
                                           : 0.0f;
    // A key frame easing of 0 falls back to the easing of the whole movement.
    const int easing = _frameTweenEasing != 0 ? _frameTweenEasing : _tweenEasing;
    if (easing != 0 && easing != kNoTweening && !_passLastFrame)
    {
        // The count is clamped at 0 because a negative one would turn into a huge size_t.
        progress = tesmo::tweenfunc::tweenTo(progress, static_cast<tesmo::tweenfunc::TweenType>(easing),
                                             _from->easingParams.get(),
                                             _from->easingParams != nullptr ? static_cast<std::size_t>(std::max(_from->easingParamNumber, 0)) : 0);
    }
    return progress;
}

} // namespace studio
