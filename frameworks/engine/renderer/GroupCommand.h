#pragma once

#include "renderer/RenderCommand.h"

namespace tesmo
{

class GroupCommandManager;

// Stands for one of the Renderer's render queues: the commands a node queues
// between Renderer::pushGroup(getRenderQueueID()) and popGroup are drawn where this
// command is drawn. Holds its queue from construction to destruction; uses the
// Director's renderer.
class GroupCommand : public RenderCommand
{
public:
    GroupCommand();
    ~GroupCommand() override;
    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    // May swap the queue for another free one.
    void init(float globalOrder);
    int getRenderQueueID() const { return _renderQueueID; }

protected:
    int _renderQueueID = -1;
    // The manager the id came from, retained.
    GroupCommandManager* _manager = nullptr;
};

} // namespace tesmo
