#pragma once

#include "core/NumericConversions.h"
#include "editor-support/studio/ActionFrame.h"

namespace studio
{

// A key frame of opacity: fades the widget to it.
class ActionFadeFrame : public ActionFrame
{
public:
    ActionFadeFrame();

    void setOpacity(int opacity) { _opacity = static_cast<float>(opacity); }
    int getOpacity() const { return tesmo::truncateToInt(_opacity); }

    using ActionFrame::getAction;
    tesmo::ActionInterval* getAction(float duration) override;

private:
    // Kept as a float, handed on as a byte (300 fades to 44).
    float _opacity = 255.0f;
};

} // namespace studio
