/*
 * Applies the stored visibility once, on entry; a flag has no values in between, so the next frame
 * is ignored and a missing node is skipped.
 */
#include "editor-support/studio/timeline/VisibleFrame.h"

#include "core/Node.h"

namespace studio::timeline
{

VisibleFrame* VisibleFrame::create()
{
    auto* frame = new VisibleFrame();
    frame->autorelease();
    return frame;
}

void VisibleFrame::onEnter(Frame* /*nextFrame*/)
{
    if (tesmo::Node* node = getNode())
        node->setVisible(_visible);
}

Frame* VisibleFrame::clone()
{
    VisibleFrame* frame = create();
    frame->setVisible(_visible);
    frame->cloneProperty(this);
    return frame;
}

} // namespace studio::timeline
