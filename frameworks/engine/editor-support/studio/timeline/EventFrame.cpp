#include "editor-support/studio/timeline/EventFrame.h"

#include "core/KeepAlive.h"
#include "core/ReentryGuard.h"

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
    if (isEnteredEarly())
        return;
    // The listener may drop the last reference to this frame.
    tesmo::KeepAlive keep(this);
    // Nor may it step the timeline back onto this frame and report it inside itself.
    tesmo::ReentryGuard guard(this, "EventFrame", "EventFrame: the frame's event", tesmo::ReentryGuard::Nested::Refused,
                              tesmo::ReentryGuard::Through::Anything);
    if (guard.entered())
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
