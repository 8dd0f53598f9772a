/*
 * Builds an eased move that brings the widget to the frame's point within the given duration.
 */
#include "editor-support/studio/ActionMoveFrame.h"

#include "actions/MoveTo.h"

namespace studio
{

ActionMoveFrame::ActionMoveFrame()
{
    _frameType = static_cast<int>(ActionFrameType::Move);
}

tesmo::ActionInterval* ActionMoveFrame::getAction(float duration)
{
    return getEasingAction(tesmo::MoveTo::create(duration, _position));
}

} // namespace studio
