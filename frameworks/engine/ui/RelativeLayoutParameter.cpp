/*
 * Creates relative layout parameters and copies their settings when a parameter is cloned.
 */
#include "ui/RelativeLayoutParameter.h"

namespace tesmo::ui
{

RelativeLayoutParameter* RelativeLayoutParameter::create()
{
    auto* parameter = new RelativeLayoutParameter();
    parameter->autorelease();
    return parameter;
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance()
{
    return RelativeLayoutParameter::create();
}

void RelativeLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    // A model of another type passes on only the base properties. The placed mark is not copied,
    // as it belongs to a running pass.
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model))
    {
        setAlign(relative->_relativeAlign);
        setRelativeName(relative->_relativeLayoutName);
        setRelativeToWidgetName(relative->_relativeWidgetName);
    }
}

} // namespace tesmo::ui
