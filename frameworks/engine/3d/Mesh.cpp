/*
 * Turns mesh data into GL buffers and ties their life to the Mesh object. Both create overloads
 * fill the CPU-side data first and touch GL only when that succeeds; restore repeats the upload
 * from the same data. Building, restoring and destroying all call GL, so the context must be
 * current for each.
 */
#include "3d/Mesh.h"

#include "renderer/GLCallTable.h"

namespace tesmo
{

namespace
{

uint64_t nextBufferGeneration()
{
    // Shared by all meshes and counted from 1, so no two builds carry the same number and 0 means
    // never built.
    static uint64_t generation = 0;
    return ++generation;
}

Mesh* autoreleasedOrNull(Mesh* mesh, bool filled)
{
    // A mesh that failed to fill was never autoreleased, so it is deleted here directly.
    if (!filled)
    {
        delete mesh;
        return nullptr;
    }
    mesh->autorelease();
    return mesh;
}

} // namespace

Mesh* Mesh::create(const std::vector<float>& positions, const std::vector<float>& normals,
                   const std::vector<float>& texs, const std::vector<uint16_t>& indices)
{
    auto* mesh = new Mesh();
    const bool filled = mesh->_renderdata.init(positions, normals, texs, indices);
    if (filled)
        mesh->buildBuffer();
    return autoreleasedOrNull(mesh, filled);
}

Mesh* Mesh::create(const std::vector<float>& vertices, int vertexSizeInFloat, const std::vector<uint16_t>& indices,
                   int numIndex, const std::vector<MeshVertexAttrib>& attribs)
{
    auto* mesh = new Mesh();
    const bool filled = mesh->_renderdata.init(vertices, vertexSizeInFloat, indices, numIndex, attribs);
    if (filled)
        mesh->buildBuffer();
    return autoreleasedOrNull(mesh, filled);
}

Mesh::~Mesh()
{
    cleanAndFreeBuffers();
}

void Mesh::restore()
{
    buildBuffer();
}

void Mesh::buildBuffer()
{
    // Must come first: it zeroes the names and the index count that the lines below set.
    cleanAndFreeBuffers();

    const std::vector<float>& vertices = _renderdata.getVertices();
    glCalls.genBuffers(1, &_vertexBuffer);
    glCalls.bindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glCalls.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                       vertices.data(), GL_STATIC_DRAW);
    glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);

    const std::vector<uint16_t>& indices = _renderdata.getIndices();
    glCalls.genBuffers(1, &_indexBuffer);
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glCalls.bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                       indices.data(), GL_STATIC_DRAW);
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    _primitiveType = GL_TRIANGLES;
    _indexFormat = GL_UNSIGNED_SHORT;
    _indexCount = static_cast<int>(indices.size());
    _bufferGeneration = nextBufferGeneration();
}

void Mesh::cleanAndFreeBuffers()
{
    // A name that the current context does not know, as can happen after a context loss, is
    // dropped without a delete call.
    if (_vertexBuffer != 0 && glIsBuffer(_vertexBuffer))
        glCalls.deleteBuffers(1, &_vertexBuffer);
    _vertexBuffer = 0;
    if (_indexBuffer != 0 && glIsBuffer(_indexBuffer))
        glCalls.deleteBuffers(1, &_indexBuffer);
    _indexBuffer = 0;
    _indexCount = 0;
    _primitiveType = GL_TRIANGLES;
    _indexFormat = GL_UNSIGNED_SHORT;
}

} // namespace tesmo
