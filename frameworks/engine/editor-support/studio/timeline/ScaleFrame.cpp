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
    node->setScaleX(_scaleX);
    node->setScaleY(_scaleY);
    if (!_tween)
        return;
    const ScaleFrame* next = nextOfKind(this, nextFrame);
    _betweenScaleX = next->_scaleX - _scaleX;
    _betweenScaleY = next->_scaleY - _scaleY;
}

void ScaleFrame::apply(float percent)
{
    tesmo::Node* node = getNode();
    if (node == nullptr || !_tween || percent == 0.0f || (_betweenScaleX == 0.0f && _betweenScaleY == 0.0f))
        return;
    node->setScaleX(_scaleX + percent * _betweenScaleX);
    node->setScaleY(_scaleY + percent * _betweenScaleY);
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
