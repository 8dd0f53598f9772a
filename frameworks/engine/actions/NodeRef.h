#pragma once

#include "core/Ref.h"

namespace tesmo
{

class Node;

namespace noderef
{

// Node derives from Ref as its first base, so the addresses agree; the actions only declare
// Node, and these are the places that rely on it.
inline Ref* refOf(Node* node)
{
    return reinterpret_cast<Ref*>(node);
}

inline Node* nodeOf(Ref* ref)
{
    return reinterpret_cast<Node*>(ref);
}

// Stores `node` in `slot`, retaining the new node before the old one is released.
inline void hold(Node*& slot, Node* node)
{
    if (slot == node)
        return;
    if (node != nullptr)
    {
        refOf(node)->retain();
        refOf(node)->markLinked();
    }
    Node* old = slot;
    slot = node;
    if (old != nullptr)
        refOf(old)->release();
}

} // namespace noderef
} // namespace tesmo
