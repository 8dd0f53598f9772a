#pragma once

#include "core/Ref.h"
#include "core/WeakRef.h"

#include <cstddef>
#include <vector>

namespace tesmo
{
class Component;
class Node;
} // namespace tesmo

// The setters of back links that scripts reach: a child's parent and a component's owner are
// plain pointers, kept valid by the engine only while the other side holds the node or the
// component. A link a script sets to an object that does not hold it is held from here instead,
// for as long as it stands: once the link has changed or its object has died, the hold is given
// back at the next sweep (the links set since the last one at most double the list) or when the
// script engine closes. Main thread only.

namespace tesmo::bindings
{

class ScriptLinkSetters
{
public:
    static void setParent(Node* node, Node* parent);
    static void setOwner(Component* component, Node* owner);
    // Gives back every hold; called as the script engine closes.
    static void releaseAll();

private:
    struct HeldLink
    {
        WeakRef<Ref> from;
        Ref* to;
        bool (*stands)(Ref* from, Ref* to);
    };

    static void hold(Ref* from, Ref* to, bool (*stands)(Ref*, Ref*));
    static void sweep();

    static std::vector<HeldLink> s_links;
    static std::size_t s_sweepAt;
};

} // namespace tesmo::bindings
