#include "editor-support/studio/timeline/RotationFrame.h"

#include "core/Node.h"

namespace studio::timeline
{

RotationFrame* RotationFrame::create()
{
    auto* frame = new RotationFrame();
    frame->autorelease();
    return frame;
}

void RotationFrame::onEnter(Frame* nextFrame)
{
    tesmo::Node* node = getNode();
    if (node == nullptr)
        return;
    node->setRotation(_rotation);
    if (_tween)
        _betweenRotation = nextOfKind(this, nextFrame)->_rotation - _rotation;
}

void RotationFrame::apply(float percent)
{
    tesmo::Node* node = getNode();
    if (node != nullptr && _tween && percent != 0.0f && _betweenRotation != 0.0f)
        node->setRotation(_rotation + percent * _betweenRotation);
}

Frame* RotationFrame::clone()
{
    RotationFrame* frame = create();
    frame->setRotation(_rotation);
    frame->cloneProperty(this);
    return frame;
}

} // namespace studio::timeline
