/*
 * Declares a frame holding one anchor point, which onEnter writes to the node and clone carries
 * over.
 */
#pragma once

#include "core/math/Vec2.h"
#include "editor-support/studio/timeline/Frame.h"

namespace studio::timeline
{

// Sets the node's anchor point.
class AnchorPointFrame : public Frame
{
public:
    static AnchorPointFrame* create();
    AnchorPointFrame() = default;

    void onEnter(Frame* nextFrame) override;
    Frame* clone() override;

    const tesmo::Vec2& getAnchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(const tesmo::Vec2& anchorPoint) { _anchorPoint = anchorPoint; }

private:
    // The middle of the node, used when no anchor point is set.
    tesmo::Vec2 _anchorPoint{0.5f, 0.5f};
};

} // namespace studio::timeline
