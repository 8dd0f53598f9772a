#pragma once

#include <GLES2/gl2.h>

#include <cstddef>

namespace tesmo
{

// A byte offset into the bound buffer, in the pointer form GL takes it.
inline const void* bufferOffset(size_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}

// Quads one indexed draw reaches: 16-bit indices address 4 × 16384 vertices.
constexpr size_t kQuadsPerDraw = 16384;
constexpr size_t kIndicesPerQuad = 6;

// Points the position, colour and texture-coordinate attributes at V3F_C4B_T2F vertices packed
// from `firstVertexByte` of the bound array buffer on.
void setQuadVertexAttribPointers(size_t firstVertexByte = 0);
// Enables the position, colour and texture-coordinate arrays with raw GL calls: for the vertex array
// object bound, whose enables live apart from the state cache's.
void enableQuadVertexAttribArrays();

// Writes the six indices of each of `quads` quads (at most kQuadsPerDraw) counted from vertex 0:
// quad i takes 4i, 4i+1, 4i+2, 4i+3, 4i+2, 4i+1, the triangles (top-left, bottom-left, top-right)
// and (bottom-right, top-right, bottom-left).
void fillQuadIndices(GLushort* indices, size_t quads);

} // namespace tesmo
