#include "editor-support/builder/CCBAnimationManagerList.h"

#include "editor-support/builder/CCBAnimationManager.h"

namespace builder
{

CCBAnimationManagerList::~CCBAnimationManagerList()
{
    for (Entry& entry : _entries)
        entry.second->release();
}

void CCBAnimationManagerList::insert(tesmo::Node* node, CCBAnimationManager* manager)
{
    if (node == nullptr || manager == nullptr)
        return;
    manager->retain();
    for (Entry& entry : _entries)
    {
        if (entry.first == node)
        {
            entry.second->release();
            entry.second = manager;
            return;
        }
    }
    _entries.emplace_back(node, manager);
}

CCBAnimationManager* CCBAnimationManagerList::at(tesmo::Node* node) const
{
    for (const Entry& entry : _entries)
    {
        if (entry.first == node)
            return entry.second;
    }
    return nullptr;
}

} // namespace builder
