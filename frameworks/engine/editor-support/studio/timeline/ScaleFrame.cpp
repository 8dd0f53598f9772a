/*
 * Sets both scale factors on entry and, when tweening, records their differences to the next key
 * frame, from which apply works out the scale in between.
 */
#include "editor-support/studio/timeline/ScaleFrame.h"

#include "core/Node.h"

namespace studio::timeline
{

ScaleFrame* ScaleFrame::create()
{
    auto* frame = new ScaleFrame();
    frame->autorelease();
    return frame;
}

void ScaleFrame::onEnter(Frame* nextFrame)
{
    tesmo::Node* node = getNode();
    if (node == nullptr)
        return;
    // Set before the tween check, so a frame that doesn't tween still shows its scale.
    node->setScaleX(_scaleX);
    node->setScaleY(_scaleY);
    if (!_tween)
        return;
    const ScaleFrame* next = nextOfKind(this, nextFrame);
    _betweenScaleX = between(next->_scaleX, _scaleX);
    _betweenScaleY = between(next->_scaleY, _scaleY);
}

void ScaleFrame::apply(float percent)
{
    tesmo::Node* node = getNode();
    // Both axes are skipped only when neither changes; if one does, the other is rewritten from a
    // zero difference.
    if (node == nullptr || !tweensAt(percent) || (_betweenScaleX == 0.0 && _betweenScaleY == 0.0))
        return;
    node->setScaleX(tweened(_scaleX, _betweenScaleX, percent));
    node->setScaleY(tweened(_scaleY, _betweenScaleY, percent));
}

Frame* ScaleFrame::clone()
{
    ScaleFrame* frame = create();
    frame->setScaleX(_scaleX);
    frame->setScaleY(_scaleY);
    frame->cloneProperty(this);
    return frame;
}

} // namespace studio::timeline
