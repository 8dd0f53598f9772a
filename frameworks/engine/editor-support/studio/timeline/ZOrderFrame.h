/*
 * Holds one whole-number z-order to set on entry; it starts at 0 and has no difference to tween.
 */
#pragma once

#include "editor-support/studio/timeline/Frame.h"

namespace studio::timeline
{

// Sets the node's local z-order.
class ZOrderFrame : public Frame
{
public:
    static ZOrderFrame* create();
    ZOrderFrame() = default;

    void onEnter(Frame* nextFrame) override;
    Frame* clone() override;

    int getZOrder() const { return _zOrder; }
    void setZOrder(int zOrder) { _zOrder = zOrder; }

private:
    int _zOrder = 0;
};

} // namespace studio::timeline
