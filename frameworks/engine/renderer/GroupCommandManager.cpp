/*
 * Recycles render queue ids through a free list, last released first out; the renderer is asked
 * for a new queue just when that list is empty.
 */
#include "renderer/GroupCommandManager.h"

#include "renderer/Renderer.h"

namespace tesmo
{

GroupCommandManager::GroupCommandManager(Renderer* renderer) : _renderer(renderer) {}

GroupCommandManager::~GroupCommandManager() = default;

int GroupCommandManager::getGroupID()
{
    if (!_freeGroupIDs.empty())
    {
        const int groupID = _freeGroupIDs.back();
        _freeGroupIDs.pop_back();
        _groupMapping[groupID] = true;
        return groupID;
    }
    if (_renderer == nullptr)
        return -1;
    const int groupID = _renderer->createRenderQueue();
    _groupMapping[groupID] = true;
    return groupID;
}

void GroupCommandManager::releaseGroupID(int groupID)
{
    const auto found = _groupMapping.find(groupID);
    // The flag makes a second release harmless: an id listed twice as free would put two groups on
    // one queue.
    if (found != _groupMapping.end() && found->second)
    {
        found->second = false;
        _freeGroupIDs.push_back(groupID);
    }
}

void GroupCommandManager::detachRenderer()
{
    _renderer = nullptr;
}

} // namespace tesmo
