#pragma once

#include "3d/RenderMeshData.h"
#include "core/Ref.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

namespace tesmo
{

// One indexed triangle mesh with its GL vertex and index buffers, kept with its CPU-side data so
// that the buffers can be built again at any time.
class Mesh : public Ref
{
public:
    // From separate arrays; null when they do not make a mesh (see RenderMeshData::init).
    static Mesh* create(const std::vector<float>& positions, const std::vector<float>& normals,
                        const std::vector<float>& texs, const std::vector<uint16_t>& indices);
    // From interleaved data; null when the layout does not fit the data.
    static Mesh* create(const std::vector<float>& vertices, int vertexSizeInFloat,
                        const std::vector<uint16_t>& indices, int numIndex,
                        const std::vector<MeshVertexAttrib>& attribs);

    ~Mesh() override;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Builds the buffers again from the CPU-side data (after the GL context was lost).
    void restore();

    GLuint getVertexBuffer() const { return _vertexBuffer; }
    GLuint getIndexBuffer() const { return _indexBuffer; }
    GLenum getPrimitiveType() const { return _primitiveType; }
    GLenum getIndexFormat() const { return _indexFormat; }
    int getIndexCount() const { return _indexCount; }
    int getVertexSizeInBytes() const { return _renderdata.getVertexSizeInBytes(); }
    int getMeshVertexAttribCount() const { return static_cast<int>(_renderdata.getAttribs().size()); }
    // The index must be below getMeshVertexAttribCount().
    const MeshVertexAttrib& getMeshVertexAttribute(int idx) const { return _renderdata.getAttribs()[idx]; }
    bool hasVertexAttrib(int attrib) const { return _renderdata.hasVertexAttrib(attrib); }
    const RenderMeshData& getRenderData() const { return _renderdata; }
    // Changes whenever the buffers are built, so that whoever captured the old names (a vertex
    // array object) knows to capture them again even when GL hands out the same names.
    uint64_t getBufferGeneration() const { return _bufferGeneration; }

protected:
    Mesh() = default;

    void buildBuffer();
    void cleanAndFreeBuffers();

    GLenum _primitiveType = GL_TRIANGLES;
    GLenum _indexFormat = GL_UNSIGNED_SHORT;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    int _indexCount = 0;
    RenderMeshData _renderdata;
    uint64_t _bufferGeneration = 0;
};

} // namespace tesmo
