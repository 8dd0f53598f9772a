/*
 * Carries a callback and a sort order through the render queue; executing without a callback does
 * nothing.
 */
#include "renderer/CustomCommand.h"

namespace tesmo
{

CustomCommand::CustomCommand()
{
    _type = Type::CUSTOM_COMMAND;
}

CustomCommand::~CustomCommand() = default;

void CustomCommand::init(float globalOrder)
{
    _globalOrder = globalOrder;
}

void CustomCommand::execute()
{
    if (func)
        func();
}

} // namespace tesmo
