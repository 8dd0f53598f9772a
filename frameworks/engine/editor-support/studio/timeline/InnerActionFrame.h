#pragma once

#include "editor-support/studio/timeline/Frame.h"

namespace studio::timeline
{

// Names an inner action of the node and its start frame; entering it changes nothing.
class InnerActionFrame : public Frame
{
public:
    static InnerActionFrame* create();
    InnerActionFrame() = default;

    void onEnter(Frame* nextFrame) override;
    Frame* clone() override;

    int getInnerActionType() const { return _innerActionType; }
    void setInnerActionType(int type) { _innerActionType = type; }
    int getStartFrameIndex() const { return _startFrameIndex; }
    void setStartFrameIndex(int frameIndex) { _startFrameIndex = frameIndex; }

private:
    int _innerActionType = 0;
    int _startFrameIndex = 0;
};

} // namespace studio::timeline
