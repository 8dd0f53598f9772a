#pragma once

#include "editor-support/studio/stExpCsbNode.h"

#include <cstring>
#include <span>

namespace studio
{

// The child records of a document node (none for a null node), for range loops.
inline std::span<const stExpCsbNode> csbChildren(const stExpCsbNode* node, const CsbLoader* loader)
{
    if (node == nullptr || node->GetChildNum() <= 0)
        return {};
    return {node->GetChildArray(loader), static_cast<size_t>(node->GetChildNum())};
}

// The child at a fixed position, or null when the node has no child there.
inline const stExpCsbNode* csbChildAt(const stExpCsbNode* node, const CsbLoader* loader, int index)
{
    if (node == nullptr || index < 0 || index >= node->GetChildNum())
        return nullptr;
    return &node->GetChildArray(loader)[index];
}

inline const char* csbName(const stExpCsbNode& node, const CsbLoader* loader)
{
    const char* name = node.GetName(loader);
    return name != nullptr ? name : "";
}

inline const char* csbValue(const stExpCsbNode& node, const CsbLoader* loader)
{
    const char* value = node.GetValue(loader);
    return value != nullptr ? value : "";
}

inline bool csbNameIs(const stExpCsbNode& node, const CsbLoader* loader, const char* name)
{
    return std::strcmp(csbName(node, loader), name) == 0;
}

} // namespace studio

namespace studio
{

// Calls visit with each child record of the node, in document order.
template <typename Visit>
void forEachCsbChild(const CsbLoader* loader, const stExpCsbNode* node, Visit&& visit)
{
    for (const stExpCsbNode& child : csbChildren(node, loader))
        visit(child);
}

// The value text of the node's child at index, or "" when the node has no such child.
inline const char* csbChildValue(const CsbLoader* loader, const stExpCsbNode* node, int index)
{
    const stExpCsbNode* child = csbChildAt(node, loader, index);
    return child != nullptr ? csbValue(*child, loader) : "";
}

} // namespace studio
