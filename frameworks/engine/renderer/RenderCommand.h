#pragma once

namespace tesmo
{

// What a node's draw hands to the Renderer instead of drawing at once. The node
// owns the command and re-initialises it every frame; the renderer keeps only a
// pointer until the frame's render returns.
class RenderCommand
{
public:
    enum class Type
    {
        UNKNOWN_COMMAND = 0,
        QUAD_COMMAND = 1,
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
    };

    virtual ~RenderCommand();

    Type getType() const { return _type; }
    // Negative orders are drawn first, then 0 in queuing order, then positive ones.
    float getGlobalOrder() const { return _globalOrder; }

protected:
    RenderCommand() = default;
    RenderCommand(const RenderCommand&) = default;
    RenderCommand& operator=(const RenderCommand&) = default;

    Type _type = Type::UNKNOWN_COMMAND;
    float _globalOrder = 0.0f;
};

} // namespace tesmo
