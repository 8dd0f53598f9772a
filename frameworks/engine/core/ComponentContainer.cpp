/*
 * Keeps a node's components in a map by name and passes the node's update on to them. The map is
 * made on the first add and dropped by removeAll, so a null map means no components. Hooks may
 * call back into the container, so walks use a snapshot, and remove looks the component up again
 * after its hook.
 */
#include "core/ComponentContainer.h"

#include "core/Component.h"
#include "core/Node.h"
#include "core/Vector.h"

namespace tesmo
{

namespace
{

// Components may add or remove components of the same node from their hooks, so
// walks go over a retained copy.
Vector<Component*> snapshot(const Map<std::string, Component*>& components)
{
    Vector<Component*> copy(components.size());
    for (const auto& entry : components)
        copy.pushBack(entry.second);
    return copy;
}

} // namespace

ComponentContainer::ComponentContainer(Node* owner) : _owner(owner) {}

ComponentContainer::~ComponentContainer()
{
    delete _components;
}

Component* ComponentContainer::get(const std::string& name) const
{
    return _components != nullptr ? _components->at(name) : nullptr;
}

void ComponentContainer::appendComponents(std::vector<const Ref*>& held) const
{
    if (_components == nullptr)
        return;
    for (const auto& [name, component] : *_components)
        held.push_back(component);
}

bool ComponentContainer::add(Component* component)
{
    if (component == nullptr)
        return false;
    if (_components == nullptr)
        _components = new ComponentMap();
    if (_components->at(component->getName()) != nullptr)
        return false;
    // The owner and the map entry are in place before onEnter, so the hook can use its node and
    // find itself by name.
    component->setOwner(_owner);
    component->markLinked();
    _components->insert(component->getName(), component);
    component->onEnter();
    return true;
}

bool ComponentContainer::remove(const std::string& name)
{
    Component* component = get(name);
    if (component == nullptr)
        return false;
    // Keeps the component alive past the erase, and with it name, which may refer to the
    // component's own string.
    component->retain();
    component->onExit();
    component->setOwner(nullptr);
    // The map holds the only reference the container took: erasing gives it up.
    if (_components != nullptr && _components->at(name) == component)
        _components->erase(name);
    component->release();
    return true;
}

void ComponentContainer::removeAll()
{
    if (_components == nullptr)
        return;
    for (Component* component : snapshot(*_components))
    {
        component->onExit();
        component->setOwner(nullptr);
    }
    // Detached before the delete, so code reached while components are destroyed sees an empty
    // container.
    ComponentMap* components = _components;
    _components = nullptr;
    delete components;
    if (_owner != nullptr)
        _owner->unscheduleUpdate();
}

void ComponentContainer::visit(float delta)
{
    if (_components == nullptr)
        return;
    // An update may drop the last outside reference to the owner, which owns this container; this
    // one keeps both until the walk ends.
    if (_owner != nullptr)
        _owner->retain();
    for (Component* component : snapshot(*_components))
        component->update(delta);
    if (_owner != nullptr)
        _owner->release();
}

} // namespace tesmo
