/*
 * Follows mesh data from plain arrays to GL buffers. RenderMeshData takes separate or interleaved
 * arrays and refuses those that do not fit together, Mesh puts accepted data into a vertex and an
 * index buffer, and MeshCache hands out meshes by key. The data tests are tables of cases run
 * through init(), while the tests that create meshes use the model fixture.
 */
#include "3d/Mesh.h"
#include "3d/MeshCache.h"
#include "3d/RenderMeshData.h"
#include "ModelTest.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

using Floats = std::vector<float>;
using Indices = std::vector<uint16_t>;

TEST(RenderMeshDataTest, SeparateArraysInterleaveOrFail)
{
    struct Case
    {
        const char* name;
        Floats positions, normals, texs;
        Indices indices;
        bool accepted;
        int stride;
        // Attribute numbers in the order they lie within a vertex: 0 is the position, 3 the normal
        // and 2 the texture coordinate, so the numbers need not rise.
        std::vector<int> attribs;
        Floats interleaved;
    };
    // The stride is four bytes per float, so all three arrays give (3 + 3 + 2) * 4 = 32. Seven
    // position floats make 7 / 3 = 2 whole vertices, which is why index 1 is accepted there, while
    // a single vertex allows index 0 alone.
    const Case cases[] = {
        {"positions only", {1, 2, 3}, {}, {}, {0}, true, 12, {0}, {1, 2, 3}},
        {"positions and texture coordinates", {1, 2, 3}, {}, {7, 8}, {0}, true, 20, {0, 2}, {1, 2, 3, 7, 8}},
        {"all three", {1, 2, 3}, {4, 5, 6}, {7, 8}, {0}, true, 32, {0, 3, 2}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"seventh position float dropped", {1, 2, 3, 4, 5, 6, 7}, {}, {}, {0, 1}, true, 12, {0}, {1, 2, 3, 4, 5, 6}},
        {"fewer than three positions", {1, 2}, {}, {}, {}, false, 0, {}, {}},
        {"normals of the wrong length", {1, 2, 3}, {4, 5}, {}, {0}, false, 0, {}, {}},
        {"texture coordinates of the wrong length", {1, 2, 3}, {}, {7, 8, 9}, {0}, false, 0, {}, {}},
        {"index past the last vertex", {1, 2, 3}, {}, {}, {1}, false, 0, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderMeshData data;
        ASSERT_EQ(c.accepted, data.init(c.positions, c.normals, c.texs, c.indices));
        // Refused data has no layout to compare.
        if (!c.accepted)
            continue;
        EXPECT_EQ(c.stride, data.getVertexSizeInBytes());
        ASSERT_EQ(c.attribs.size(), data.getAttribs().size());
        for (size_t i = 0; i < c.attribs.size(); ++i)
            EXPECT_EQ(c.attribs[i], data.getAttribs()[i].vertexAttrib);
        EXPECT_EQ(c.interleaved, data.getVertices());
        EXPECT_EQ(c.indices, data.getIndices());
    }

    RenderMeshData textured;
    ASSERT_TRUE(textured.init({1, 2, 3}, {}, {7, 8}, {0}));
    EXPECT_TRUE(textured.hasVertexAttrib(2));
    EXPECT_FALSE(textured.hasVertexAttrib(3));
}

TEST(RenderMeshDataTest, InterleavedDataMustFitItsLayoutSoGLNeverReadsPastABuffer)
{
    // The fields are component count, GL type, attribute number and size in bytes: three floats
    // take 12.
    const MeshVertexAttrib position{3, GL_FLOAT, 0, 12};
    const MeshVertexAttrib texCoord{2, GL_FLOAT, 2, 8};
    struct Case
    {
        const char* name;
        std::vector<MeshVertexAttrib> attribs;
        Floats vertices;
        Indices indices;
        bool accepted;
    };
    // Position and texture coordinate together take 5 floats, so 10 floats are two vertices and
    // the indices 0 and 1 are in range. Six floats of positions are also two vertices, so index 2
    // is refused, and four floats leave a part of a vertex over. The attribute numbered -1 still
    // counts towards the vertex size: 3 + 1 floats, two vertices in 8.
    const Case cases[] = {
        {"whole vertices, indices in range", {position, texCoord}, Floats(10, 0.5f), {0, 1, 1}, true},
        {"nothing at all draws nothing", {}, {}, {}, true},
        {"floats without attributes", {}, {1, 2, 3}, {}, false},
        {"indices without attributes", {}, {}, {0}, false},
        {"a part of a vertex", {position}, Floats(4, 0.0f), {0}, false},
        {"index past the last vertex", {position}, Floats(6, 0.0f), {0, 1, 2}, false},
        {"GL_UNSIGNED_INT attribute", {{3, GL_UNSIGNED_INT, 0, 12}}, Floats(3, 0.0f), {0}, false},
        {"unknown type", {{3, 0, 0, 12}}, Floats(3, 0.0f), {0}, false},
        {"five components", {{5, GL_FLOAT, 0, 20}}, Floats(5, 0.0f), {0}, false},
        {"no components", {{0, GL_FLOAT, 0, 0}}, {}, {}, false},
        {"unknown attribute number still fits", {position, {1, GL_FLOAT, -1, 4}}, Floats(8, 0.0f), {0, 1}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderMeshData data;
        // Both counts are numbers of elements, not bytes.
        EXPECT_EQ(c.accepted, data.init(c.vertices, static_cast<int>(c.vertices.size()), c.indices,
                                         static_cast<int>(c.indices.size()), c.attribs));
    }
}

using MeshTest = ModelTest;

TEST_F(MeshTest, BuffersHoldTheDataAndRestoreBuildsThemAgain)
{
    Mesh* mesh = Mesh::create({0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {}, {0, 1, 2});
    ASSERT_NE(nullptr, mesh);
    EXPECT_NE(0u, mesh->getVertexBuffer());
    EXPECT_NE(0u, mesh->getIndexBuffer());
    EXPECT_EQ(3, mesh->getIndexCount());
    EXPECT_EQ(static_cast<GLenum>(GL_TRIANGLES), mesh->getPrimitiveType());
    EXPECT_EQ(static_cast<GLenum>(GL_UNSIGNED_SHORT), mesh->getIndexFormat());
    EXPECT_EQ(12, mesh->getVertexSizeInBytes());
    EXPECT_EQ(1, mesh->getMeshVertexAttribCount());

    // The test compares the generation and not the buffer names, because GL may give a new buffer
    // the name of a deleted one. Whoever keeps state tied to the buffers can see from the
    // generation that they were rebuilt.
    const uint64_t generation = mesh->getBufferGeneration();
    mesh->restore();
    EXPECT_NE(0u, mesh->getVertexBuffer());
    EXPECT_EQ(3, mesh->getIndexCount());
    EXPECT_NE(generation, mesh->getBufferGeneration());

    // Data that does not fit gives no mesh at all: one normal float for a whole vertex, then four
    // floats where a vertex needs three.
    EXPECT_EQ(nullptr, Mesh::create({1, 2, 3}, {1}, {}, {0}));
    EXPECT_EQ(nullptr, Mesh::create(Floats(4, 0.0f), 4, {0}, 1, {{3, GL_FLOAT, 0, 12}}));
}

TEST_F(MeshTest, CacheKeepsTheFirstMeshOfAKey)
{
    Mesh* first = Mesh::create({0, 0, 0}, {}, {}, {0});
    Mesh* second = Mesh::create({0, 0, 0}, {}, {}, {0});
    // Taken before the cache sees the mesh, so that the later check shows a refused mesh was not
    // retained.
    const unsigned int before = second->getReferenceCount();
    EXPECT_TRUE(MeshCache::getInstance()->addMesh("m.obj#", first));
    EXPECT_FALSE(MeshCache::getInstance()->addMesh("m.obj#", second));
    EXPECT_EQ(first, MeshCache::getInstance()->getMesh("m.obj#"));
    EXPECT_EQ(before, second->getReferenceCount());
    EXPECT_EQ(nullptr, MeshCache::getInstance()->getMesh("other#"));
}

} // namespace
} // namespace tesmo::test
