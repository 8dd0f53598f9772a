#pragma once

#include "core/Node.h"

#include <sys/types.h>

namespace tesmo::extension
{

// One row of a table view; its index is -1 while it is free.
class TableViewCell : public Node
{
public:
    static constexpr ssize_t kInvalidIndex = -1;

    static TableViewCell* create();
    TableViewCell() = default;

    void reset() { _idx = kInvalidIndex; }
    ssize_t getIdx() const { return _idx; }
    void setIdx(ssize_t idx) { _idx = idx; }

private:
    ssize_t _idx = kInvalidIndex;
};

} // namespace tesmo::extension
