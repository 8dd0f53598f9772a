#pragma once

#include "core/BlendFunc.h"
#include "editor-support/studio/armature/BaseData.h"

#include <memory>
#include <string>

namespace studio
{

// One key frame of one bone in one movement.
class FrameData : public BaseData
{
public:
    static FrameData* create();

    // The transform and colour; from another frame also duration, display index, easing (a fresh
    // copy of the parameters, none when the count is 0), blend function and tween flag. The frame
    // index and the four names stay.
    void copy(const BaseData* other) override;

    // The frame at which this key frame starts.
    int frameID = 0;
    // Frames until the next key frame (older files).
    int duration = 1;
    // Easing of the segment that starts here (tweenfunc numbering: 0 linear, -1 custom curve,
    // 10000 no tweening).
    int tweenEasing = 0;
    int easingParamNumber = 0;
    // easingParamNumber floats, or null.
    std::unique_ptr<float[]> easingParams;
    // False: the bone jumps to this frame instead of tweening from it.
    bool isTween = true;
    // The display shown from this frame on; -1 hides it.
    int displayIndex = 0;
    tesmo::BlendFunc blendFunc = tesmo::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // The frame event raised when this frame is passed.
    std::string strEvent;
    // The movement a child armature of the bone starts here.
    std::string strMovement;
    std::string strSound;
    std::string strSoundEffect;
};

} // namespace studio
