/*
 * Has the Renderer forget each command as it is destroyed.
 */
#include "renderer/RenderCommand.h"

#include "renderer/Renderer.h"

namespace tesmo
{

RenderCommand::~RenderCommand()
{
    Renderer::forgetCommand(this);
}

} // namespace tesmo
