#include "editor-support/studio/timeline/SkewFrame.h"

#include "core/Node.h"

namespace studio::timeline
{

SkewFrame* SkewFrame::create()
{
    auto* frame = new SkewFrame();
    frame->autorelease();
    return frame;
}

void SkewFrame::recordBetween(Frame* nextFrame)
{
    if (!_tween)
        return;
    const SkewFrame* next = nextOfKind<SkewFrame>(this, nextFrame);
    _betweenSkewX = next->_skewX - _skewX;
    _betweenSkewY = next->_skewY - _skewY;
}

bool SkewFrame::movesAt(float percent) const
{
    return _tween && percent != 0.0f && (_betweenSkewX != 0.0f || _betweenSkewY != 0.0f);
}

void SkewFrame::onEnter(Frame* nextFrame)
{
    tesmo::Node* node = getNode();
    if (node == nullptr)
        return;
    node->setSkewX(_skewX);
    node->setSkewY(_skewY);
    recordBetween(nextFrame);
}

void SkewFrame::apply(float percent)
{
    tesmo::Node* node = getNode();
    if (node == nullptr || !movesAt(percent))
        return;
    node->setSkewX(_skewX + percent * _betweenSkewX);
    node->setSkewY(_skewY + percent * _betweenSkewY);
}

Frame* SkewFrame::clone()
{
    SkewFrame* frame = create();
    frame->setSkewX(_skewX);
    frame->setSkewY(_skewY);
    frame->cloneProperty(this);
    return frame;
}

} // namespace studio::timeline
