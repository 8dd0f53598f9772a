#pragma once

#include "core/Ref.h"

#include <unordered_map>
#include <vector>

namespace tesmo
{

class Renderer;

// Hands out the Renderer's render queues to group commands. Queues are never given
// back to the renderer: a released id is handed out again to the next group.
class GroupCommandManager : public Ref
{
public:
    // The manager of that renderer, which creates the queues.
    explicit GroupCommandManager(Renderer* renderer);
    ~GroupCommandManager() override;

    // A render queue id no live group holds, creating a queue when none is free.
    int getGroupID();
    // Makes the id available again; unknown ids are ignored.
    void releaseGroupID(int groupID);
    // The renderer is going away: no queue is created any more (getGroupID answers -1
    // when none is free).
    void detachRenderer();

private:
    Renderer* _renderer;
    // Every id handed out, and whether a live group holds it.
    std::unordered_map<int, bool> _groupMapping;
    // The ids no live group holds, so taking one costs the same however many groups live.
    std::vector<int> _freeGroupIDs;
};

} // namespace tesmo
