#pragma once

#include <cstdint>

namespace tesmo
{

// What a node's draw hands to the Renderer instead of drawing at once. The node
// owns the command and re-initialises it every frame; the renderer keeps only a
// pointer until the render pass that runs it returns. A command that dies while
// still queued (its node freed after a script's own visit or draw, or by a handler
// during the pass) is dropped from the queues rather than read.
class RenderCommand
{
public:
    enum class Type : uint8_t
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

    // Holds `next` in `held`'s place (a Ref): what a queued command reads when it is drawn lives
    // until then, whatever its node or a script gives up meanwhile. Called where it changes.
    template<class T>
    static void holdInstead(T*& held, T* next)
    {
        if (held == next)
            return;
        if (next != nullptr)
            next->retain();
        if (held != nullptr)
            held->release();
        held = next;
    }

    Type _type = Type::UNKNOWN_COMMAND;

private:
    friend class Renderer;
    // The low bits of the render pass a Renderer queued the command for; set in the byte room
    // beside the type, so that the command's first line keeps what batching reads.
    uint16_t _queuedForPass = 0;

protected:
    float _globalOrder = 0.0f;
};

} // namespace tesmo
