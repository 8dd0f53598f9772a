/*
 * Hands out autoreleased parameters and clones them in two virtual steps, createCloneInstance for
 * the matching type and copyProperties for the values, so a subclass overrides just those two.
 */
#include "ui/LayoutParameter.h"

namespace tesmo::ui
{

LayoutParameter* LayoutParameter::create()
{
    auto* parameter = new LayoutParameter();
    parameter->autorelease();
    return parameter;
}

LayoutParameter* LayoutParameter::clone()
{
    LayoutParameter* copy = createCloneInstance();
    copy->copyProperties(this);
    return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance()
{
    return LayoutParameter::create();
}

void LayoutParameter::copyProperties(LayoutParameter* model)
{
    if (model != nullptr)
        _margin = model->_margin;
}

} // namespace tesmo::ui
