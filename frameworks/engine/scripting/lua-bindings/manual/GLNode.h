#pragma once

#include "core/Node.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"

namespace tesmo
{

// A node whose drawing is a script's: every frame it queues one command, and when the renderer
// runs it the node's GL draw handler gets the model-view matrix (16 numbers) and the flags. The
// node and what the handler touches live until the pass ends. The handler starts with no vertex
// attribute array enabled; afterwards the state it changed is put back (GL::ScriptGLState), and
// what the renderer refused it while the frame was drawn is logged once for the node.
class GLNode : public Node
{
public:
    GLNode() = default;
    ~GLNode() override = default;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onDraw(const Mat4& transform, uint32_t flags);

private:
    // One line for what the renderer refused the handler, the first time it refuses any.
    void reportRefusals(const Renderer::HeldRefusals& refused);

    CustomCommand _renderCmd;
    bool _refusalsReported = false;
};

} // namespace tesmo
