#pragma once

#include "actions/CallFunc.h"

#include <functional>

namespace tesmo
{

// Calls a function with the action's target (which may be null) when it runs.
class CallFuncN : public CallFunc
{
public:
    static CallFuncN* create(const std::function<void(Node*)>& function);

    void execute() override;

    CallFuncN* clone() const override;

protected:
    CallFuncN() = default;
    void copyCallbacksOf(const CallFuncN& other);

private:
    std::function<void(Node*)> _functionN;
};

} // namespace tesmo
