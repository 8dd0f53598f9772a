#pragma once

#include <sys/types.h>
#include <vector>

namespace tesmo
{

class RenderCommand;

// The commands of one queue, in three lists by the sign of their global order. The
// commands are not owned.
class RenderQueue
{
public:
    void push_back(RenderCommand* command);
    ssize_t size() const;
    // Orders the negative and the positive list by global order; the commands of
    // order 0 keep the order they came in.
    void sort();
    // Position in negative, zero, positive order; null past the end.
    RenderCommand* operator[](ssize_t index) const;
    void clear();

private:
    std::vector<RenderCommand*> _queueNegZ;
    std::vector<RenderCommand*> _queue0;
    std::vector<RenderCommand*> _queuePosZ;
};

} // namespace tesmo
