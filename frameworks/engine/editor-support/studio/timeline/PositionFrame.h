/*
 * Holds the position of one key frame together with the differences that onEnter stores for apply
 * to tween with.
 */
#pragma once

#include "core/math/Vec2.h"
#include "editor-support/studio/timeline/Frame.h"

namespace studio::timeline
{

// Moves the node.
class PositionFrame : public Frame
{
public:
    static PositionFrame* create();
    PositionFrame() = default;

    void onEnter(Frame* nextFrame) override;
    void apply(float percent) override;
    Frame* clone() override;

    const tesmo::Vec2& getPosition() const { return _position; }
    void setPosition(const tesmo::Vec2& position) { _position = position; }
    float getX() const { return _position.x; }
    void setX(float x) { _position.x = x; }
    float getY() const { return _position.y; }
    void setY(float y) { _position.y = y; }

private:
    tesmo::Vec2 _position;
    // Distances to the next key frame, not positions; they stay zero until a tweening frame is
    // entered with a live node.
    double _betweenX = 0.0;
    double _betweenY = 0.0;
};

} // namespace studio::timeline
