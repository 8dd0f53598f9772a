#pragma once

#include "core/Node.h"
#include "core/math/Rect.h"

#include <functional>
#include <string>

namespace tesmo
{

using ccMenuCallback = std::function<void(Ref*)>;

// A node that a Menu selects and activates. Activation calls the item's callback and
// reports a menu click to the script engine for items made while one was installed.
// The item keeps itself alive across its callback and its menu-click event.
class MenuItem : public Node
{
public:
    // An enabled item with no callback, or null.
    static MenuItem* create();
    static MenuItem* create(const ccMenuCallback& callback);

    // The item's rectangle in its parent's space.
    Rect rect() const;

    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    virtual bool isSelected() const { return _selected; }

    void setCallback(const ccMenuCallback& callback) { _callback = callback; }
    const ccMenuCallback& getCallback() const { return _callback; }

    std::string getDescription() const override;

    bool initWithCallback(const ccMenuCallback& callback);

protected:
    MenuItem() = default;
    ~MenuItem() override;

    bool _selected = false;
    bool _enabled = false;
    ccMenuCallback _callback;
    // Kept for older interfaces; nothing sets it here. Retained when set.
    Ref* _target = nullptr;
};

} // namespace tesmo
