/*
 * Builds, deforms and draws a mesh whose cells share vertices. calculateVertexPoints lays the mesh
 * out from the step and the texture and keeps a second copy of the positions. setVertex writes
 * only the first copy, so an effect can compute each frame from the untouched second one, until
 * reuse makes the current deformation the new starting point. blit hands the arrays to GL straight
 * from memory.
 */
#include "effects/Grid3D.h"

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

// GLushort indices run from 0 to 65535, so a mesh can address this many vertices at most.
constexpr double kIndexableVertices = 65536.0;

} // namespace

Grid3D* Grid3D::create(const Size& gridSize)
{
    return createGrid<Grid3D>(gridSize);
}

Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped)
{
    return createGrid<Grid3D>(gridSize, texture, flipped);
}

bool Grid3D::isValidGridSize(const Size& gridSize)
{
    if (!isWholeGridSize(gridSize))
        return false;
    // A grid has one more vertex than cells in each direction: 255 x 255 cells give 65536 vertices
    // and pass, 256 x 255 give 65792 and are refused.
    const double vertices =
        (static_cast<double>(gridSize.width) + 1.0) * (static_cast<double>(gridSize.height) + 1.0);
    return vertices <= kIndexableVertices;
}

// Bounds come from _meshSize, the size the arrays were built for, and not from _gridSize, which
// may differ when a build had to fall back. Positions are expected to be whole numbers. In a mesh
// of 4 x 3 cells, vertex (2, 1) is number 2 * 4 + 1 = 9 and starts at float 27.
long Grid3D::vertexOffset(const Vec2& position) const
{
    const float width = _meshSize.width;
    const float height = _meshSize.height;
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(position.x >= 0.0f && position.x <= width && position.y >= 0.0f && position.y <= height))
        return -1;
    const long offset = static_cast<long>((position.x * (height + 1.0f) + position.y) * 3.0f);
    // Guards the arrays themselves: while they are empty, even a position within the bounds has
    // nothing to point at.
    if (offset < 0 || static_cast<size_t>(offset) + 3 > _vertices.size())
        return -1;
    return offset;
}

Vec3 Grid3D::getVertex(const Vec2& position) const
{
    const long offset = vertexOffset(position);
    if (offset < 0)
        return Vec3();
    return Vec3(_vertices[offset], _vertices[offset + 1], _vertices[offset + 2]);
}

Vec3 Grid3D::getOriginalVertex(const Vec2& position) const
{
    const long offset = vertexOffset(position);
    if (offset < 0)
        return Vec3();
    // The offset was checked against _vertices; it holds here as well because both arrays are
    // always given the same length.
    return Vec3(_originalVertices[offset], _originalVertices[offset + 1], _originalVertices[offset + 2]);
}

void Grid3D::setVertex(const Vec2& position, const Vec3& vertex)
{
    const long offset = vertexOffset(position);
    if (offset < 0)
        return;
    _vertices[offset] = vertex.x;
    _vertices[offset + 1] = vertex.y;
    _vertices[offset + 2] = vertex.z;
}

// Rebuilding discards any deformation, since both copies of the positions are laid out afresh.
void Grid3D::calculateVertexPoints()
{
    if (!isInitialized())
        return;
    // Either the wanted size or, if that cannot be built, the size of the mesh already there; the
    // casts below rely on its being whole and within the index limit.
    const Size size = sizeForBuild();
    const auto columns = static_cast<size_t>(size.width);
    const auto rows = static_cast<size_t>(size.height);
    const size_t vertexCount = (columns + 1) * (rows + 1);
    const float pixelsWide = static_cast<float>(_texture->getPixelsWide());
    const float pixelsHigh = static_cast<float>(_texture->getPixelsHigh());
    const float contentHeight = _texture->getContentSizeInPixels().height;

    _vertices.assign(vertexCount * 3, 0.0f);
    _texCoordinates.assign(vertexCount * 2, 0.0f);
    _indices.assign(columns * rows * 6, 0);

    for (size_t x = 0; x < columns; ++x)
    {
        for (size_t y = 0; y < rows; ++y)
        {
            const float x1 = static_cast<float>(x) * _step.x;
            const float x2 = x1 + _step.x;
            const float y1 = static_cast<float>(y) * _step.y;
            const float y2 = y1 + _step.y;
            // Corners run bottom left, bottom right, top right, top left. Vertices are numbered
            // column by column: with 3 rows, cell (1, 0) has a = 4, b = 8, c = 9 and d = 5.
            const auto a = static_cast<GLushort>(x * (rows + 1) + y);
            const auto b = static_cast<GLushort>((x + 1) * (rows + 1) + y);
            const auto c = static_cast<GLushort>((x + 1) * (rows + 1) + y + 1);
            const auto d = static_cast<GLushort>(x * (rows + 1) + y + 1);
            // Two triangles that share the diagonal from b to d.
            const GLushort cell[6] = {a, b, d, b, c, d};
            // Cells are stored row by row, unlike the vertices: with 4 columns, cell (1, 2) starts
            // at index 6 * (2 * 4 + 1) = 54.
            const size_t first = 6 * (y * columns + x);
            for (size_t i = 0; i < 6; ++i)
                _indices[first + i] = cell[i];

            const GLushort corners[4] = {a, b, c, d};
            const float cornerX[4] = {x1, x2, x2, x1};
            const float cornerY[4] = {y1, y1, y2, y2};
            for (size_t i = 0; i < 4; ++i)
            {
                // An inner vertex belongs to four cells and is written by each of them; the last
                // one stands.
                const size_t vertex = corners[i];
                _vertices[vertex * 3] = cornerX[i];
                _vertices[vertex * 3 + 1] = cornerY[i];
                _vertices[vertex * 3 + 2] = 0.0f;
                // Flips within the content and not the whole texture, which may be taller. With
                // content 320 high in a texture of 512, y = 80 gives 80 / 512, or flipped 240 /
                // 512.
                const float v = _isTextureFlipped ? contentHeight - cornerY[i] : cornerY[i];
                _texCoordinates[vertex * 2] = cornerX[i] / pixelsWide;
                _texCoordinates[vertex * 2 + 1] = v / pixelsHigh;
            }
        }
    }
    // Copied only once all cells are written; _meshSize follows so that vertexOffset checks
    // against the arrays just built.
    _originalVertices = _vertices;
    _meshSize = size;
}

// Each takeover uses up one count. Later getOriginalVertex calls then return the deformed
// positions, so the next effect continues from them.
void Grid3D::reuse()
{
    if (_reuseGrid <= 0)
        return;
    _originalVertices = _vertices;
    --_reuseGrid;
}

void Grid3D::blit()
{
    // Expects the grid's texture to be bound already, as GridBase::afterDraw does before calling.
    if (!isInitialized() || _shaderProgram == nullptr || _indices.empty())
        return;
    const auto count = static_cast<GLsizei>(_indices.size());
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    // Client-memory arrays: no buffer may be bound.
    glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // With no buffer bound, GL reads these pointers during drawElements, so the vectors must not
    // be resized before it. Stride 0 means tightly packed: three floats per position, two per
    // texture coordinate.
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0,
                                _vertices.data());
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0,
                                _texCoordinates.data());
    glCalls.drawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, _indices.data());
    Renderer::recordDraw(count);
}

} // namespace tesmo
