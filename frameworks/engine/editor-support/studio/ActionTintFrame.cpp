/*
 * Builds the eased action that brings a widget to this key frame's colour over the given duration.
 */
#include "editor-support/studio/ActionTintFrame.h"

#include "actions/TintTo.h"

namespace studio
{

ActionTintFrame::ActionTintFrame()
{
    _frameType = static_cast<int>(ActionFrameType::Tint);
}

tesmo::ActionInterval* ActionTintFrame::getAction(float duration)
{
    return getEasingAction(tesmo::TintTo::create(duration, _color.r, _color.g, _color.b));
}

} // namespace studio
