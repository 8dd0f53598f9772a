#pragma once

#include "editor-support/studio/CsbLoader.h"
#include "editor-support/studio/stExpCsbNode.h"

namespace studio
{

// Calls visit with each child record of the node, in document order. A node without children
// visits nothing (its child array would be the root record).
template <typename Visit>
void forEachCsbChild(const CsbLoader* loader, const stExpCsbNode* node, Visit&& visit)
{
    if (node == nullptr)
        return;
    const int count = node->GetChildNum();
    if (count <= 0)
        return;
    const stExpCsbNode* children = node->GetChildArray(loader);
    for (int i = 0; i < count; ++i)
        visit(children[i]);
}

// The value text of the node's child at index, or "" when the node has no such child.
inline const char* csbChildValue(const CsbLoader* loader, const stExpCsbNode* node, int index)
{
    if (node == nullptr || index < 0 || index >= node->GetChildNum())
        return "";
    return node->GetChildArray(loader)[index].GetValue(loader);
}

} // namespace studio
