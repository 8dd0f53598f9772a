#pragma once

namespace tesmo
{

// The native text field of an edit box while it is being edited: it holds the keyboard until told to
// let go.
class EditBoxTextField
{
public:
    virtual ~EditBoxTextField() = default;

    // Ends the editing and hides the keyboard.
    virtual void resignFirstResponder() = 0;
};

} // namespace tesmo
