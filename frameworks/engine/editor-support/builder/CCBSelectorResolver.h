#pragma once

#include "extensions/ControlEvents.h"

namespace tesmo
{
class Node;
class Ref;
} // namespace tesmo

namespace builder
{

using SEL_MenuHandler = void (tesmo::Ref::*)(tesmo::Ref* sender);
using SEL_CallFuncN = void (tesmo::Ref::*)(tesmo::Node* sender);
using SEL_ControlHandler = tesmo::extension::ControlHandler;

// What an owner or a document root implements to give a document's callback names their code.
// A null handler means the name is not known.
class CCBSelectorResolver
{
public:
    virtual ~CCBSelectorResolver() = default;
    virtual SEL_MenuHandler resolveMenuItemSelector(tesmo::Ref* target, const char* selectorName) = 0;
    virtual SEL_CallFuncN resolveCallFuncSelector(tesmo::Ref* /*target*/, const char* /*selectorName*/)
    {
        return nullptr;
    }
    virtual SEL_ControlHandler resolveControlSelector(tesmo::Ref* target, const char* selectorName) = 0;
};

} // namespace builder
