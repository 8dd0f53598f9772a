/*
 * Holds the two scale factors of one key frame and the differences that onEnter records for apply.
 */
#pragma once

#include "editor-support/studio/timeline/Frame.h"

namespace studio::timeline
{

// Scales the node.
class ScaleFrame : public Frame
{
public:
    static ScaleFrame* create();
    ScaleFrame() = default;

    void onEnter(Frame* nextFrame) override;
    void apply(float percent) override;
    Frame* clone() override;

    float getScaleX() const { return _scaleX; }
    void setScaleX(float scaleX) { _scaleX = scaleX; }
    float getScaleY() const { return _scaleY; }
    void setScaleY(float scaleY) { _scaleY = scaleY; }
    void setScale(float scale)
    {
        _scaleX = scale;
        _scaleY = scale;
    }

private:
    // The factors start at 1, not 0, so a frame given no scale shows the node at its unscaled
    // size.
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    double _betweenScaleX = 0.0;
    double _betweenScaleY = 0.0;
};

} // namespace studio::timeline
