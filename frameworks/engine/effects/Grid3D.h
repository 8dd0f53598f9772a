#pragma once

#include "core/math/Vec3.h"
#include "effects/GridBase.h"

#include <GLES2/gl2.h>

#include <vector>

namespace tesmo
{

// A continuous mesh: neighbouring cells share their corner vertices, so moving a vertex
// bends the picture. Vertex (x, y) of a w by h grid lies at x·(h+1) + y; positions outside
// the built mesh write nothing and read zeros.
class Grid3D : public GridBase
{
public:
    static Grid3D* create(const Size& gridSize);
    static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);

    // Whole sizes whose vertices all have 16-bit indices.
    static bool isValidGridSize(const Size& gridSize);

    Grid3D() = default;

    Vec3 getVertex(const Vec2& position) const;
    Vec3 getOriginalVertex(const Vec2& position) const;
    void setVertex(const Vec2& position, const Vec3& vertex);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;
    bool acceptsGridSize(const Size& gridSize) const override { return isValidGridSize(gridSize); }

    // The mesh as GL draws it.
    const std::vector<GLfloat>& getVertices() const { return _vertices; }
    const std::vector<GLfloat>& getOriginalVertices() const { return _originalVertices; }
    const std::vector<GLfloat>& getTexCoordinates() const { return _texCoordinates; }
    const std::vector<GLushort>& getIndices() const { return _indices; }

private:
    // Float index of the vertex's x, or -1 outside the mesh.
    long vertexOffset(const Vec2& position) const;

    std::vector<GLfloat> _texCoordinates;
    std::vector<GLfloat> _vertices;
    std::vector<GLfloat> _originalVertices;
    std::vector<GLushort> _indices;
};

} // namespace tesmo
