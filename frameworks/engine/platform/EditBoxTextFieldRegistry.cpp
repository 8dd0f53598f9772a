/*
 * Keeps one unowned pointer that a new field overwrites and that lookups hand back as it is.
 */
#include "platform/EditBoxTextFieldRegistry.h"

namespace tesmo
{

namespace
{

EditBoxTextField* s_activeField = nullptr;

} // namespace

void EditBoxTextFieldRegistry::setActiveField(EditBoxTextField* field)
{
    s_activeField = field;
}

void EditBoxTextFieldRegistry::clearActiveField(const EditBoxTextField* field)
{
    // A late clear from the previous field must not wipe out its successor.
    if (s_activeField == field)
        s_activeField = nullptr;
}

EditBoxTextField* EditBoxTextFieldRegistry::findActiveField()
{
    return s_activeField;
}

} // namespace tesmo
