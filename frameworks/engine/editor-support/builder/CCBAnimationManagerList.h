#pragma once

#include "core/Ref.h"

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tesmo
{
class Node;
}

namespace builder
{

class CCBAnimationManager;

// The managers of one read and its nested documents, by document root, in the order the
// documents finished; holds every manager once. Roots are found through a map, since a read may
// finish thousands of nested documents.
class CCBAnimationManagerList
{
public:
    using Entry = std::pair<tesmo::Node*, CCBAnimationManager*>;

    CCBAnimationManagerList() = default;
    CCBAnimationManagerList(const CCBAnimationManagerList&) = delete;
    CCBAnimationManagerList& operator=(const CCBAnimationManagerList&) = delete;
    ~CCBAnimationManagerList();

    // A node listed already keeps its place and takes the new manager.
    void insert(tesmo::Node* node, CCBAnimationManager* manager);
    CCBAnimationManager* at(tesmo::Node* node) const;
    const std::vector<Entry>& entries() const { return _entries; }
    size_t size() const { return _entries.size(); }

private:
    std::vector<Entry> _entries;
    std::unordered_map<const tesmo::Node*, size_t> _indexOfNode;
};

} // namespace builder
