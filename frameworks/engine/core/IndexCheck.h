#pragma once

#include <cassert>
#include <cstdint>
#include <sys/types.h>

namespace tesmo
{

// Whether 0 <= index < limit. A caller's index error stops debug builds here;
// release builds get false and skip the operation.
inline bool isIndexWithin(ssize_t index, int64_t limit)
{
    const bool valid = index >= 0 && index < limit;
    assert(valid && "index out of range");
    return valid;
}

} // namespace tesmo
