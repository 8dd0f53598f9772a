#pragma once

#include "core/Vector.h"
#include "core/WeakRef.h"
#include "editor-support/studio/armature/ProcessBase.h"

#include <functional>
#include <string>
#include <vector>

namespace studio
{

class AnimationData;
class Armature;
class Bone;
class MovementData;
class Tween;

enum MovementEventType
{
    START = 0,
    COMPLETE = 1,
    LOOP_COMPLETE = 2,
};

using MovementEventCallFunc = std::function<void(Armature*, MovementEventType, const std::string&)>;
using FrameEventCallFunc = std::function<void(Bone*, const std::string&, int, int)>;

// The movement player of one armature: plays movements by name, index or list, drives one tween
// per animated bone and delivers movement and frame events after each update.
class ArmatureAnimation : public ProcessBase
{
public:
    static ArmatureAnimation* create(Armature* armature);

    ArmatureAnimation();
    ~ArmatureAnimation() override;

    void pause() override;
    void resume() override;
    void stop() override;
    void update(float dt) override;
    // The playing tweens take the scale too: bones move by the clock that raises the events.
    void setProcessScale(float processScale) override;

    virtual bool init(Armature* armature);
    virtual void setAnimationScale(float animationScale) { setSpeedScale(animationScale); }
    virtual float getAnimationScale() const { return getSpeedScale(); }
    // A scale that is not finite counts as 1.
    virtual void setSpeedScale(float speedScale);
    virtual float getSpeedScale() const { return _speedScale; }
    virtual void setAnimationInternal(float /*animationInternal*/) {}
    virtual void play(const std::string& animationName, int durationTo = -1, int loop = -1);
    using ProcessBase::play;
    virtual void playByIndex(int animationIndex, int durationTo = -1, int loop = -1);
    virtual void playWithIndex(int animationIndex, int durationTo = -1, int loop = -1);
    virtual void playWithNames(const std::vector<std::string>& movementNames, int durationTo = -1,
                               bool loop = true);
    virtual void playWithIndexes(const std::vector<int>& movementIndexes, int durationTo = -1, bool loop = true);
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);
    virtual void setAnimationData(AnimationData* data);
    virtual AnimationData* getAnimationData() const { return _animationData; }
    virtual tesmo::Ref* getUserObject() { return _userObject; }
    virtual const tesmo::Ref* getUserObject() const { return _userObject; }
    virtual void setUserObject(tesmo::Ref* userObject);

    ssize_t getMovementCount() const;
    std::string getCurrentMovementID() const;
    void setMovementEventCallFunc(MovementEventCallFunc callback) { _movementEventListener = std::move(callback); }
    void setFrameEventCallFunc(FrameEventCallFunc callback) { _frameEventListener = std::move(callback); }

    // Queue an event for delivery at the end of the update, when a callback of its kind is set.
    void movementEvent(Armature* armature, MovementEventType type, const std::string& movementID);
    void frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex, int currentFrameIndex);

    bool isIgnoreFrameEvent() const { return _ignoreFrameEvent; }
    void setIgnoreFrameEvent(bool ignore) { _ignoreFrameEvent = ignore; }
    MovementData* getMovementData() const { return _movementData; }
    Armature* getArmature() const { return _armature.get(); }
    const tesmo::Vector<Tween*>& getTweenList() const { return _tweenList; }

protected:
    void updateHandler() override;
    void updateMovementList();

private:
    struct FrameEvent;
    struct MovementEvent;
    void setMovementData(MovementData* data);
    void raiseMovementEvent(MovementEventType type);
    void deliverEvents();

    AnimationData* _animationData = nullptr;
    float _speedScale = 1.0f;
    // Retained while current, so that a registry cleared under a playing armature frees nothing
    // the animation reads.
    MovementData* _movementData = nullptr;
    tesmo::WeakRef<Armature> _armature;
    std::string _movementID;
    int _toIndex = 0;
    tesmo::Vector<Tween*> _tweenList;
    bool _ignoreFrameEvent = false;
    std::vector<FrameEvent> _frameEventQueue;
    std::vector<MovementEvent> _movementEventQueue;
    std::vector<std::string> _movementList;
    bool _onMovementList = false;
    bool _movementListLoop = false;
    unsigned int _movementIndex = 0;
    int _movementListDurationTo = -1;
    tesmo::Ref* _userObject = nullptr;
    MovementEventCallFunc _movementEventListener;
    FrameEventCallFunc _frameEventListener;
};

} // namespace studio
