#pragma once

#include "core/Value.h"

namespace tesmo
{
class Node;
class Ref;
} // namespace tesmo

namespace builder
{

// What an owner or a document root implements to take a document's named members and custom
// properties; true when it took them.
class CCBMemberVariableAssigner
{
public:
    virtual ~CCBMemberVariableAssigner() = default;
    virtual bool assignMemberVariable(tesmo::Ref* target, const char* memberVariableName,
                                      tesmo::Node* node) = 0;
    virtual bool assignCustomProperty(tesmo::Ref* /*target*/, const char* /*memberVariableName*/,
                                      const tesmo::Value& /*value*/)
    {
        return false;
    }
};

} // namespace builder
