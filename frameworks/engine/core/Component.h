#pragma once

#include "core/Ref.h"

#include <string>

namespace tesmo
{

class Node;

// A named piece of behaviour attached to a node through its ComponentContainer.
// The base class does nothing in its hooks.
class Component : public Ref
{
public:
    static Component* create();

    ~Component() override = default;

    virtual bool init() { return true; }
    // Called when the component joins, and when it leaves, its owner's container.
    virtual void onEnter() {}
    virtual void onExit() {}
    // Called from the owner's per-frame update, enabled or not.
    virtual void update(float /*delta*/) {}
    virtual bool serialize(void* /*data*/) { return true; }
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }

    const std::string& getName() const { return _name; }
    // Must not change while the component is attached: the container finds it by name.
    void setName(const std::string& name) { _name = name; }
    Node* getOwner() const { return _owner; }
    // Not retained.
    void setOwner(Node* owner) { _owner = owner; }

protected:
    Component() = default;

    Node* _owner = nullptr;
    std::string _name;
    bool _enabled = true;
};

} // namespace tesmo
