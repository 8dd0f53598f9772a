#pragma once

#include <cstddef>

namespace tesmo
{

// The nodes one read of an editor's document may build, with every document it names: a small
// file naming a larger one many times over multiplies the larger one's nodes, however its depth
// and bytes are bounded.
inline constexpr size_t kMaxNodesOneReadBuilds = size_t(1) << 16;

} // namespace tesmo
