/*
 * Writes the stored anchor point to the node once, on entry, and ignores the next frame: there is
 * no apply here, so the class adds no blending of its own.
 */
#include "editor-support/studio/timeline/AnchorPointFrame.h"

#include "core/Node.h"

namespace studio::timeline
{

AnchorPointFrame* AnchorPointFrame::create()
{
    auto* frame = new AnchorPointFrame();
    frame->autorelease();
    return frame;
}

void AnchorPointFrame::onEnter(Frame* /*nextFrame*/)
{
    if (tesmo::Node* node = getNode())
        node->setAnchorPoint(_anchorPoint);
}

Frame* AnchorPointFrame::clone()
{
    AnchorPointFrame* frame = create();
    frame->setAnchorPoint(_anchorPoint);
    frame->cloneProperty(this);
    return frame;
}

} // namespace studio::timeline
