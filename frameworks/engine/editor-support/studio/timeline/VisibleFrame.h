/*
 * Holds one visibility flag to set on entry; it starts as true, so a frame left unset shows the
 * node.
 */
#pragma once

#include "editor-support/studio/timeline/Frame.h"

namespace studio::timeline
{

// Shows or hides the node.
class VisibleFrame : public Frame
{
public:
    static VisibleFrame* create();
    VisibleFrame() = default;

    void onEnter(Frame* nextFrame) override;
    Frame* clone() override;

    bool isVisible() const { return _visible; }
    void setVisible(bool visible) { _visible = visible; }

private:
    bool _visible = true;
};

} // namespace studio::timeline
