#pragma once

#include "editor-support/studio/timeline/Frame.h"

namespace studio::timeline
{

// Skews the node.
class SkewFrame : public Frame
{
public:
    static SkewFrame* create();
    SkewFrame() = default;

    void onEnter(Frame* nextFrame) override;
    void apply(float percent) override;
    Frame* clone() override;

    float getSkewX() const { return _skewX; }
    void setSkewX(float skewX) { _skewX = skewX; }
    float getSkewY() const { return _skewY; }
    void setSkewY(float skewY) { _skewY = skewY; }

protected:
    // Records the differences to next (a frame of this kind or derived from it).
    void recordBetween(Frame* nextFrame);
    bool movesAt(float percent) const;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    double _betweenSkewX = 0.0;
    double _betweenSkewY = 0.0;
};

} // namespace studio::timeline
