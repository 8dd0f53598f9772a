#pragma once

#include "core/math/Mat4.h"

#include <cstddef>
#include <cstdint>

namespace tesmo
{

class Renderer;
class TextFieldTTF;

// Lets its owner veto a text field's attaching, detaching, insertions and deletions, and
// draw the field itself. Every default lets the field go on.
class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;

    // True refuses attaching.
    virtual bool onTextFieldAttachWithIME(TextFieldTTF* /*sender*/) { return false; }
    // True refuses detaching.
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* /*sender*/) { return false; }
    // True refuses the insertion; nLen is in bytes.
    virtual bool onTextFieldInsertText(TextFieldTTF* /*sender*/, const char* /*text*/, size_t /*nLen*/)
    {
        return false;
    }
    // True refuses the deletion of the given bytes.
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* /*sender*/, const char* /*delText*/, size_t /*nLen*/)
    {
        return false;
    }
    // True when the delegate drew the field itself.
    virtual bool onVisit(TextFieldTTF* /*sender*/, Renderer* /*renderer*/, const Mat4& /*transform*/,
                         uint32_t /*flags*/)
    {
        return false;
    }
};

} // namespace tesmo
