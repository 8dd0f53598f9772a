/*
 * Creates key frames and copies one into another, giving each copy its own easing array.
 */
#include "editor-support/studio/armature/FrameData.h"

#include <algorithm>

namespace studio
{

FrameData* FrameData::create()
{
    auto* data = new FrameData();
    data->autorelease();
    return data;
}

void FrameData::copy(const BaseData* other)
{
    BaseData::copy(other);
    const auto* frame = dynamic_cast<const FrameData*>(other);
    // Copying onto itself must stop here, as the reset below would free the array about to be
    // read.
    if (frame == nullptr || frame == this)
        return;
    duration = frame->duration;
    displayIndex = frame->displayIndex;
    tweenEasing = frame->tweenEasing;
    easingParamNumber = frame->easingParamNumber;
    easingParams.reset();
    if (easingParamNumber > 0 && frame->easingParams != nullptr)
    {
        easingParams = std::make_unique<float[]>(static_cast<size_t>(easingParamNumber));
        std::copy_n(frame->easingParams.get(), easingParamNumber, easingParams.get());
    }
    else
    {
        // Keeps count and array in step: a source count of 4 with a null array ends as 0.
        easingParamNumber = 0;
    }
    blendFunc = frame->blendFunc;
    isTween = frame->isTween;
}

} // namespace studio
