/*
 * Plays an Animation on a Sprite by turning the action's progress into frame changes. Each frame
 * has a split time, the share of one loop that passes before it is due, and an update shows the
 * frames that have come due, going on from _nextFrame. Duration and split times are computed
 * together whenever an animation is set. Frames with user info also dispatch an event, whose
 * listeners may alter or stop the action while an update is still walking the frames.
 */
#include "actions/Animate.h"

#include "core/Director.h"
#include "core/EventCustom.h"
#include "core/EventDispatcher.h"
#include "sprites-text-menus/Animation.h"
#include "sprites-text-menus/AnimationFrame.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tesmo
{

Animate* Animate::create(Animation* animation)
{
    if (animation == nullptr)
        return nullptr;
    auto* action = new Animate();
    action->initWithAnimation(animation);
    action->autorelease();
    return action;
}

Animate::~Animate()
{
    if (_animation != nullptr)
        _animation->release();
    if (_originalFrame != nullptr)
        _originalFrame->release();
    if (_frameDisplayedEvent != nullptr)
        _frameDisplayedEvent->release();
}

bool Animate::initWithAnimation(Animation* animation)
{
    if (animation == nullptr)
        return false;
    // The action's duration spans all loops: a loop of 0.5 seconds played 3 times gives 1.5.
    initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
    _nextFrame = 0;
    if (_originalFrame != nullptr)
        _originalFrame->release();
    _originalFrame = nullptr;
    _executedLoops = 0;
    setAnimation(animation);
    return true;
}

void Animate::setAnimation(Animation* animation)
{
    if (animation == nullptr)
        return;
    if (animation != _animation)
    {
        // The new animation is retained before the old one is released, in case the old one holds
        // the last other reference to it.
        animation->retain();
        if (_animation != nullptr)
            _animation->release();
        _animation = animation;
    }
    // Runs for the same animation too, so setting it again picks up changes to its delays, loops
    // or frames.
    adoptAnimationTiming();
}

void Animate::adoptAnimationTiming()
{
    // Kept time stays: a running action goes on from where it is, over the new length.
    const float oneLoop = _animation->getDuration();
    const float elapsed = _elapsed;
    const bool firstTick = _firstTick;
    initWithDuration(oneLoop * static_cast<float>(_animation->getLoops()));
    _elapsed = elapsed;
    _firstTick = firstTick;

    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    _splitTimes.clear();
    _splitTimes.reserve(frames.size());
    // Without any length no frame has a share of the loop: every split time is no number, so
    // the first update shows all frames in order.
    const bool hasLength = oneLoop != 0.0f && std::isfinite(oneLoop);
    const float unit = hasLength ? oneLoop / _animation->getTotalDelayUnits() : 0.0f;
    float delayUnitsBefore = 0.0f;
    for (AnimationFrame* frame : frames)
    {
        // With a loop of 2 seconds and 4 delay units in total, a unit is 0.5 seconds; frames of 1,
        // 2 and 1 units then get the split times 0, 0.25 and 0.75.
        _splitTimes.push_back(hasLength ? delayUnitsBefore * unit / oneLoop
                                        : std::numeric_limits<float>::quiet_NaN());
        delayUnitsBefore += frame->getDelayUnits();
    }
}

Animate* Animate::clone() const
{
    return create(_animation->clone());
}

Animate* Animate::reverse() const
{
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    Vector<AnimationFrame*> reversed;
    reversed.reserve(frames.size());
    // Walks from the last frame and ends at the first null entry met, so frames before that entry
    // are left out of the reversed animation.
    for (auto frame = frames.rbegin(); frame != frames.rend() && *frame != nullptr; ++frame)
        reversed.pushBack((*frame)->clone());
    Animation* animation = Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(animation);
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (_originalFrame != nullptr)
        _originalFrame->release();
    _originalFrame = nullptr;
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (sprite != nullptr && _animation->getRestoreOriginalFrame())
    {
        _originalFrame = sprite->getSpriteFrame();
        // Retained because the sprite moves on to other frames during the run, and stop() still
        // needs this one.
        _originalFrame->retain();
    }
    _nextFrame = 0;
    _executedLoops = 0;
}

void Animate::stop()
{
    // The original frame goes back before the base class stops the action, while _target can still
    // be used.
    if (_animation->getRestoreOriginalFrame() && isRunningOnStartTarget())
    {
        if (auto* sprite = dynamic_cast<Sprite*>(_target))
            sprite->setSpriteFrame(_originalFrame);
    }
    ActionInterval::stop();
}

void Animate::update(float time)
{
    if (!isRunningOnStartTarget())
        return;
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (sprite == nullptr)
        return;

    // Progress of 1 or more is not wrapped into a loop; wrapping would turn 1 into 0 and hold back
    // the frames still due at the end.
    if (time < 1.0f)
    {
        // Eases hand out negative progress; below 0 the first loop has not begun either.
        time = std::max(time, 0.0f) * static_cast<float>(_animation->getLoops());
        // With 3 loops, a progress of 0.5 becomes 1.5: one loop is complete, and the remainder 0.5
        // is the position within the second.
        const auto loopsBegun = static_cast<unsigned int>(time);
        if (loopsBegun > _executedLoops)
        {
            // A new loop starts again at the first frame; frames of the previous loop that were
            // not reached by then are not shown.
            _nextFrame = 0;
            ++_executedLoops;
        }
        time = std::fmod(time, 1.0f);
    }
    showFramesUpTo(time, sprite);
}

void Animate::showFramesUpTo(float time, Sprite* sprite)
{
    // Listeners may replace the animation or its frames: every index is checked afresh.
    for (size_t index = _nextFrame; index < _splitTimes.size() && index < _animation->getFrames().size();
         ++index)
    {
        // A comparison with NaN is false, so the split times of an animation without length never
        // end the walk.
        if (time < _splitTimes[index])
            break;
        AnimationFrame* frame = _animation->getFrames().at(index);
        // Stored before any listener runs, so a listener that restarts the action has its reset to
        // 0 kept.
        _nextFrame = index + 1;
        sprite->setSpriteFrame(frame->getSpriteFrame());
        if (!frame->getUserInfo().empty())
        {
            // The listeners read the user info by reference from the frame, so the frame must
            // outlive a replacement of the animation.
            frame->retain();
            announceFrameDisplayed(frame->getUserInfo());
            frame->release();
            // A listener may have stopped the animation, and the sprite may be gone with it.
            if (!isRunningOnStartTarget())
                return;
        }
    }
}

void Animate::announceFrameDisplayed(const ValueMap& userInfo)
{
    // The event is created on first need and reused for later frames until the destructor releases
    // it.
    if (_frameDisplayedEvent == nullptr)
        _frameDisplayedEvent = new EventCustom(FRAME_DISPLAYED_EVENT);
    _frameDisplayedInfo.target = _target;
    _frameDisplayedInfo.userInfo = &userInfo;
    _frameDisplayedEvent->setUserData(&_frameDisplayedInfo);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(_frameDisplayedEvent);
    // Valid only while the listeners run.
    _frameDisplayedInfo.target = nullptr;
    _frameDisplayedInfo.userInfo = nullptr;
}

} // namespace tesmo
