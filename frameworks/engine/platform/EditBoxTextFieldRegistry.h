#pragma once

namespace tesmo
{

class EditBoxTextField;

// Where the GL view finds the edit box's native text field when a touch begins while the keyboard is
// shown. The edit box registers its field when editing begins and clears it when editing ends or the
// field goes away; the registry owns nothing. Main thread only.
class EditBoxTextFieldRegistry
{
public:
    EditBoxTextFieldRegistry() = delete;

    // The field being edited now; replaces any other. Null clears.
    static void setActiveField(EditBoxTextField* field);
    // Forgets the field when it is the active one; another field stays.
    static void clearActiveField(const EditBoxTextField* field);
    // The field being edited, or null when no edit box is editing.
    static EditBoxTextField* findActiveField();
};

} // namespace tesmo
