#pragma once

#include "actions/CallFuncN.h"

#include <functional>

namespace tesmo
{

// The call-function action scripts get: its callable reaches the Lua function registered for
// the action itself under the call-function handler type, and is called with the action and
// its target.
class LuaCallFunc : public CallFuncN
{
public:
    using ScriptFunction = std::function<void(void* action, Node* target)>;

    static LuaCallFunc* create(const ScriptFunction& function);

    bool initWithFunction(const ScriptFunction& function);

    // Without a callable, what a plain CallFuncN does.
    void execute() override;

    // Null without a registered handler. Otherwise the copy gets its own reference to the
    // same Lua function, registered for it at once, so each releases its own.
    LuaCallFunc* clone() const override;

protected:
    LuaCallFunc() = default;

private:
    ScriptFunction _functionLua;
};

} // namespace tesmo
