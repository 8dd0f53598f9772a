/*
 * Sorts, indexes and edits the three lists as one sequence.
 */
#include "renderer/RenderQueue.h"

#include "renderer/RenderCommand.h"

#include <algorithm>

namespace tesmo
{

namespace
{

bool drawnEarlier(const RenderCommand* a, const RenderCommand* b)
{
    // Strictly less: equal orders count as neither earlier nor later, so the stable sort leaves
    // them alone.
    return a->getGlobalOrder() < b->getGlobalOrder();
}

void sortByGlobalOrder(std::vector<RenderCommand*>& commands)
{
    // Most frames queue the same commands in the same order: nothing to move, and no
    // scratch buffer taken. Stable, so that equal orders keep their queuing order.
    if (!std::is_sorted(commands.begin(), commands.end(), drawnEarlier))
        std::stable_sort(commands.begin(), commands.end(), drawnEarlier);
}

} // namespace

ssize_t RenderQueue::size() const
{
    return static_cast<ssize_t>(_queueNegZ.size() + _queue0.size() + _queuePosZ.size());
}

void RenderQueue::sort()
{
    // The zero list stays out: its orders are equal or NaN, and NaN would break the ordering a
    // sort relies on.
    sortByGlobalOrder(_queueNegZ);
    sortByGlobalOrder(_queuePosZ);
}

RenderCommand* RenderQueue::operator[](ssize_t index) const
{
    if (index < 0)
        return nullptr;
    auto position = static_cast<size_t>(index);
    if (position < _queueNegZ.size())
        return _queueNegZ[position];
    // With two negative and three zero commands, index 4 becomes 2 here and picks the last zero
    // command.
    position -= _queueNegZ.size();
    if (position < _queue0.size())
        return _queue0[position];
    position -= _queue0.size();
    return position < _queuePosZ.size() ? _queuePosZ[position] : nullptr;
}

void RenderQueue::replace(const std::unordered_set<const RenderCommand*>& commands, RenderCommand* replacement)
{
    for (std::vector<RenderCommand*>* list : {&_queueNegZ, &_queue0, &_queuePosZ})
    {
        // Slots are overwritten in place, so sizes and positions hold for a loop already walking
        // the queue.
        for (RenderCommand*& command : *list)
        {
            if (commands.count(command) != 0)
                command = replacement;
        }
    }
}

void RenderQueue::clear()
{
    _queueNegZ.clear();
    _queue0.clear();
    _queuePosZ.clear();
}

} // namespace tesmo
