#pragma once

#include "core/BlendFunc.h"
#include "core/Node.h"
#include "renderer/CustomCommand.h"
#include "renderer/VertexTypes.h"

#include <GLES2/gl2.h>

#include <cstdint>

namespace tesmo
{

// A node that collects filled shapes as triangles in one growing vertex buffer and draws
// them all with one call each frame. Shapes accumulate until `clear`. The GL copy is only
// refreshed when shapes changed. A shape whose vertices would not fit GL's int count, or
// cannot be allocated, is refused with a log line and leaves the node as it was.
class DrawNode : public Node
{
public:
    static DrawNode* create();

    bool init() override;

    void drawDot(const Vec2& position, float radius, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // Convex polygons of at least 2 vertices; fewer draw nothing.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
    // Curves of more than segmentbound::kMaxSegments segments are drawn with that many.
    void drawCubicBezier(const Vec2& from, const Vec2& control1, const Vec2& control2, const Vec2& to,
                         unsigned int segments, const Color4F& color);
    void drawQuadraticBezier(const Vec2& from, const Vec2& control, const Vec2& to, unsigned int segments,
                             const Color4F& color);
    // Forgets the shapes; the buffer stays.
    void clear();

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onDraw(const Mat4& transform, uint32_t flags);

    int getVertexCount() const { return _bufferCount; }
    int getCapacity() const { return _bufferCapacity; }
    const V2F_C4B_T2F* getVertices() const { return _buffer; }

protected:
    DrawNode() = default;
    ~DrawNode() override;

    // False (logged) when count + more vertices cannot be held.
    bool ensureCapacity(int64_t more);
    void appendTriangle(const V2F_C4B_T2F& a, const V2F_C4B_T2F& b, const V2F_C4B_T2F& c);
    void createGLObjects();
    void pointAttributes();
    template<class CurveAt>
    void drawBezierFan(const Vec2& from, const Vec2& to, unsigned int segments, const Color4F& color,
                       CurveAt curveAt, const char* function);

    GLuint _vao = 0;
    GLuint _vbo = 0;
    int _bufferCapacity = 0;
    int _bufferCount = 0;
    V2F_C4B_T2F* _buffer = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    CustomCommand _customCommand;
    bool _dirty = false;
};

} // namespace tesmo
