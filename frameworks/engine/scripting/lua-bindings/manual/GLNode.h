#pragma once

#include "core/Node.h"
#include "renderer/CustomCommand.h"

namespace tesmo
{

// A node whose drawing is a script's: every frame it queues one command, and when the renderer
// runs it the node's GL draw handler gets the model-view matrix (16 numbers) and the flags. The
// node and what the handler touches live until the pass ends; afterwards the engine's GL state
// cache is forgotten and the state the handler changed outside it put back (GL::ScriptGLState).
class GLNode : public Node
{
public:
    GLNode() = default;
    ~GLNode() override = default;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onDraw(const Mat4& transform, uint32_t flags);

private:
    CustomCommand _renderCmd;
};

} // namespace tesmo
