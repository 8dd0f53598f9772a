#pragma once

#include <unordered_set>
#include <vector>

namespace tesmo
{

// Whether `target` is reachable from `from` through what `appendNext(node, pending)` lists for
// each node. Walked with a list rather than recursion, since scripts can nest objects deeply;
// what several holders share is visited once, and a null entry leads nowhere.
template<class T, class AppendNext>
bool reaches(const T* from, const T* target, AppendNext&& appendNext)
{
    std::vector<const T*> pending{from};
    std::unordered_set<const T*> visited;
    while (!pending.empty())
    {
        const T* current = pending.back();
        pending.pop_back();
        if (current == target)
            return true;
        if (current != nullptr && visited.insert(current).second)
            appendNext(current, pending);
    }
    return false;
}

} // namespace tesmo
