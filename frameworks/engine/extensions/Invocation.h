#pragma once

#include "core/Ref.h"
#include "extensions/ControlEvents.h"

namespace tesmo::extension
{

// One target-action pair of a control, registered for one event bit. The target is not
// retained: whoever registers it removes it before going away.
class Invocation : public Ref
{
public:
    static Invocation* create(Ref* target, ControlHandler action, ControlEventType controlEvent);

    Invocation(Ref* target, ControlHandler action, ControlEventType controlEvent);
    ~Invocation() override = default;

    // Calls the action on the target with (sender, event); without either it does nothing.
    void invoke(Ref* sender);

    virtual ControlHandler getAction() const { return _action; }
    virtual Ref* getTarget() const { return _target; }
    virtual ControlEventType getControlEvent() const { return _controlEvent; }

private:
    Ref* _target = nullptr;
    ControlHandler _action = nullptr;
    ControlEventType _controlEvent = ControlEventType::TOUCH_DOWN;
};

} // namespace tesmo::extension
