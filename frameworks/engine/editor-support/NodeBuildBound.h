#pragma once

#include <cstddef>

namespace tesmo
{

// The nodes one read of an editor's document may build, with every document it names: a small
// file naming a larger one many times over multiplies the larger one's nodes, however its depth
// and bytes are bounded.
inline constexpr size_t kMaxNodesOneReadBuilds = size_t(1) << 16;

// The bytes of the documents one read nests may come to at most: a small file naming a large one
// many times over would otherwise parse the large one each time, however few nodes it builds.
inline constexpr size_t kMaxNestedBytesOneReadReads = size_t(64) << 20;

} // namespace tesmo
