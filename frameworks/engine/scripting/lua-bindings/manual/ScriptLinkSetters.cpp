/*
 * Sets parent and owner links for scripts and retains the target when it does not itself hold the
 * object that points to it. Each such hold is a record in s_links, with s_linksFrom as an index by
 * starting object. StrongHolds asks appendHeld for these records, so its check before a new link
 * sees the earlier ones. Sweeps drop records whose link has changed or whose object has died.
 */
#include "scripting/lua-bindings/manual/ScriptLinkSetters.h"

#include "actions/StrongHolds.h"
#include "core/Component.h"
#include "core/Log.h"
#include "core/Node.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace tesmo::bindings
{

namespace
{

constexpr std::size_t kFirstSweep = 16;

bool parentStands(Ref* node, Ref* parent)
{
    return static_cast<Node*>(node)->getParent() == parent;
}

bool ownerStands(Ref* component, Ref* owner)
{
    return static_cast<Component*>(component)->getOwner() == owner;
}

} // namespace

std::vector<ScriptLinkSetters::HeldLink> ScriptLinkSetters::s_links;
std::unordered_multimap<const Ref*, std::size_t> ScriptLinkSetters::s_linksFrom;
std::size_t ScriptLinkSetters::s_sweepAt = kFirstSweep;
// Registers the callback during static initialisation, before any script can set a link.
const bool ScriptLinkSetters::s_holdsNamed = StrongHolds::addHolderKind(&ScriptLinkSetters::appendHeld);

void ScriptLinkSetters::setParent(Node* node, Node* parent)
{
    // No hold is needed for a null parent, an unchanged one or one that already has the node as a
    // child.
    const bool needsHold =
        parent != nullptr && parent != node->getParent() && !parent->getChildren().contains(node);
    if (needsHold && StrongHolds::holds(parent, node))
    {
        log("Node:setParent: a parent that holds the node is refused");
        return;
    }
    // A parent set by a script need not be the node that holds it as a child.
    node->markLinked();
    node->setParent(parent);
    // Checked again after the call, so a parent that the node did not take is not retained.
    if (needsHold && node->getParent() == parent)
        hold(node, parent, parentStands);
}

void ScriptLinkSetters::setOwner(Component* component, Node* owner)
{
    const bool needsHold =
        owner != nullptr && owner != component->getOwner() && owner->getComponent(component->getName()) != component;
    if (needsHold && StrongHolds::holds(owner, component))
    {
        log("Component:setOwner: an owner that holds the component is refused");
        return;
    }
    component->setOwner(owner);
    if (needsHold)
        hold(component, owner, ownerStands);
}

void ScriptLinkSetters::hold(Ref* from, Ref* to, bool (*stands)(Ref*, Ref*))
{
    to->retain();
    to->markLinked();
    StrongHolds::noteHeldOutsideChildren(nullptr, to);
    // The current size is the position the new link takes in the next step, so the index entry
    // must be added before the push.
    s_linksFrom.emplace(from, s_links.size());
    s_links.push_back(HeldLink{from, to, stands});
    if (s_links.size() >= s_sweepAt)
    {
        sweep();
        // If 10 of 16 links survive, the next sweep comes at 20; if 5 survive, it comes at 16
        // again.
        s_sweepAt = std::max(kFirstSweep, 2 * s_links.size());
    }
}

void ScriptLinkSetters::sweep()
{
    std::vector<Ref*> released;
    std::erase_if(s_links,
                  [&released](const HeldLink& link)
                  {
                      Ref* from = link.from.get();
                      if (from != nullptr && link.stands(from, link.to))
                          return false;
                      released.push_back(link.to);
                      return true;
                  });
    // Erasing shifts the links that remain, so their stored positions must be rebuilt.
    reindex();
    // Released only once the list is whole again: a freed object may let go of others.
    for (Ref* object : released)
    {
        StrongHolds::noteHeldOutsideChildren(object, nullptr);
        object->release();
    }
}

void ScriptLinkSetters::reindex()
{
    s_linksFrom.clear();
    for (std::size_t i = 0; i < s_links.size(); ++i)
    {
        if (const Ref* from = s_links[i].from.get())
            s_linksFrom.emplace(from, i);
    }
}

void ScriptLinkSetters::appendHeld(const Ref* holder, std::vector<const Ref*>& held)
{
    if (s_links.empty())
        return;
    const auto [first, last] = s_linksFrom.equal_range(holder);
    for (auto entry = first; entry != last; ++entry)
    {
        const HeldLink& link = s_links[entry->second];
        Ref* from = link.from.get();
        // An address can be reused after its object dies; the weak reference then no longer yields
        // the holder, and the stale entry is skipped.
        if (from == holder && link.stands(from, link.to))
            held.push_back(link.to);
    }
}

void ScriptLinkSetters::releaseAll()
{
    std::vector<HeldLink> links;
    // The statics are emptied before any release, so a destructor that sets or queries links finds
    // a consistent, empty list.
    links.swap(s_links);
    s_linksFrom.clear();
    s_sweepAt = kFirstSweep;
    for (HeldLink& link : links)
    {
        StrongHolds::noteHeldOutsideChildren(link.to, nullptr);
        link.to->release();
    }
}

} // namespace tesmo::bindings
