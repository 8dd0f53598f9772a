/*
 * Builds the eased rotation action that leads to this key frame: an absolute turn on its own, or a
 * relative one when the source is a rotation frame too.
 */
#include "editor-support/studio/ActionRotationFrame.h"

#include "actions/RotateBy.h"
#include "actions/RotateTo.h"

namespace studio
{

ActionRotationFrame::ActionRotationFrame()
{
    _frameType = static_cast<int>(ActionFrameType::Rotation);
}

tesmo::ActionInterval* ActionRotationFrame::getAction(float duration)
{
    return getEasingAction(tesmo::RotateTo::create(duration, _rotation));
}

tesmo::ActionInterval* ActionRotationFrame::getAction(float duration, ActionFrame* sourceFrame)
{
    auto* source = dynamic_cast<ActionRotationFrame*>(sourceFrame);
    if (source == nullptr)
        return getAction(duration);
    // The plain difference is used, so going from 350 to 10 degrees turns by -340, not by +20.
    return getEasingAction(tesmo::RotateBy::create(duration, _rotation - source->getRotation()));
}

} // namespace studio
