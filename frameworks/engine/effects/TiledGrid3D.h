#pragma once

#include "effects/GridBase.h"
#include "effects/Quad3.h"

#include <GLES2/gl2.h>

#include <vector>

namespace tesmo
{

// A mesh of separate tiles: every cell has four corners of its own, so tiles move apart,
// shrink or vanish independently. Tile (x, y) of a w by h grid lies at x·h + y; tiles outside
// the built mesh write nothing and read zeros.
class TiledGrid3D : public GridBase
{
public:
    static TiledGrid3D* create(const Size& gridSize);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);

    // Whole sizes whose corners all have 16-bit indices.
    static bool isValidGridSize(const Size& gridSize);

    TiledGrid3D() = default;

    Quad3 getTile(const Vec2& position) const;
    Quad3 getOriginalTile(const Vec2& position) const;
    void setTile(const Vec2& position, const Quad3& tile);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;
    bool acceptsGridSize(const Size& gridSize) const override { return isValidGridSize(gridSize); }

    const std::vector<GLfloat>& getVertices() const { return _vertices; }
    const std::vector<GLfloat>& getOriginalVertices() const { return _originalVertices; }
    const std::vector<GLfloat>& getTexCoordinates() const { return _texCoordinates; }
    const std::vector<GLushort>& getIndices() const { return _indices; }

private:
    // Float index of the tile's first corner, or -1 outside the mesh.
    long tileOffset(const Vec2& position) const;

    std::vector<GLfloat> _texCoordinates;
    std::vector<GLfloat> _vertices;
    std::vector<GLfloat> _originalVertices;
    std::vector<GLushort> _indices;
};

} // namespace tesmo
