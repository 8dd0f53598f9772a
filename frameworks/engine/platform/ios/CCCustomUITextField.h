#pragma once

#include "platform/linux/EditBoxTextField.h"

namespace tesmo::extension
{

// The edit box's text field: its text keeps a margin from the frame's edges, the same on both
// sides and in design units whatever the screen's scale.
class CCCustomUITextField : public EditBoxTextField
{
public:
    // Design units between the frame's edge and the text.
    static constexpr float kTextInset = 5.0f;

    using EditBoxTextField::EditBoxTextField;

    Rect textRectForBounds(const Rect& bounds) const override;
    Rect editingRectForBounds(const Rect& bounds) const override;
};

} // namespace tesmo::extension
