#include "editor-support/studio/timeline/EventFrame.h"

#include "core/KeepAlive.h"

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
    if (isEnteredEarly() || _reporting)
        return;
    // The listener may drop the last reference to this frame.
    tesmo::KeepAlive keep(this);
    _reporting = true;
    const struct Done
    {
        bool& reporting;
        ~Done() { reporting = false; }
    } done{_reporting};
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
