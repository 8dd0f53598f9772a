/*
 * Builds the eased action that brings a widget to this key frame's two scale factors over the
 * given duration.
 */
#include "editor-support/studio/ActionScaleFrame.h"

#include "actions/ScaleTo.h"

namespace studio
{

ActionScaleFrame::ActionScaleFrame()
{
    _frameType = static_cast<int>(ActionFrameType::Scale);
}

tesmo::ActionInterval* ActionScaleFrame::getAction(float duration)
{
    return getEasingAction(tesmo::ScaleTo::create(duration, _scaleX, _scaleY));
}

} // namespace studio
