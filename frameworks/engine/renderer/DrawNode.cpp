/*
 * Turns dots, segments, polygons and curves into triangles in a growing array in main memory and
 * draws that array with one GL call. Every shape method first reserves its exact number of
 * vertices, then appends triangles and sets the dirty flag. The draw method only queues a command;
 * when it runs, onDraw uploads the array if the flag is set and issues the call. Where shareable
 * vertex array objects are supported, the attribute layout is recorded once at creation, otherwise
 * it is set again at each draw.
 */
#include "renderer/DrawNode.h"

#include "core/Configuration.h"
#include "core/Director.h"
#include "core/Log.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/SegmentBound.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace tesmo
{
namespace
{

constexpr int kInitialCapacity = 512;

// Turns the vector a quarter turn counter-clockwise with y pointing up: (1, 0) becomes (0, 1).
Vec2 perpendicular(const Vec2& v)
{
    return Vec2(-v.y, v.x);
}

V2F_C4B_T2F vertexOf(const Vec2& position, const Color4B& color, const Vec2& texCoord)
{
    return V2F_C4B_T2F{position, color, Tex2F(texCoord.x, texCoord.y)};
}

// The count comes in as 64 bits so that it can be checked before it is narrowed to the int that
// glDrawArrays takes.
bool fitsGLCount(int64_t count, const char* function)
{
    if (count >= 0 && count <= INT_MAX)
        return true;
    log("DrawNode::%s: %lld vertices are more than one node can draw", function, static_cast<long long>(count));
    return false;
}

} // namespace

DrawNode* DrawNode::create()
{
    auto* node = new (std::nothrow) DrawNode();
    if (node == nullptr)
        return nullptr;
    if (!node->init())
    {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

DrawNode::~DrawNode()
{
    std::free(_buffer);
    _buffer = nullptr;
    if (_vbo != 0)
        glCalls.deleteBuffers(1, &_vbo);
    if (_vao != 0)
    {
        glCalls.deleteVertexArrays(1, &_vao);
        GL::bindVAO(0);
    }
}

bool DrawNode::init()
{
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));
    // The array must exist before createGLObjects, which sizes the buffer object from its
    // capacity.
    if (!ensureCapacity(kInitialCapacity))
        return false;
    createGLObjects();
    _dirty = true;
    return true;
}

// Once this returns true, the given number of vertices can be appended without a further check.
// Growing may move the array, so a pointer taken earlier from getVertices must not be used
// afterwards.
bool DrawNode::ensureCapacity(int64_t more)
{
    const int64_t needed = int64_t{_bufferCount} + more;
    if (more < 0 || !fitsGLCount(needed, "ensureCapacity"))
        return false;
    if (needed <= _bufferCapacity)
        return true;
    // The capacity at least doubles until it meets INT_MAX. Adding 6 vertices to a full array of
    // 512 gives 1024; adding 2000 gives 2512. As the count never exceeds the capacity, the result
    // always covers what is needed.
    const int64_t grown = std::min<int64_t>(int64_t{_bufferCapacity} + std::max<int64_t>(_bufferCapacity, more), INT_MAX);
    // A failed realloc keeps the old buffer, so the shapes drawn so far stay.
    auto* buffer = static_cast<V2F_C4B_T2F*>(std::realloc(_buffer, static_cast<size_t>(grown) * sizeof(V2F_C4B_T2F)));
    if (buffer == nullptr)
    {
        log("DrawNode::ensureCapacity: no memory for %lld vertices", static_cast<long long>(grown));
        return false;
    }
    _buffer = buffer;
    _bufferCapacity = static_cast<int>(grown);
    return true;
}

void DrawNode::createGLObjects()
{
    if (Configuration::getInstance()->supportsShareableVAO())
    {
        glCalls.genVertexArrays(1, &_vao);
        GL::bindVAO(_vao);
    }
    glCalls.genBuffers(1, &_vbo);
    // The buffer has to be bound before pointAttributes, because glVertexAttribPointer records the
    // buffer bound at that moment. Unbinding it below does not undo what the vertex array object
    // has recorded.
    glCalls.bindBuffer(GL_ARRAY_BUFFER, _vbo);
    glCalls.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V2F_C4B_T2F)) * _bufferCapacity, _buffer,
                       GL_STREAM_DRAW);
    if (_vao != 0)
    {
        // The vertex array object keeps these; without one they are set at every draw.
        for (GLuint location : {GLProgram::VERTEX_ATTRIB_POSITION, GLProgram::VERTEX_ATTRIB_COLOR,
                                GLProgram::VERTEX_ATTRIB_TEX_COORD})
            glCalls.enableVertexAttribArray(location);
        pointAttributes();
    }
    glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
    if (_vao != 0)
        GL::bindVAO(0);
}

// The last argument of each call is a byte offset into the bound buffer, not an address in memory,
// so _vbo must be bound by the caller.
void DrawNode::pointAttributes()
{
    constexpr GLsizei stride = sizeof(V2F_C4B_T2F);
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, vertices)));
    // GL_TRUE normalizes the colour bytes, so 255 reaches the shader as 1.0.
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, colors)));
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, texCoords)));
}

// Writes without a bounds check; the caller must have reserved the three vertices with
// ensureCapacity.
void DrawNode::appendTriangle(const V2F_C4B_T2F& a, const V2F_C4B_T2F& b, const V2F_C4B_T2F& c)
{
    _buffer[_bufferCount++] = a;
    _buffer[_bufferCount++] = b;
    _buffer[_bufferCount++] = c;
}

// Builds a square of two triangles that share the diagonal from a to e. A dot at (10, 10) with
// radius 2 spans (8, 8) to (12, 12). The texture coordinates run from -1 to 1, so their
// interpolated length is exactly 1 at the radius, which lets the fragment shader find the round
// edge.
void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color)
{
    if (!ensureCapacity(6))
        return;
    const Color4B c(color);
    const V2F_C4B_T2F a = vertexOf(Vec2(position.x - radius, position.y - radius), c, Vec2(-1, -1));
    const V2F_C4B_T2F b = vertexOf(Vec2(position.x - radius, position.y + radius), c, Vec2(-1, 1));
    const V2F_C4B_T2F d = vertexOf(Vec2(position.x + radius, position.y - radius), c, Vec2(1, -1));
    const V2F_C4B_T2F e = vertexOf(Vec2(position.x + radius, position.y + radius), c, Vec2(1, 1));
    appendTriangle(a, b, e);
    appendTriangle(a, e, d);
    _dirty = true;
}

// Builds six triangles: two for the cap at each end and two for the body between them. From (0, 0)
// to (10, 0) with radius 1, n is (0, 1) and t is (-1, 0), pointing back to the start. The cap at
// the end then reaches v0 (11, -1) and v1 (11, 1), the other one v6 (-1, -1) and v7 (-1, 1).
void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color)
{
    if (!ensureCapacity(18))
        return;
    const Color4B c(color);
    const Vec2 n = perpendicular(to - from).getNormalized();
    const Vec2 t = perpendicular(n);
    const Vec2 nw = n * radius;
    const Vec2 tw = t * radius;
    const Vec2 v0 = to - (nw + tw);
    const Vec2 v1 = to + (nw - tw);
    const Vec2 v2 = to - nw;
    const Vec2 v3 = to + nw;
    const Vec2 v4 = from - nw;
    const Vec2 v5 = from + nw;
    const Vec2 v6 = from - (nw - tw);
    const Vec2 v7 = from + (nw + tw);

    // Each texture coordinate is the vertex's offset from its end point divided by the radius. Its
    // length is therefore 1 along both long sides and on a half circle around each end.
    appendTriangle(vertexOf(v0, c, -(n + t)), vertexOf(v1, c, n - t), vertexOf(v2, c, -n));
    appendTriangle(vertexOf(v3, c, n), vertexOf(v1, c, n - t), vertexOf(v2, c, -n));
    appendTriangle(vertexOf(v3, c, n), vertexOf(v4, c, -n), vertexOf(v2, c, -n));
    appendTriangle(vertexOf(v3, c, n), vertexOf(v4, c, -n), vertexOf(v5, c, n));
    appendTriangle(vertexOf(v6, c, t - n), vertexOf(v4, c, -n), vertexOf(v5, c, n));
    appendTriangle(vertexOf(v6, c, t - n), vertexOf(v7, c, n + t), vertexOf(v5, c, n));
    _dirty = true;
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor)
{
    if (verts == nullptr || count < 2)
    {
        log("DrawNode::drawPolygon: a polygon needs at least 2 vertices, not %d", count);
        return;
    }
    const int64_t n = count;
    // The fill takes n - 2 triangles and each of the n edges two more: 3(n - 2) + 6n = 9n - 6. A
    // square needs 6 + 24 = 30 vertices.
    const int64_t vertexCount = 9 * n - 6;
    if (!ensureCapacity(vertexCount))
        return;

    struct ExtrudeVertex
    {
        Vec2 offset;
        Vec2 normal;
    };
    std::vector<ExtrudeVertex> extrude;
    try
    {
        extrude.resize(static_cast<size_t>(n));
    }
    catch (const std::bad_alloc&)
    {
        // Nothing has been appended yet, so giving up here leaves the collected shapes unchanged,
        // though the capacity may have grown.
        log("DrawNode::drawPolygon: no memory for %d vertices", count);
        return;
    }
    for (int64_t i = 0; i < n; ++i)
    {
        // Adding n before the remainder keeps the index from going negative: for i = 0 and n = 4
        // it is 3, the last vertex.
        const Vec2 p0 = verts[(i - 1 + n) % n];
        const Vec2 p1 = verts[i];
        const Vec2 p2 = verts[(i + 1) % n];
        const Vec2 n1 = perpendicular(p1 - p0).getNormalized();
        const Vec2 n2 = perpendicular(p2 - p1).getNormalized();
        // The scaled sum of both edge normals has a component of exactly 1 along each of them, so
        // moving a corner by offset * width shifts both adjoining edges by width. At a right angle
        // with normals (0, 1) and (1, 0) the factor is 1 and the offset (1, 1). With y pointing
        // up, the normals face outward when the vertices run clockwise.
        const float factor = static_cast<float>(1.0 / (static_cast<double>(n1.dot(n2)) + 1.0));
        extrude[static_cast<size_t>(i)] = {(n1 + n2) * factor, n2};
    }

    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // Without an outline the fill is shifted by half a unit and the edge strips below, in the fill
    // colour, cover the rim. With one, the fill keeps the given corners and the border is laid
    // over it.
    const float inset = outline ? 0.0f : 0.5f;
    const Color4B fill(fillColor);
    const Color4B border(borderColor);
    const Vec2 zero(0.0f, 0.0f);
    // A fan around vertex 0, which is why the polygon has to be convex. Five vertices give the
    // triangles 0-1-2, 0-2-3 and 0-3-4.
    for (int64_t i = 0; i + 2 < n; ++i)
    {
        appendTriangle(vertexOf(verts[0] - extrude[0].offset * inset, fill, zero),
                       vertexOf(verts[i + 1] - extrude[static_cast<size_t>(i + 1)].offset * inset, fill, zero),
                       vertexOf(verts[i + 2] - extrude[static_cast<size_t>(i + 2)].offset * inset, fill, zero));
    }
    // The strip extends this far to both sides of the edge, so a borderWidth of 3 gives a border 6
    // units wide.
    const float width = outline ? borderWidth : 0.5f;
    for (int64_t i = 0; i < n; ++i)
    {
        const int64_t j = (i + 1) % n;
        const ExtrudeVertex& here = extrude[static_cast<size_t>(i)];
        const ExtrudeVertex& next = extrude[static_cast<size_t>(j)];
        const Vec2 inner0 = verts[i] - here.offset * width;
        const Vec2 inner1 = verts[j] - next.offset * width;
        const Vec2 outer0 = verts[i] + here.offset * width;
        const Vec2 outer1 = verts[j] + next.offset * width;
        const Color4B& c = outline ? border : fill;
        // Across an outline the coordinate runs from -normal to normal, with length 1 at both
        // sides and 0 in the middle. Without an outline it starts at zero, so only one side
        // reaches length 1.
        const Vec2 innerTex = outline ? -here.normal : zero;
        const Vec2 outerTex = here.normal;
        appendTriangle(vertexOf(inner0, c, innerTex), vertexOf(inner1, c, innerTex), vertexOf(outer1, c, outerTex));
        appendTriangle(vertexOf(inner0, c, innerTex), vertexOf(outer0, c, outerTex), vertexOf(outer1, c, outerTex));
    }
    _dirty = true;
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color)
{
    if (!ensureCapacity(3))
        return;
    const Color4B c(color);
    const Vec2 zero(0.0f, 0.0f);
    appendTriangle(vertexOf(p1, c, zero), vertexOf(p2, c, zero), vertexOf(p3, c, zero));
    _dirty = true;
}

// Fills the area between the curve and its chord with triangles that all start at the from point.
// With 4 segments the curve is sampled 5 times, giving 15 vertices. The first two triangles have
// no area, because the sample at t = 0 is the from point itself; the other three fill the shape.
template<class CurveAt>
void DrawNode::drawBezierFan(const Vec2& from, const Vec2& to, unsigned int segments, const Color4F& color,
                             CurveAt curveAt, const char* function)
{
    segments = segmentbound::bounded(segments, function);
    const int64_t vertexCount = (int64_t{segments} + 1) * 3;
    // The count is checked here first so that the log line names the calling curve method rather
    // than ensureCapacity.
    if (!fitsGLCount(int64_t{_bufferCount} + vertexCount, function) || !ensureCapacity(vertexCount))
        return;
    const Color4B c(color);
    const Vec2 zero(0.0f, 0.0f);
    const Vec2 first = from;
    Vec2 last = to;
    float t = 0.0f;
    for (int64_t i = 0; i <= int64_t{segments}; ++i)
    {
        const Vec2 point = curveAt(t);
        appendTriangle(vertexOf(first, c, zero), vertexOf(last, c, zero), vertexOf(point, c, zero));
        last = point;
        t += 1.0f / static_cast<float>(segments);
    }
    _dirty = true;
}

void DrawNode::drawCubicBezier(const Vec2& from, const Vec2& control1, const Vec2& control2, const Vec2& to,
                               unsigned int segments, const Color4F& color)
{
    // The four weights add up to 1 and start wholly on from and end wholly on to; at t = 0.5 they
    // are 0.125, 0.375, 0.375 and 0.125. Capturing by reference is enough, as the callback is used
    // only during this call.
    drawBezierFan(
        from, to, segments, color,
        [&](float t) {
            const float u = 1.0f - t;
            const float a = std::pow(u, 3.0f);
            const float b = 3.0f * u * u * t;
            const float cc = 3.0f * u * t * t;
            const float d = t * t * t;
            return Vec2(a * from.x + b * control1.x + cc * control2.x + d * to.x,
                        a * from.y + b * control1.y + cc * control2.y + d * to.y);
        },
        "drawCubicBezier");
}

void DrawNode::drawQuadraticBezier(const Vec2& from, const Vec2& control, const Vec2& to, unsigned int segments,
                                   const Color4F& color)
{
    drawBezierFan(
        from, to, segments, color,
        [&](float t) {
            // At t = 0.5 the weights are 0.25, 0.5 and 0.25.
            const float u = 1.0f - t;
            return Vec2(u * u * from.x + 2.0f * u * t * control.x + t * t * to.x,
                        u * u * from.y + 2.0f * u * t * control.y + t * t * to.y);
        },
        "drawQuadraticBezier");
}

void DrawNode::clear()
{
    _bufferCount = 0;
    _dirty = true;
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (renderer == nullptr)
        return;
    _customCommand.init(_globalZOrder);
    // The transform is copied because the callback runs after this call has returned. The node
    // itself is captured by pointer and must live until then; shapes added in the meantime are
    // drawn too, since onDraw reads the current count.
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

void DrawNode::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgram* program = getGLProgram();
    if (program == nullptr)
        return;
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    if (_dirty)
    {
        // The whole capacity is uploaded, so the buffer object also follows a grown array. It
        // keeps its name when its storage is replaced, so the layout recorded in the vertex array
        // object still holds.
        glCalls.bindBuffer(GL_ARRAY_BUFFER, _vbo);
        glCalls.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V2F_C4B_T2F)) * _bufferCapacity, _buffer,
                           GL_STREAM_DRAW);
        _dirty = false;
    }
    if (_vao != 0)
    {
        GL::bindVAO(_vao);
    }
    else
    {
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glCalls.bindBuffer(GL_ARRAY_BUFFER, _vbo);
        pointAttributes();
    }
    // After clear the count is 0 and this call draws nothing.
    glCalls.drawArrays(GL_TRIANGLES, 0, _bufferCount);
    glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
    // Unbinding keeps attribute calls made later by other code from changing this node's recorded
    // layout.
    if (_vao != 0)
        GL::bindVAO(0);

    Renderer::recordDraw(_bufferCount);
}

} // namespace tesmo
