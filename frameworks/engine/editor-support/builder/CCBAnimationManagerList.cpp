/*
 * Keeps one retained manager for each document root, with a vector for the order and a map from
 * root to vector index for lookups.
 */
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
    // Taken before the old manager is released, so inserting the same pair twice does not destroy
    // the manager.
    manager->retain();
    const auto [found, added] = _indexOfNode.try_emplace(node, _entries.size());
    if (added)
    {
        _entries.emplace_back(node, manager);
        return;
    }
    Entry& entry = _entries[found->second];
    entry.second->release();
    entry.second = manager;
}

CCBAnimationManager* CCBAnimationManagerList::at(tesmo::Node* node) const
{
    const auto found = _indexOfNode.find(node);
    return found != _indexOfNode.end() ? _entries[found->second].second : nullptr;
}

} // namespace builder
