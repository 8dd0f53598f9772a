#pragma once

#include "actions/ExtraAction.h"
#include "actions/FiniteTimeAction.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

// Sequence and Spawn build chains of any length the same way: a single action paired with an
// ExtraAction, nothing from nothing or from a list holding a null action. Lists of the length
// scripts write by hand are folded from the left, so their parts keep the frames they always ran
// in; a longer list becomes a balanced tree of pairs, so that it nests only about log2 of its
// length deep.
namespace tesmo::pairfold
{

inline constexpr size_t kLeftFoldLength = 64;

template<class Pair>
Pair* fold(const std::vector<FiniteTimeAction*>& actions)
{
    if (actions.empty() || std::find(actions.begin(), actions.end(), nullptr) != actions.end())
        return nullptr;
    if (actions.size() == 1)
        return Pair::createWithTwoActions(actions.front(), ExtraAction::create());
    if (actions.size() <= kLeftFoldLength)
    {
        Pair* chain = Pair::createWithTwoActions(actions[0], actions[1]);
        for (size_t i = 2; i < actions.size() && chain != nullptr; ++i)
            chain = Pair::createWithTwoActions(chain, actions[i]);
        return chain;
    }
    // Neighbours are paired level by level; an odd one out waits for the next level.
    std::vector<FiniteTimeAction*> level = actions;
    while (level.size() > 1)
    {
        size_t paired = 0;
        for (size_t i = 0; i + 1 < level.size(); i += 2)
            level[paired++] = Pair::createWithTwoActions(level[i], level[i + 1]);
        if (level.size() % 2 == 1)
            level[paired++] = level.back();
        level.resize(paired);
    }
    return static_cast<Pair*>(level.front());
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
