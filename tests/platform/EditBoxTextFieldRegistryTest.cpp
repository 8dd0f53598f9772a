/*
 * Checks that the registry knows one active field at a time, that a newer field replaces the
 * older, and that clearing counts only for the field now active. The registry is reached through
 * static calls, so the test clears its last field before the local objects are destroyed.
 */
#include "platform/EditBoxTextFieldRegistry.h"
#include "platform/linux/EditBoxTextField.h"

#include <gtest/gtest.h>

namespace
{

using tesmo::EditBoxTextFieldRegistry;

class Field : public tesmo::EditBoxTextField
{
public:
    // Only counts the calls, which shows which field the lookup led to.
    void resignFirstResponder() override { ++resigned; }
    int resigned = 0;
};

TEST(EditBoxTextFieldRegistry, LookupFindsOnlyTheFieldBeingEdited)
{
    EXPECT_EQ(EditBoxTextFieldRegistry::findActiveField(), nullptr);
    Field first;
    Field second;
    EditBoxTextFieldRegistry::setActiveField(&first);
    EditBoxTextFieldRegistry::setActiveField(&second);
    // A field that ended earlier does not clear the one editing now.
    EditBoxTextFieldRegistry::clearActiveField(&first);
    ASSERT_EQ(EditBoxTextFieldRegistry::findActiveField(), &second);
    EditBoxTextFieldRegistry::findActiveField()->resignFirstResponder();
    EXPECT_EQ(second.resigned, 1);
    EditBoxTextFieldRegistry::clearActiveField(&second);
    EXPECT_EQ(EditBoxTextFieldRegistry::findActiveField(), nullptr);
}

} // namespace
