#pragma once

#include <cstddef>

namespace tesmo
{

// A byte offset into the bound buffer, in the pointer form GL takes it.
inline const void* bufferOffset(size_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}

// Points the position, colour and texture-coordinate attributes at V3F_C4B_T2F vertices packed
// from the start of the bound array buffer.
void setQuadVertexAttribPointers();

} // namespace tesmo
