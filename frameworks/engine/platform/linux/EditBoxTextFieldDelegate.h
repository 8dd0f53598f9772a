#pragma once

#include <cstddef>
#include <string>

namespace tesmo
{

class EditBoxTextField;

// What a text field asks and tells its owner while it is edited. Ranges count UTF-16 units of the
// field's text, as the platform's text system counts them. The defaults allow everything.
class EditBoxTextFieldDelegate
{
public:
    virtual ~EditBoxTextFieldDelegate() = default;

    virtual bool textFieldShouldBeginEditing(EditBoxTextField* /*field*/) { return true; }
    virtual bool textFieldShouldEndEditing(EditBoxTextField* /*field*/) { return true; }
    // The return key; the field does nothing more itself.
    virtual bool textFieldShouldReturn(EditBoxTextField* /*field*/) { return true; }
    virtual bool textFieldShouldChangeCharacters(EditBoxTextField* /*field*/, std::size_t /*location*/,
                                                 std::size_t /*length*/, const std::string& /*replacement*/)
    {
        return true;
    }
    // After every edit of the text.
    virtual void textFieldTextChanged(EditBoxTextField* /*field*/) {}
    // The text, the composition, the caret or the selection moved: what is drawn is stale.
    virtual void textFieldDisplayChanged(EditBoxTextField* /*field*/) {}
};

} // namespace tesmo
