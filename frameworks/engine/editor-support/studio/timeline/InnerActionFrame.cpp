/*
 * Stores an inner action's type and start frame as plain data; a clone takes both, plus frame
 * index and tween flag, but no node or timeline.
 */
#include "editor-support/studio/timeline/InnerActionFrame.h"

namespace studio::timeline
{

InnerActionFrame* InnerActionFrame::create()
{
    auto* frame = new InnerActionFrame();
    frame->autorelease();
    return frame;
}

void InnerActionFrame::onEnter(Frame* /*nextFrame*/)
{
}

Frame* InnerActionFrame::clone()
{
    InnerActionFrame* frame = create();
    frame->setInnerActionType(_innerActionType);
    frame->setStartFrameIndex(_startFrameIndex);
    frame->cloneProperty(this);
    return frame;
}

} // namespace studio::timeline
