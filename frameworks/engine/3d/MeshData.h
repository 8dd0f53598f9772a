/*
 * Holds one interleaved mesh with its layout and counts, in the form that the interleaved
 * Mesh::create takes.
 */
#pragma once

#include "3d/MeshVertexAttrib.h"

#include <cstdint>
#include <vector>

namespace tesmo
{

// The mesh of a bundle as read.
struct MeshData
{
    std::vector<float> vertex;
    int vertexSizeInFloat = 0;
    std::vector<uint16_t> indices;
    int numIndex = 0;
    std::vector<MeshVertexAttrib> attribs;
    int attribCount = 0;

    void resetData()
    {
        // clear keeps the vectors' capacity for the next mesh.
        vertex.clear();
        indices.clear();
        attribs.clear();
        vertexSizeInFloat = 0;
        numIndex = 0;
        attribCount = 0;
    }
};

} // namespace tesmo
