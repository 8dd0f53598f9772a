/*
 * Checks and stores the geometry of one mesh as a single interleaved float array with 16-bit
 * indices. One init overload builds that array from separate streams and writes the layout itself;
 * the other accepts data already interleaved with a layout supplied by the caller. Both test the
 * input before storing floats and indices, and the attribute list they leave is what
 * hasVertexAttrib searches.
 */
#include "3d/RenderMeshData.h"

#include <algorithm>

namespace tesmo
{

namespace
{

// An empty index list passes, whatever the vertex count.
bool indicesAddress(const std::vector<uint16_t>& indices, size_t vertexCount)
{
    return std::all_of(indices.begin(), indices.end(),
                       [vertexCount](uint16_t index) { return index < vertexCount; });
}

bool isDrawableAttrib(const MeshVertexAttrib& attrib)
{
    return attrib.type == GL_FLOAT && attrib.size >= 1 && attrib.size <= 4;
}

} // namespace

bool RenderMeshData::init(const std::vector<float>& positions, const std::vector<float>& normals,
                          const std::vector<float>& texs, const std::vector<uint16_t>& indices)
{
    _vertexAttribs.clear();
    const size_t vertexCount = positions.size() / 3;
    if (positions.size() < 3)
        return false;
    // Normals are optional as a whole, never per vertex: 4 vertices need exactly 12 normal floats
    // or none.
    if (!normals.empty() && normals.size() != 3 * vertexCount)
        return false;
    if (!texs.empty() && texs.size() != 2 * vertexCount)
        return false;
    if (!indicesAddress(indices, vertexCount))
        return false;

    _vertexNum = static_cast<int>(vertexCount);
    // The order of these entries must match the copy loop below, since attribute offsets follow
    // from it.
    _vertexAttribs.push_back({3, GL_FLOAT, 0, 12});
    if (!normals.empty())
        _vertexAttribs.push_back({3, GL_FLOAT, 3, 12});
    if (!texs.empty())
        _vertexAttribs.push_back({2, GL_FLOAT, 2, 8});

    // With all three streams a vertex has 3 + 3 + 2 = 8 floats, giving a size of 32 bytes.
    int floatsPerVertex = 0;
    for (const MeshVertexAttrib& attrib : _vertexAttribs)
        floatsPerVertex += attrib.size;
    _vertexsizeBytes = 4 * floatsPerVertex;

    _vertexs.clear();
    _vertexs.reserve(vertexCount * static_cast<size_t>(floatsPerVertex));
    for (size_t i = 0; i < vertexCount; ++i)
    {
        _vertexs.insert(_vertexs.end(), positions.begin() + 3 * i, positions.begin() + 3 * i + 3);
        if (!normals.empty())
            _vertexs.insert(_vertexs.end(), normals.begin() + 3 * i, normals.begin() + 3 * i + 3);
        if (!texs.empty())
            _vertexs.insert(_vertexs.end(), texs.begin() + 2 * i, texs.begin() + 2 * i + 2);
    }
    _indices = indices;
    return true;
}

bool RenderMeshData::init(const std::vector<float>& vertices, int /*vertexNum*/,
                          const std::vector<uint16_t>& indices, int /*indexNum*/,
                          const std::vector<MeshVertexAttrib>& attribs)
{
    if (!std::all_of(attribs.begin(), attribs.end(), isDrawableAttrib))
        return false;
    int floatsPerVertex = 0;
    for (const MeshVertexAttrib& attrib : attribs)
        floatsPerVertex += attrib.size;
    // Handled apart because a stride of zero would make the modulo and division below divide by
    // zero.
    if (floatsPerVertex == 0)
    {
        if (!vertices.empty() || !indices.empty())
            return false;
    }
    else
    {
        // For example, 20 floats at a stride of 5 make 4 vertices, so indices 0 to 3 are accepted.
        const size_t stride = static_cast<size_t>(floatsPerVertex);
        if (vertices.size() % stride != 0 || !indicesAddress(indices, vertices.size() / stride))
            return false;
    }

    _vertexs = vertices;
    _indices = indices;
    _vertexAttribs = attribs;
    _vertexsizeBytes = 4 * floatsPerVertex;
    return true;
}

bool RenderMeshData::hasVertexAttrib(int attrib) const
{
    return std::any_of(_vertexAttribs.begin(), _vertexAttribs.end(),
                       [attrib](const MeshVertexAttrib& each) { return each.vertexAttrib == attrib; });
}

} // namespace tesmo
