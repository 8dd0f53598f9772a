/*
 * Builds a mesh whose tiles share no corners, lets callers move tiles one at a time, and draws it.
 * Building fills the positions, texture coordinates and indices together and keeps a copy of the
 * positions as the undeformed shape. Writes go to the current positions only, so an effect can
 * compute each frame from the untouched copy. All the arrays run through the tiles column by
 * column, with corners ordered bottom-left, bottom-right, top-left, top-right.
 */
#include "effects/TiledGrid3D.h"

#include "core/Director.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace tesmo
{

namespace
{

constexpr double kIndexableVertices = 65536.0;
// Four corners of three coordinates each.
constexpr size_t kFloatsPerTile = 12;

Quad3 quadAt(const std::vector<GLfloat>& floats, long offset)
{
    // A negative offset is tileOffset's answer for a tile outside the mesh, and reads as zeros.
    if (offset < 0)
        return Quad3();
    const GLfloat* f = floats.data() + offset;
    return Quad3{Vec3(f[0], f[1], f[2]), Vec3(f[3], f[4], f[5]), Vec3(f[6], f[7], f[8]),
                 Vec3(f[9], f[10], f[11])};
}

} // namespace

TiledGrid3D* TiledGrid3D::create(const Size& gridSize)
{
    return createGrid<TiledGrid3D>(gridSize);
}

TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped)
{
    return createGrid<TiledGrid3D>(gridSize, texture, flipped);
}

bool TiledGrid3D::isValidGridSize(const Size& gridSize)
{
    if (!isWholeGridSize(gridSize))
        return false;
    // Computed in double so that large sizes cannot overflow: 128 by 128 needs exactly 65536
    // vertices and passes, 128 by 129 does not.
    return 4.0 * static_cast<double>(gridSize.width) * static_cast<double>(gridSize.height) <=
           kIndexableVertices;
}

long TiledGrid3D::tileOffset(const Vec2& position) const
{
    const float width = _meshSize.width;
    const float height = _meshSize.height;
    // Checks against the size the mesh was built with; the negated form also turns away NaN.
    if (!(position.x >= 0.0f && position.x < width && position.y >= 0.0f && position.y < height))
        return -1;
    // In a mesh 3 tiles high, tile (2, 1) is number 1 + 3 × 2 = 7, so its floats start at 84.
    const long offset = static_cast<long>((position.y + height * position.x) * 4.0f * 3.0f);
    if (offset < 0 || static_cast<size_t>(offset) + kFloatsPerTile > _vertices.size())
        return -1;
    return offset;
}

Quad3 TiledGrid3D::getTile(const Vec2& position) const
{
    return quadAt(_vertices, tileOffset(position));
}

Quad3 TiledGrid3D::getOriginalTile(const Vec2& position) const
{
    // An offset checked against _vertices holds here too, because the copy is always taken from
    // the whole of that array.
    return quadAt(_originalVertices, tileOffset(position));
}

void TiledGrid3D::setTile(const Vec2& position, const Quad3& tile)
{
    const long offset = tileOffset(position);
    if (offset < 0)
        return;
    GLfloat* f = _vertices.data() + offset;
    // This order has to match the one quadAt reads and calculateVertexPoints writes.
    const Vec3* corners[4] = {&tile.bl, &tile.br, &tile.tl, &tile.tr};
    for (const Vec3* corner : corners)
    {
        *f++ = corner->x;
        *f++ = corner->y;
        *f++ = corner->z;
    }
}

void TiledGrid3D::calculateVertexPoints()
{
    if (!isInitialized())
        return;
    const Size size = sizeForBuild();
    const auto columns = static_cast<size_t>(size.width);
    const auto rows = static_cast<size_t>(size.height);
    const size_t tiles = columns * rows;
    const float pixelsWide = static_cast<float>(_texture->getPixelsWide());
    const float pixelsHigh = static_cast<float>(_texture->getPixelsHigh());
    const float contentHeight = _texture->getContentSizeInPixels().height;

    _vertices.assign(tiles * kFloatsPerTile, 0.0f);
    _texCoordinates.assign(tiles * 8, 0.0f);
    _indices.assign(tiles * 6, 0);

    GLfloat* vertex = _vertices.data();
    GLfloat* coordinate = _texCoordinates.data();
    for (size_t x = 0; x < columns; ++x)
    {
        for (size_t y = 0; y < rows; ++y)
        {
            const float x1 = static_cast<float>(x) * _step.x;
            const float x2 = x1 + _step.x;
            const float y1 = static_cast<float>(y) * _step.y;
            const float y2 = y1 + _step.y;
            const GLfloat corners[12] = {x1, y1, 0.0f, x2, y1, 0.0f, x1, y2, 0.0f, x2, y2, 0.0f};
            for (GLfloat value : corners)
                *vertex++ = value;
            // Flipping measures from the top of the content, which may be lower than the texture:
            // with content 320 high in a texture 512 high, y = 0 maps to 0.625.
            const float v1 = (_isTextureFlipped ? contentHeight - y1 : y1) / pixelsHigh;
            const float v2 = (_isTextureFlipped ? contentHeight - y2 : y2) / pixelsHigh;
            const float u1 = x1 / pixelsWide;
            const float u2 = x2 / pixelsWide;
            const GLfloat coordinates[8] = {u1, v1, u2, v1, u1, v2, u2, v2};
            for (GLfloat value : coordinates)
                *coordinate++ = value;
        }
    }
    for (size_t tile = 0; tile < tiles; ++tile)
    {
        const auto first = static_cast<GLushort>(tile * 4);
        // Two triangles that share the diagonal from bottom-right to top-left: tile 2 uses 8, 9,
        // 10 and 9, 10, 11. They wind in opposite directions, so face culling would drop one of
        // them.
        const GLushort quad[6] = {first,
                                  static_cast<GLushort>(first + 1),
                                  static_cast<GLushort>(first + 2),
                                  static_cast<GLushort>(first + 1),
                                  static_cast<GLushort>(first + 2),
                                  static_cast<GLushort>(first + 3)};
        for (size_t i = 0; i < 6; ++i)
            _indices[tile * 6 + i] = quad[i];
    }
    _originalVertices = _vertices;
    // Recorded with the arrays, so that tileOffset uses the height they were laid out with.
    _meshSize = size;
}

void TiledGrid3D::reuse()
{
    if (_reuseGrid <= 0)
        return;
    // The deformed shape becomes the new original, so the next effect continues from it; each call
    // uses up one pending reuse.
    _originalVertices = _vertices;
    --_reuseGrid;
}

void TiledGrid3D::blit()
{
    if (!isInitialized() || _shaderProgram == nullptr || _indices.empty())
        return;
    const auto count = static_cast<GLsizei>(_indices.size());
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    // Client-memory arrays: no buffer may be bound.
    glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // With no buffer bound these are plain addresses, read when drawElements runs, so tiles moved
    // since the last draw show without an upload.
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0,
                                _vertices.data());
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0,
                                _texCoordinates.data());
    glCalls.drawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, _indices.data());
    Renderer::recordDraw(count);
}

} // namespace tesmo
