/*
 * Applies the stored z-order on entry, without tweening, so the order holds until something else
 * sets it; a missing node is skipped.
 */
#include "editor-support/studio/timeline/ZOrderFrame.h"

#include "core/Node.h"

namespace studio::timeline
{

ZOrderFrame* ZOrderFrame::create()
{
    auto* frame = new ZOrderFrame();
    frame->autorelease();
    return frame;
}

void ZOrderFrame::onEnter(Frame* /*nextFrame*/)
{
    if (tesmo::Node* node = getNode())
        node->setZOrder(_zOrder);
}

Frame* ZOrderFrame::clone()
{
    ZOrderFrame* frame = create();
    frame->setZOrder(_zOrder);
    frame->cloneProperty(this);
    return frame;
}

} // namespace studio::timeline
