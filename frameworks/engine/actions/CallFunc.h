#pragma once

#include "actions/ActionInstant.h"

#include <functional>

namespace tesmo
{

// Calls a function when it runs: inside a Sequence it marks a point in time. The engine's
// call-function actions send no script event; scripts get their own kind.
class CallFunc : public ActionInstant
{
public:
    static CallFunc* create(const std::function<void()>& function);

    ~CallFunc() override;

    // Calls the function when one is set, whatever the action's state.
    virtual void execute();

    // An object kept alive for as long as the action holds it; execute does not use it.
    Ref* getTargetCallback() const { return _selectorTarget; }
    void setTargetCallback(Ref* selectorTarget);

    // The function and the target callback both.
    CallFunc* clone() const override;
    CallFunc* reverse() const override;
    void update(float time) override;

protected:
    CallFunc() = default;
    // Takes the other's function and target callback.
    void copyCallbacksOf(const CallFunc& other);

private:
    std::function<void()> _function;
    Ref* _selectorTarget = nullptr;
};

} // namespace tesmo
