#pragma once

#include "renderer/RenderCommand.h"

#include <sys/types.h>
#include <unordered_set>
#include <vector>

namespace tesmo
{

// The commands of one queue, in three lists by the sign of their global order. The
// commands are not owned.
class RenderQueue
{
public:
    // The three lists in drawing order.
    enum class List
    {
        NEGATIVE_Z = 0,
        ZERO_Z = 1,
        POSITIVE_Z = 2,
    };

    void push_back(RenderCommand* command)
    {
        // Most commands have order 0: one comparison for them. An order that is not a number goes there too.
        const float order = command->getGlobalOrder();
        if (order == 0.0f)
            _queue0.push_back(command);
        else if (order < 0.0f)
            _queueNegZ.push_back(command);
        else if (order > 0.0f)
            _queuePosZ.push_back(command);
        else
            _queue0.push_back(command);
    }
    ssize_t size() const;
    const std::vector<RenderCommand*>& getList(List list) const
    {
        return list == List::NEGATIVE_Z ? _queueNegZ : list == List::ZERO_Z ? _queue0 : _queuePosZ;
    }
    // Orders the negative and the positive list by global order; the commands of
    // order 0 keep the order they came in.
    void sort();
    // Position in negative, zero, positive order; null past the end.
    RenderCommand* operator[](ssize_t index) const;
    void clear();
    // Puts `replacement` in the place of each of the commands, in every list.
    void replace(const std::unordered_set<const RenderCommand*>& commands, RenderCommand* replacement);

private:
    std::vector<RenderCommand*> _queueNegZ;
    std::vector<RenderCommand*> _queue0;
    std::vector<RenderCommand*> _queuePosZ;
};

} // namespace tesmo
