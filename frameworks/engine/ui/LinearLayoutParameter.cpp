/*
 * Adds a gravity to the cloning steps of the base parameter; a model of another kind still passes
 * on its margin, while the copy's gravity stays as it was.
 */
#include "ui/LinearLayoutParameter.h"

namespace tesmo::ui
{

LinearLayoutParameter* LinearLayoutParameter::create()
{
    auto* parameter = new LinearLayoutParameter();
    parameter->autorelease();
    return parameter;
}

LayoutParameter* LinearLayoutParameter::createCloneInstance()
{
    return LinearLayoutParameter::create();
}

void LinearLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model))
        setGravity(linear->_linearGravity);
}

} // namespace tesmo::ui
