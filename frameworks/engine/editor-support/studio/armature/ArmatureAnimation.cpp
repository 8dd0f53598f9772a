/*
 * Plays the movements of one armature and reports their progress through queued events. A play
 * call looks the movement up, starts this object's own clock and fills _tweenList with a tween for
 * each bone that has frames. Each update then advances the clock, next those tweens, and hands out
 * the queued events last. Whenever _currentPercent has reached 1, updateHandler carries playback
 * from the blend into the movement proper, and from there to completion or the next loop. The
 * armature is held weakly and tested before use, while the animation data, current movement and
 * user object are retained.
 */
#include "editor-support/studio/armature/ArmatureAnimation.h"

#include "core/KeepAlive.h"
#include "core/Log.h"
#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/MovementBoneData.h"
#include "editor-support/studio/armature/MovementData.h"
#include "editor-support/studio/armature/Tween.h"

#include <cmath>
#include <memory>
#include <set>
#include <utility>

namespace studio
{

namespace
{

// A hold on an engine object for as long as an event record lives.
template<class T>
std::shared_ptr<T> held(T* object)
{
    if (object == nullptr)
        return nullptr;
    // The deleter gives this reference back once the last copy of the shared pointer is gone, so
    // the count stays balanced.
    object->retain();
    return std::shared_ptr<T>(object, [](T* held) { held->release(); });
}

// Names a movement the armature lacks, once per armature name and movement: a game asking for it
// every frame hears of it once.
void nameMissingMovement(const std::string& armatureName, const std::string& movementName)
{
    // Shared by all armatures for the life of the process, so two armatures with the same name get
    // one message between them.
    static std::set<std::pair<std::string, std::string>> named;
    if (named.emplace(armatureName, movementName).second)
        tesmo::log("ArmatureAnimation: the armature \"%s\" has no movement \"%s\"; nothing plays",
                   armatureName.c_str(), movementName.c_str());
}

// Swaps a retained field. The new object is retained before the old one is released, so an object
// kept alive only through the old one survives the swap. Passing null just lets go of the field's
// object.
template<class T>
void replaceHeld(T*& field, T* object)
{
    if (field == object)
        return;
    if (object != nullptr)
        object->retain();
    if (field != nullptr)
        field->release();
    field = object;
}

// The bones of an armature, held, so that a walk survives changes made on the way.
tesmo::Vector<Bone*> bonesOf(Armature* armature)
{
    tesmo::Vector<Bone*> bones;
    if (armature == nullptr)
        return bones;
    for (const auto& entry : armature->getBoneDic())
        bones.pushBack(entry.second);
    return bones;
}

} // namespace

// A frame event waiting for delivery. It keeps its bone alive, so the callback gets a valid
// pointer even if the bone was removed from the armature in the meantime.
struct ArmatureAnimation::FrameEvent
{
    std::shared_ptr<Bone> bone;
    std::string name;
    int originFrameIndex;
    int currentFrameIndex;
};

// A movement event waiting for delivery. The name is a copy, since _movementID may already name
// the next movement by the time the callback runs.
struct ArmatureAnimation::MovementEvent
{
    std::shared_ptr<Armature> armature;
    MovementEventType type;
    std::string movementID;
};

// The result is autoreleased: a caller that keeps it has to retain it.
ArmatureAnimation* ArmatureAnimation::create(Armature* armature)
{
    auto* animation = new ArmatureAnimation();
    animation->init(armature);
    animation->autorelease();
    return animation;
}

ArmatureAnimation::ArmatureAnimation() = default;

ArmatureAnimation::~ArmatureAnimation()
{
    replaceHeld(_animationData, static_cast<AnimationData*>(nullptr));
    replaceHeld(_movementData, static_cast<MovementData*>(nullptr));
    replaceHeld(_userObject, static_cast<tesmo::Ref*>(nullptr));
}

bool ArmatureAnimation::init(Armature* armature)
{
    // A weak reference, because the armature retains its animation and a strong one back would
    // keep both alive forever.
    _armature = armature;
    _tweenList.clear();
    return true;
}

void ArmatureAnimation::setMovementData(MovementData* data)
{
    replaceHeld(_movementData, data);
}

// Changing the data does not interrupt the current movement, which has its own hold in
// _movementData. Later lookups by name or index use the new data.
void ArmatureAnimation::setAnimationData(AnimationData* data)
{
    replaceHeld(_animationData, data);
}

void ArmatureAnimation::setUserObject(tesmo::Ref* userObject)
{
    replaceHeld(_userObject, userObject);
}

void ArmatureAnimation::pause()
{
    for (Tween* tween : tesmo::Vector<Tween*>(_tweenList))
        tween->pause();
    ProcessBase::pause();
}

void ArmatureAnimation::resume()
{
    for (Tween* tween : tesmo::Vector<Tween*>(_tweenList))
        tween->resume();
    ProcessBase::resume();
}

void ArmatureAnimation::stop()
{
    for (Tween* tween : tesmo::Vector<Tween*>(_tweenList))
        tween->stop();
    // With the list empty, later updates no longer advance these tweens; play fills it again.
    _tweenList.clear();
    ProcessBase::stop();
}

void ArmatureAnimation::setSpeedScale(float speedScale)
{
    speedScale = finiteOr(speedScale, 1.0f);
    if (speedScale == _speedScale)
        return;
    _speedScale = speedScale;
    // The effective rate is the product of both scales: speed 2 with a movement scale of 0.5 runs
    // at 1.
    setProcessScale(_movementData != nullptr ? speedScale * _movementData->scale : speedScale);
    // Walks every bone rather than _tweenList, so tweens idle in this movement and the armatures
    // shown on bones get the rate as well.
    for (Bone* bone : bonesOf(_armature.get()))
    {
        if (Tween* tween = bone->getTween())
            tween->setProcessScale(_processScale);
        Armature* child = bone->getChildArmature();
        if (child != nullptr && child->getAnimation() != nullptr)
            child->getAnimation()->setProcessScale(_processScale);
    }
}

void ArmatureAnimation::setProcessScale(float processScale)
{
    ProcessBase::setProcessScale(processScale);
    for (Tween* tween : _tweenList)
        tween->setProcessScale(_processScale);
}

ssize_t ArmatureAnimation::getMovementCount() const
{
    return _animationData != nullptr ? _animationData->getMovementCount() : 0;
}

// Empty once the movement has completed, even though _movementID still holds its name.
std::string ArmatureAnimation::getCurrentMovementID() const
{
    return _isComplete ? std::string() : _movementID;
}

void ArmatureAnimation::play(const std::string& animationName, int durationTo, int loop)
{
    MovementData* movement = _animationData != nullptr ? _animationData->getMovement(animationName) : nullptr;
    // An unknown name returns before any state changes, so whatever was playing carries on.
    if (movement == nullptr)
    {
        Armature* armature = _armature.get();
        nameMissingMovement(armature != nullptr ? armature->getName() : std::string(), animationName);
        return;
    }
    tesmo::KeepAlive keepMovement(movement);
    setMovementData(movement);
    _rawDuration = movement->duration;
    _movementID = animationName;
    setProcessScale(_speedScale * movement->scale);

    // Arguments left at their defaults fall back on the movement: -1 takes its durationTo, and a
    // negative loop takes its loop flag. A durationTween of 0 in the data means the movement's own
    // length, so a 30-frame movement is then played over 30 frames.
    durationTo = durationTo == -1 ? movement->durationTo : durationTo;
    const int durationTween = movement->durationTween == 0 ? _rawDuration : movement->durationTween;
    const int tweenEasing = movement->tweenEasing;
    loop = loop < 0 ? (movement->loop ? 1 : 0) : loop;

    // A direct play ends any running list. updateMovementList raises the flag again after its own
    // call.
    _onMovementList = false;
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    // Set after the base class's play so that this choice of loop type stands. Both blending types
    // start with the durationTo phase, and updateHandler switches them to kLoopOnce or
    // kLoopLooping when it ends.
    if (_rawDuration == 0)
    {
        _loopType = kLoopSingleFrame;
    }
    else
    {
        _loopType = loop != 0 ? kLoopBlendingLooping : kLoopBlendingOnce;
        _durationTween = durationTween;
    }

    _tweenList.clear();
    Armature* armature = _armature.get();
    for (Bone* bone : bonesOf(armature))
    {
        Tween* tween = bone->getTween();
        MovementBoneData* track = movement->getMovementBoneData(bone->getName());
        if (track != nullptr && !track->frameList.empty())
        {
            if (tween == nullptr)
                continue;
            _tweenList.pushBack(tween);
            track->duration = static_cast<float>(movement->duration);
            tween->play(track, durationTo, durationTween, loop, tweenEasing);
            tween->setProcessScale(_processScale);
            Armature* child = bone->getChildArmature();
            if (child != nullptr && child->getAnimation() != nullptr)
                child->getAnimation()->setProcessScale(_processScale);
        }
        else if (!bone->isIgnoreMovementBoneData())
        {
            // The movement has no frames for this bone, so its display index becomes -1 and its
            // tween stops. Bones with isIgnoreMovementBoneData set are left as they are.
            if (DisplayManager* displays = bone->getDisplayManager())
                displays->changeDisplayWithIndex(-1, false);
            if (tween != nullptr)
                tween->stop();
        }
    }
    // An update with no time passed, so the armature does not wait for its next tick to take up
    // the new movement.
    if (armature != nullptr)
        armature->update(0.0f);
}

void ArmatureAnimation::playByIndex(int animationIndex, int durationTo, int loop)
{
    playWithIndex(animationIndex, durationTo, loop);
}

void ArmatureAnimation::playWithIndex(int animationIndex, int durationTo, int loop)
{
    if (_animationData == nullptr)
        return;
    const std::vector<std::string>& names = _animationData->movementNames;
    if (animationIndex < 0 || static_cast<size_t>(animationIndex) >= names.size())
        return;
    // A copy, because callbacks run during play may replace the data that owns the names.
    const std::string name = names[static_cast<size_t>(animationIndex)];
    play(name, durationTo, loop);
}

// Starts the first entry at once. An empty list starts nothing and leaves the current movement
// running.
void ArmatureAnimation::playWithNames(const std::vector<std::string>& movementNames, int durationTo, bool loop)
{
    _movementList = movementNames;
    _movementListLoop = loop;
    _movementListDurationTo = durationTo;
    _onMovementList = true;
    _movementIndex = 0;
    updateMovementList();
}

void ArmatureAnimation::playWithIndexes(const std::vector<int>& movementIndexes, int durationTo, bool loop)
{
    std::vector<std::string> names;
    if (_animationData != nullptr)
    {
        const std::vector<std::string>& movementNames = _animationData->movementNames;
        for (int index : movementIndexes)
        {
            // Indexes out of range are dropped and the rest keep their order: with three
            // movements, 0, 5, 2 becomes the first and third names.
            if (index >= 0 && static_cast<size_t>(index) < movementNames.size())
                names.push_back(movementNames[static_cast<size_t>(index)]);
        }
    }
    playWithNames(names, durationTo, loop);
}

void ArmatureAnimation::updateMovementList()
{
    if (!_onMovementList || _movementList.empty())
        return;
    if (!_movementListLoop && _movementIndex >= _movementList.size())
        return;
    if (_movementIndex >= _movementList.size())
        _movementIndex = 0;
    // One entry per call: a list without loop moves on at each complete event.
    const std::string name = _movementList[_movementIndex];
    // Advanced before play, so the position is already right for the next call. With three entries
    // a looping list goes 0, 1, 2, 0; otherwise the index stops at 3 and the check above ends the
    // list.
    ++_movementIndex;
    if (_movementListLoop && _movementIndex >= _movementList.size())
        _movementIndex = 0;
    // Loop is 0 even if the movement's data asks for looping, since only a movement that completes
    // brings updateHandler back here for the next entry.
    play(name, _movementListDurationTo, 0);
    _onMovementList = true;
}

void ArmatureAnimation::gotoAndPlay(int frameIndex)
{
    if (_movementData == nullptr || frameIndex < 0 || frameIndex >= _movementData->duration)
        return;
    tesmo::KeepAlive keepSelf(this);
    // Saved and restored rather than simply cleared: when called from a frame event callback the
    // flag is already up and has to stay up afterwards.
    const bool ignoreFrameEvent = _ignoreFrameEvent;
    _ignoreFrameEvent = true;
    _isPlaying = true;
    _isComplete = false;
    _isPause = false;
    ProcessBase::gotoFrame(frameIndex);
    // A movement of one frame has no length to divide by.
    const int duration = _movementData->duration;
    // Frames count from 0, so the last one is duration - 1: frame 5 of 11 gives 5 / 10 = 0.5.
    _currentPercent = duration > 1 ? static_cast<float>(_curFrameIndex) / static_cast<float>(duration - 1) : 0.0f;
    _currentFrame = static_cast<float>(_nextFrameIndex) * _currentPercent;
    for (Tween* tween : tesmo::Vector<Tween*>(_tweenList))
        tween->gotoAndPlay(frameIndex);
    if (Armature* armature = _armature.get())
        armature->update(0.0f);
    _ignoreFrameEvent = ignoreFrameEvent;
}

void ArmatureAnimation::gotoAndPause(int frameIndex)
{
    // The jump has to come first because it clears _isPause. A frame out of range moves nothing,
    // but the animation still pauses.
    gotoAndPlay(frameIndex);
    pause();
}

void ArmatureAnimation::raiseMovementEvent(MovementEventType type)
{
    if (Armature* armature = _armature.get())
        movementEvent(armature, type, _movementID);
}

void ArmatureAnimation::updateHandler()
{
    if (_currentPercent < 1.0f)
        return;
    switch (_loopType)
    {
    // The blend is over, and the overshoot counts towards the movement. At 1.25 of an 8-frame
    // blend, 2 frames are left over; in a 40-frame movement that is 2 / 40 = 0.05.
    case kLoopBlendingOnce:
        _loopType = kLoopOnce;
        _currentFrame = (_currentPercent - 1.0f) * static_cast<float>(_nextFrameIndex);
        _currentPercent = _durationTween > 0 ? _currentFrame / static_cast<float>(_durationTween) : 1.0f;
        if (_currentPercent < 1.0f)
        {
            _nextFrameIndex = _durationTween;
            raiseMovementEvent(START);
        }
        break;
    case kLoopOnce:
    case kLoopSingleFrame:
        _currentPercent = 1.0f;
        _isComplete = true;
        _isPlaying = false;
        // Queued before the list moves on, so the event carries the name of the movement that
        // finished.
        raiseMovementEvent(COMPLETE);
        updateMovementList();
        break;
    case kLoopBlendingLooping:
        _loopType = kLoopLooping;
        _currentPercent = std::fmod(_currentPercent, 1.0f);
        _currentFrame = _nextFrameIndex == 0 ? 0.0f : std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
        _nextFrameIndex = _durationTween > 0 ? _durationTween : 1;
        raiseMovementEvent(START);
        break;
    default:
        // Keeps the frames past the end: 43 of 40 becomes 3. The test avoids a remainder by zero,
        // which would be NaN.
        if (_nextFrameIndex > 0)
            _currentFrame = std::fmod(_currentFrame, static_cast<float>(_nextFrameIndex));
        _toIndex = 0;
        raiseMovementEvent(LOOP_COMPLETE);
        break;
    }
}

void ArmatureAnimation::movementEvent(Armature* armature, MovementEventType type, const std::string& movementID)
{
    // Without a listener the event is dropped, so one set later hears nothing of earlier events.
    if (_movementEventListener)
        _movementEventQueue.push_back({held(armature), type, movementID});
}

void ArmatureAnimation::frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex,
                                   int currentFrameIndex)
{
    if (_frameEventListener)
        _frameEventQueue.push_back({held(bone), frameEventName, originFrameIndex, currentFrameIndex});
}

void ArmatureAnimation::update(float dt)
{
    // A callback may re-init the armature, which lets this animation go.
    tesmo::KeepAlive keepSelf(this);
    ProcessBase::update(dt);
    // Walks a copy, since play and stop rebuild or empty _tweenList.
    for (Tween* tween : tesmo::Vector<Tween*>(_tweenList))
        tween->update(dt);
    if (_frameEventQueue.empty() && _movementEventQueue.empty())
        return;
    // Callbacks may take the armature off the stage: it stays until the frame ends.
    if (Armature* armature = _armature.get())
    {
        armature->retain();
        armature->autorelease();
    }
    deliverEvents();
}

void ArmatureAnimation::deliverEvents()
{
    // Both queues are moved into locals first, so an event raised by a callback waits for a later
    // delivery instead of growing the list being walked. Frame events go out before movement
    // events, whichever was raised first.
    std::vector<FrameEvent> frameEvents = std::move(_frameEventQueue);
    _frameEventQueue.clear();
    std::vector<MovementEvent> movementEvents = std::move(_movementEventQueue);
    _movementEventQueue.clear();
    for (const FrameEvent& event : frameEvents)
    {
        // A copy: the callback may replace itself.
        const FrameEventCallFunc callback = _frameEventListener;
        // Tested for each event, because an earlier callback may have removed the listener.
        if (!callback)
            continue;
        _ignoreFrameEvent = true;
        callback(event.bone.get(), event.name, event.originFrameIndex, event.currentFrameIndex);
        _ignoreFrameEvent = false;
    }
    for (const MovementEvent& event : movementEvents)
    {
        const MovementEventCallFunc callback = _movementEventListener;
        if (callback)
            callback(event.armature.get(), event.type, event.movementID);
    }
}

} // namespace studio
