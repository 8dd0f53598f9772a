#pragma once

#include "3d/MeshVertexAttrib.h"

#include <cstdint>
#include <vector>

namespace tesmo
{

// The CPU-side copy of one indexed triangle mesh and its vertex layout.
class RenderMeshData
{
public:
    // Interleaves separate arrays as position, normal, texture coordinate. False for fewer than
    // three position floats, arrays of the wrong length, or an index past the last vertex.
    bool init(const std::vector<float>& positions, const std::vector<float>& normals,
              const std::vector<float>& texs, const std::vector<uint16_t>& indices);
    // Takes already interleaved data. False unless every attribute is a float of 1 to 4
    // components, the floats make whole vertices and every index addresses one, so that GL
    // never reads past the buffers; no attributes, floats and indices at all is an empty mesh.
    bool init(const std::vector<float>& vertices, int vertexNum, const std::vector<uint16_t>& indices,
              int indexNum, const std::vector<MeshVertexAttrib>& attribs);

    bool hasVertexAttrib(int attrib) const;

    int getVertexSizeInBytes() const { return _vertexsizeBytes; }
    int getVertexNum() const { return _vertexNum; }
    const std::vector<float>& getVertices() const { return _vertexs; }
    const std::vector<uint16_t>& getIndices() const { return _indices; }
    const std::vector<MeshVertexAttrib>& getAttribs() const { return _vertexAttribs; }

private:
    int _vertexsizeBytes = 0;
    int _vertexNum = 0;
    std::vector<float> _vertexs;
    std::vector<uint16_t> _indices;
    std::vector<MeshVertexAttrib> _vertexAttribs;
};

} // namespace tesmo
