#include "editor-support/studio/ActionFadeFrame.h"

#include "actions/FadeTo.h"

namespace studio
{

ActionFadeFrame::ActionFadeFrame()
{
    _frameType = static_cast<int>(ActionFrameType::Fade);
}

tesmo::ActionInterval* ActionFadeFrame::getAction(float duration)
{
    // The low byte of the whole value, as the editor's player hands it on.
    return getEasingAction(tesmo::FadeTo::create(duration, tesmo::truncateToByte(_opacity)));
}

} // namespace studio
