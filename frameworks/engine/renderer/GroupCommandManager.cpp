#include "renderer/GroupCommandManager.h"

#include "renderer/Renderer.h"

namespace tesmo
{

GroupCommandManager::GroupCommandManager(Renderer* renderer) : _renderer(renderer) {}

GroupCommandManager::~GroupCommandManager() = default;

int GroupCommandManager::getGroupID()
{
    for (auto& [groupID, inUse] : _groupMapping)
    {
        if (!inUse)
        {
            inUse = true;
            return groupID;
        }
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
    if (found != _groupMapping.end())
        found->second = false;
}

void GroupCommandManager::detachRenderer()
{
    _renderer = nullptr;
}

} // namespace tesmo
