#pragma once

#include "core/Ref.h"
#include "core/WeakRef.h"

#include <cstddef>
#include <unordered_map>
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
// script engine closes. While it stands, the walk of holds counts the object held by the node or
// component the link starts at, so that a link closing a loop of holds is refused either way round.
// Main thread only.

namespace tesmo::bindings
{

class ScriptLinkSetters
{
public:
    static void setParent(Node* node, Node* parent);
    static void setOwner(Component* component, Node* owner);
    // Gives back every hold; called as the script engine closes.
    static void releaseAll();
    // Gives back the holds of links that no longer stand, as the next hold past the sweep mark does;
    // for a host that wants them back at a moment of its own (between a fuzzer's inputs).
    static void sweep();

private:
    struct HeldLink
    {
        WeakRef<Ref> from;
        Ref* to;
        bool (*stands)(Ref* from, Ref* to);
    };

    static void hold(Ref* from, Ref* to, bool (*stands)(Ref*, Ref*));
    static void appendHeld(const Ref* holder, std::vector<const Ref*>& held);
    static void reindex();

    static std::vector<HeldLink> s_links;
    // Where each object's links sit in the list.
    static std::unordered_multimap<const Ref*, std::size_t> s_linksFrom;
    static const bool s_holdsNamed;
    static std::size_t s_sweepAt;
};

} // namespace tesmo::bindings
