/*
 * Holds the angle of one key frame and the difference that onEnter records for apply.
 */
#pragma once

#include "editor-support/studio/timeline/Frame.h"

namespace studio::timeline
{

// Rotates the node.
class RotationFrame : public Frame
{
public:
    static RotationFrame* create();
    RotationFrame() = default;

    void onEnter(Frame* nextFrame) override;
    void apply(float percent) override;
    Frame* clone() override;

    float getRotation() const { return _rotation; }
    void setRotation(float rotation) { _rotation = rotation; }

private:
    float _rotation = 0.0f;
    // Written only on entry while tweening; at zero, apply leaves the node's rotation alone.
    double _betweenRotation = 0.0;
};

} // namespace studio::timeline
