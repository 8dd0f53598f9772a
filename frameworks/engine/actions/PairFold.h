#pragma once

#include "actions/ExtraAction.h"
#include "actions/FiniteTimeAction.h"

#include <cstdarg>
#include <vector>

// Sequence and Spawn build chains of any length the same way: nested pairs folded from the
// left, a single action paired with an ExtraAction, nothing from nothing.
namespace tesmo::pairfold
{

template<class Pair>
Pair* fold(const std::vector<FiniteTimeAction*>& actions)
{
    if (actions.empty() || actions.front() == nullptr)
        return nullptr;
    if (actions.size() == 1)
        return Pair::createWithTwoActions(actions.front(), ExtraAction::create());
    Pair* chain = Pair::createWithTwoActions(actions[0], actions[1]);
    for (size_t i = 2; i < actions.size() && chain != nullptr; ++i)
        chain = Pair::createWithTwoActions(chain, actions[i]);
    return chain;
}

// The actions of a null-terminated argument list that starts with first.
inline std::vector<FiniteTimeAction*> collect(FiniteTimeAction* first, va_list rest)
{
    std::vector<FiniteTimeAction*> actions;
    for (FiniteTimeAction* action = first; action != nullptr; action = va_arg(rest, FiniteTimeAction*))
        actions.push_back(action);
    return actions;
}

} // namespace tesmo::pairfold
