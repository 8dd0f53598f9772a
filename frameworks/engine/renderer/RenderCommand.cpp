#include "renderer/RenderCommand.h"

namespace tesmo
{

RenderCommand::~RenderCommand() = default;

} // namespace tesmo
