#pragma once

#include "renderer/RenderCommand.h"

#include <functional>

namespace tesmo
{

// Runs a callback that issues its own GL calls at its place in the frame; the
// Renderer draws every quad queued before it first.
class CustomCommand : public RenderCommand
{
public:
    CustomCommand();
    ~CustomCommand() override;

    void init(float globalOrder);
    // Calls func when it is set.
    void execute();

    std::function<void()> func;
};

} // namespace tesmo
