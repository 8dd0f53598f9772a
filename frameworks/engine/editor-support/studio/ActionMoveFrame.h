#pragma once

#include "editor-support/studio/ActionFrame.h"
#include "core/math/Vec2.h"

namespace studio
{

// A key frame of position: moves the widget to its point.
class ActionMoveFrame : public ActionFrame
{
public:
    ActionMoveFrame();

    void setPosition(const tesmo::Vec2& position) { _position = position; }
    tesmo::Vec2 getPosition() const { return _position; }

    using ActionFrame::getAction;
    tesmo::ActionInterval* getAction(float duration) override;

private:
    tesmo::Vec2 _position;
};

} // namespace studio
