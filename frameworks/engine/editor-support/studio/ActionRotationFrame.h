#pragma once

#include "editor-support/studio/ActionFrame.h"

namespace studio
{

// A key frame of rotation in degrees: from a source frame it turns by the difference.
class ActionRotationFrame : public ActionFrame
{
public:
    ActionRotationFrame();

    void setRotation(float rotation) { _rotation = rotation; }
    float getRotation() const { return _rotation; }

    tesmo::ActionInterval* getAction(float duration) override;
    // A RotateBy of (this rotation - the source's) from a source frame; RotateTo without one.
    tesmo::ActionInterval* getAction(float duration, ActionFrame* sourceFrame) override;

private:
    float _rotation = 0.0f;
};

} // namespace studio
