#pragma once

#include "core/Map.h"

#include <string>
#include <vector>

namespace tesmo
{

class Component;
class Ref;
class Node;

// The components of one node, by name; owned by that node. Components are
// retained while they are held.
class ComponentContainer
{
public:
    explicit ComponentContainer(Node* owner);
    virtual ~ComponentContainer();

    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    // Null when no component has the name.
    virtual Component* get(const std::string& name) const;
    // False, changing nothing, for null or when the name is taken; otherwise the
    // component gets the owner and its onEnter.
    virtual bool add(Component* component);
    // False when no component has the name; otherwise onExit, and the component is
    // released once.
    virtual bool remove(const std::string& name);
    // Removes every component and stops the owner's per-frame update.
    virtual void removeAll();
    // Updates every component.
    virtual void visit(float delta);

    bool isEmpty() const { return _components == nullptr || _components->empty(); }
    // Appends every component to held.
    void appendComponents(std::vector<const Ref*>& held) const;

private:
    using ComponentMap = Map<std::string, Component*>;

    // Created on the first add.
    ComponentMap* _components = nullptr;
    Node* _owner;
};

} // namespace tesmo
