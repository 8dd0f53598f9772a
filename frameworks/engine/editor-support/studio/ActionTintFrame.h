#pragma once

#include "editor-support/studio/ActionFrame.h"
#include "core/Colors.h"

namespace studio
{

// A key frame of colour: tints the widget to it.
class ActionTintFrame : public ActionFrame
{
public:
    ActionTintFrame();

    void setColor(const tesmo::Color3B& color) { _color = color; }
    tesmo::Color3B getColor() const { return _color; }

    using ActionFrame::getAction;
    tesmo::ActionInterval* getAction(float duration) override;

private:
    tesmo::Color3B _color{255, 255, 255};
};

} // namespace studio
