#include "editor-support/studio/timeline/EventFrame.h"

namespace studio::timeline
{

EventFrame* EventFrame::create()
{
    auto* frame = new EventFrame();
    frame->autorelease();
    return frame;
}

void EventFrame::onEnter(Frame* /*nextFrame*/)
{
    if (!isEnteredEarly())
        emitEvent();
}

Frame* EventFrame::clone()
{
    EventFrame* frame = create();
    frame->setEvent(_event);
    frame->cloneProperty(this);
    return frame;
}

} // namespace studio::timeline
