#include "scripting/lua-bindings/manual/ScriptLinkSetters.h"

#include "core/Component.h"
#include "core/Node.h"

#include <algorithm>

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
std::size_t ScriptLinkSetters::s_sweepAt = kFirstSweep;

void ScriptLinkSetters::setParent(Node* node, Node* parent)
{
    const bool needsHold =
        parent != nullptr && parent != node->getParent() && !parent->getChildren().contains(node);
    // A parent set by a script need not be the node that holds it as a child.
    node->markLinked();
    node->setParent(parent);
    if (needsHold && node->getParent() == parent)
        hold(node, parent, parentStands);
}

void ScriptLinkSetters::setOwner(Component* component, Node* owner)
{
    const bool needsHold =
        owner != nullptr && owner != component->getOwner() && owner->getComponent(component->getName()) != component;
    component->setOwner(owner);
    if (needsHold)
        hold(component, owner, ownerStands);
}

void ScriptLinkSetters::hold(Ref* from, Ref* to, bool (*stands)(Ref*, Ref*))
{
    to->retain();
    s_links.push_back(HeldLink{from, to, stands});
    if (s_links.size() >= s_sweepAt)
    {
        sweep();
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
    // Released only once the list is whole again: a freed object may let go of others.
    for (Ref* object : released)
        object->release();
}

void ScriptLinkSetters::releaseAll()
{
    std::vector<HeldLink> links;
    links.swap(s_links);
    s_sweepAt = kFirstSweep;
    for (HeldLink& link : links)
        link.to->release();
}

} // namespace tesmo::bindings
