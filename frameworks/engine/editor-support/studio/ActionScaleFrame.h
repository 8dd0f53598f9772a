#pragma once

#include "editor-support/studio/ActionFrame.h"

namespace studio
{

// A key frame of scale: scales the widget to its two factors.
class ActionScaleFrame : public ActionFrame
{
public:
    ActionScaleFrame();

    void setScaleX(float scaleX) { _scaleX = scaleX; }
    float getScaleX() const { return _scaleX; }
    void setScaleY(float scaleY) { _scaleY = scaleY; }
    float getScaleY() const { return _scaleY; }

    using ActionFrame::getAction;
    tesmo::ActionInterval* getAction(float duration) override;

private:
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
};

} // namespace studio
