#pragma once

#include "core/WeakRef.h"
#include "editor-support/studio/armature/ProcessBase.h"

#include <cstdint>

namespace studio
{

class ArmatureAnimation;
class Bone;
class FrameData;
class MovementBoneData;

// The key-frame interpolator of one bone: blends the bone into a track's first key frame, then
// eases it between key frames, writing the bone's tween data and switching its display.
class Tween : public ProcessBase
{
public:
    static Tween* create(Bone* bone);

    Tween();
    ~Tween() override;

    // A second call replaces what the first made.
    virtual bool init(Bone* bone);
    // The track stays retained while it is the tween's; an empty track plays nothing.
    virtual void play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop,
                      int tweenEasing);
    using ProcessBase::play;
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);
    virtual void setMovementBoneData(MovementBoneData* data);
    virtual MovementBoneData* getMovementBoneData() const { return _movementBoneData; }

    virtual void setAnimation(ArmatureAnimation* animation);
    virtual ArmatureAnimation* getAnimation() const;

    // The state writes go here; exposed for tests and the bone.
    FrameData* getFrom() const { return _from; }
    FrameData* getBetween() const { return _between; }

protected:
    void updateHandler() override;
    virtual float updateFrameData(float currentPercent);
    virtual void setBetween(FrameData* from, FrameData* to, bool limit = true);
    virtual FrameData* tweenNodeTo(float percent, FrameData* node = nullptr);
    virtual void tweenColorTo(float percent, FrameData* node);
    virtual void arriveKeyFrame(FrameData* keyFrameData);

private:
    void resetSegment();
    void completeTrack(float& percent);
    // The track's delay, 0 when it is not finite.
    float trackDelay() const;

    MovementBoneData* _movementBoneData = nullptr;
    // The bone's tween data, retained so that a tween a script holds outlives its bone safely.
    FrameData* _tweenData = nullptr;
    FrameData* _from = nullptr;
    FrameData* _between = nullptr;
    tesmo::WeakRef<Bone> _bone;
    int _frameTweenEasing = 0;
    // Key frame indexes from a file span the whole int range: their differences need 64 bits.
    int64_t _betweenDuration = 0;
    int64_t _totalDuration = 0;
    int _fromIndex = 0;
    int _toIndex = 0;
    tesmo::WeakRef<ArmatureAnimation> _animation;
    bool _passLastFrame = false;
};

} // namespace studio
