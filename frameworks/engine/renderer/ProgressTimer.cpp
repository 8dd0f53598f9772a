/*
 * Draws a percentage of a sprite's picture, either as a triangle fan swept round a midpoint or as
 * a bar. Shapes are worked out in a unit square and then mapped through the sprite's quad to
 * positions and texture coordinates, which are kept in a vertex list owned by the timer. A new
 * percentage updates that list at once, while changes of sprite, type, direction, midpoint or
 * change rate only mark it stale, and draw rebuilds it before queuing the command. The renderer
 * later runs onDraw, which takes texture and blending from the sprite. Colour and opacity go to
 * the sprite first and are copied back from its quad into the vertices.
 */
#include "renderer/ProgressTimer.h"

#include "actions/StrongHolds.h"
#include "core/Director.h"
#include "core/FiniteSetting.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Sprite.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <new>

namespace tesmo
{
namespace
{

// The unit square's corners packed as bit pairs (x, y), clockwise from the top right.
constexpr unsigned kCornerBits = 0x4B;
constexpr int kCornerCount = 4;
constexpr float kFullTurn = 6.2831855f;

} // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite)
{
    auto* timer = new (std::nothrow) ProgressTimer();
    if (timer == nullptr)
        return nullptr;
    // The result needs no check, as initWithSprite has a single exit that returns true. A null
    // sprite gives a timer that draws nothing until setSprite supplies one.
    timer->initWithSprite(sprite);
    timer->autorelease();
    return timer;
}

ProgressTimer::~ProgressTimer()
{
    discardVertexData();
    // Done before release, which may destroy the sprite.
    StrongHolds::noteHeldOutsideChildren(_sprite, nullptr);
    if (_sprite != nullptr)
        _sprite->release();
}

bool ProgressTimer::initWithSprite(Sprite* sprite)
{
    setPercentage(0.0f);
    discardVertexData();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Type and direction are assigned without their setters; the discard above and the stale mark
    // set by setMidpoint do the same work.
    _type = Type::RADIAL;
    _reverseDirection = false;
    setMidpoint(Vec2(0.5f, 0.5f));
    _barChangeRate = Vec2(1.0f, 1.0f);
    setSprite(sprite);
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return true;
}

void ProgressTimer::setPercentage(float percentage)
{
    // A NaN must be stopped here, because std::clamp would let it through into the vertices.
    if (!acceptedAsFinite({percentage}, "ProgressTimer", "a percentage"))
        return;
    if (percentage == _percentage)
        return;
    _percentage = std::clamp(percentage, 0.0f, 100.0f);
    updateProgress();
}

void ProgressTimer::setMidpoint(const Vec2& midpoint)
{
    if (!acceptedAsFinite({midpoint.x, midpoint.y}, "ProgressTimer", "a midpoint"))
        return;
    _midpoint = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
    markShapeStale();
}

void ProgressTimer::setBarChangeRate(const Vec2& barChangeRate)
{
    if (!acceptedAsFinite({barChangeRate.x, barChangeRate.y}, "ProgressTimer", "a bar change rate"))
        return;
    _barChangeRate = barChangeRate;
    markShapeStale();
}

void ProgressTimer::setSprite(Sprite* sprite)
{
    // A sprite with this timer below it would keep it alive, and drawing would go round.
    if (sprite == _sprite ||
        !StrongHolds::linkOutsideChildren<Sprite>(this, _sprite, sprite,
                                                  "ProgressTimer: a sprite that holds the progress timer is refused"))
        return;
    // The vertices were computed from the old sprite's quad, so they go along with its size.
    setContentSize(sprite != nullptr ? sprite->getContentSize() : Size::ZERO);
    discardVertexData();
    markShapeStale();
}

void ProgressTimer::setType(Type type)
{
    if (type == _type)
        return;
    // onDraw chooses the primitive from _type, so a list built for the other type must not survive
    // until then.
    discardVertexData();
    _type = type;
    markShapeStale();
}

// Forward and reversed bars use lists of 4 and 8 vertices, and updateBar allocates only when there
// is none. Without the discard, a reversed bar would write and draw past the end of a forward
// list.
void ProgressTimer::setReverseDirection(bool reverse)
{
    if (reverse == _reverseDirection)
        return;
    _reverseDirection = reverse;
    // The corner walk and the bar's strips depend on the direction.
    discardVertexData();
    markShapeStale();
}

void ProgressTimer::setReverseProgress(bool reverse)
{
    setReverseDirection(reverse);
}

void ProgressTimer::setAnchorPoint(const Vec2& anchorPoint)
{
    if (!acceptedAsFinite({anchorPoint.x, anchorPoint.y}, "ProgressTimer", "an anchor point"))
        return;
    Node::setAnchorPoint(anchorPoint);
}

// The sprite has to be coloured before updateColor runs, because the vertex colours are read back
// from its quad.
void ProgressTimer::setColor(const Color3B& color)
{
    Node::setColor(color);
    if (_sprite != nullptr)
        _sprite->setColor(color);
    updateColor();
}

const Color3B& ProgressTimer::getColor() const
{
    return Node::getColor();
}

// Same order as in setColor: the sprite's quad must hold the new opacity before it is copied into
// the vertices.
void ProgressTimer::setOpacity(uint8_t opacity)
{
    Node::setOpacity(opacity);
    if (_sprite != nullptr)
        _sprite->setOpacity(opacity);
    updateColor();
}

uint8_t ProgressTimer::getOpacity() const
{
    return Node::getOpacity();
}

void ProgressTimer::discardVertexData()
{
    std::free(_vertexData);
    _vertexData = nullptr;
    _vertexDataCount = 0;
}

// Defers the rebuild to the next updateProgress, so several setters called between two frames cost
// one rebuild.
void ProgressTimer::markShapeStale()
{
    _shapeStale = true;
}

// Overwrites the pointer without freeing it, so call it only when the list is null. The count
// stays 0 on failure, and the vertices start zeroed, colour included.
bool ProgressTimer::allocateVertexData(int count)
{
    _vertexData = static_cast<V2F_C4B_T2F*>(std::calloc(static_cast<size_t>(count), sizeof(V2F_C4B_T2F)));
    _vertexDataCount = _vertexData != nullptr ? count : 0;
    return _vertexData != nullptr;
}

Tex2F ProgressTimer::textureCoordFromAlphaPoint(Vec2 alpha) const
{
    if (_sprite == nullptr)
        return Tex2F(0.0f, 0.0f);
    const V3F_C4B_T2F_Quad& quad = _sprite->getQuad();
    const Vec2 min(quad.bl.texCoords.u, quad.bl.texCoords.v);
    const Vec2 max(quad.tr.texCoords.u, quad.tr.texCoords.v);
    // A rotated rectangle lies turned by a quarter in its texture, so the picture's x runs along v
    // and its y along u. Positions are not affected, hence no swap in vertexFromAlphaPoint.
    if (_sprite->isTextureRectRotated())
        std::swap(alpha.x, alpha.y);
    return Tex2F(min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y);
}

// Interpolates between the quad's bottom-left and top-right corners: with x from 10 to 110, an
// alpha of 0.25 gives 10 * 0.75 + 110 * 0.25 = 35.
Vec2 ProgressTimer::vertexFromAlphaPoint(const Vec2& alpha) const
{
    if (_sprite == nullptr)
        return Vec2(0.0f, 0.0f);
    const V3F_C4B_T2F_Quad& quad = _sprite->getQuad();
    const Vec2 min(quad.bl.vertices.x, quad.bl.vertices.y);
    const Vec2 max(quad.tr.vertices.x, quad.tr.vertices.y);
    return Vec2(min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y);
}

// Reads corner number index of the sweep. Forward, index 1 takes bits 3 and 2 of 0x4B, which are 1
// and 0: the bottom right. Reversed, the pairs are read from the high end, so index 0 is the top
// left and the walk runs the other way.
Vec2 ProgressTimer::boundaryTexCoord(int index) const
{
    if (index < 0 || index >= kCornerCount)
        return Vec2(0.0f, 0.0f);
    const unsigned xBit = _reverseDirection ? 7u - 2u * static_cast<unsigned>(index) : 2u * static_cast<unsigned>(index) + 1u;
    const unsigned yBit = _reverseDirection ? 6u - 2u * static_cast<unsigned>(index) : 2u * static_cast<unsigned>(index);
    return Vec2(static_cast<float>((kCornerBits >> xBit) & 1u), static_cast<float>((kCornerBits >> yBit) & 1u));
}

// The index is not checked; the list must already be allocated and large enough.
void ProgressTimer::setVertexFromAlphaPoint(int index, const Vec2& alpha)
{
    _vertexData[index].texCoords = textureCoordFromAlphaPoint(alpha);
    _vertexData[index].vertices = vertexFromAlphaPoint(alpha);
}

void ProgressTimer::updateColor()
{
    if (_sprite == nullptr || _vertexData == nullptr)
        return;
    // The top-left colour serves the whole shape, so different colours at the sprite's other
    // corners do not show.
    const Color4B color = _sprite->getQuad().tl.colors;
    for (int i = 0; i < _vertexDataCount; ++i)
        _vertexData[i].colors = color;
}

void ProgressTimer::updateProgress()
{
    // Dropping the list forces a full layout. Otherwise updateRadial would keep its fixed vertices
    // whenever the count happened to match.
    if (_shapeStale)
    {
        discardVertexData();
        _shapeStale = false;
    }
    if (_type == Type::BAR)
        updateBar();
    else
        updateRadial();
}

// The fan consists of the midpoint, the top point above it, the corners already passed and the
// point where the sweep ends. Forward at 25% with a central midpoint, the ray meets the right
// edge: index is 1, and the four vertices are (0.5, 0.5), (0.5, 1), (1, 1) and (1, 0.5).
void ProgressTimer::updateRadial()
{
    if (_sprite == nullptr)
        return;
    const float alpha = _percentage / 100.0f;
    const float angle = kFullTurn * (_reverseDirection ? alpha : 1.0f - alpha);
    const Vec2 topMid(_midpoint.x, 1.0f);
    const Vec2 percentagePt = topMid.rotateByAngle(_midpoint, angle);

    int index = 0;
    Vec2 hit;
    // Empty and full both end straight up, where the ray cannot tell them apart. Empty makes a fan
    // without area from 3 vertices, full passes all four corners and needs 7.
    if (alpha == 0.0f)
    {
        hit = topMid;
    }
    else if (alpha == 1.0f)
    {
        hit = topMid;
        index = kCornerCount;
    }
    else
    {
        float minT = FLT_MAX;
        for (int i = 0; i <= kCornerCount; ++i)
        {
            const int previous = (i + kCornerCount - 1) % kCornerCount;
            Vec2 edgeStart = boundaryTexCoord(i % kCornerCount);
            Vec2 edgeEnd = boundaryTexCoord(previous);
            // The top edge is split at the midpoint: the sweep starts and ends there.
            if (i == 0)
                edgeEnd = edgeStart * _midpoint.x + edgeEnd * (1.0f - _midpoint.x);
            else if (i == kCornerCount)
                edgeStart = edgeStart * _midpoint.x + edgeEnd * (1.0f - _midpoint.x);
            float s = 0.0f;
            float t = 0.0f;
            if (!Vec2::isLineIntersect(edgeStart, edgeEnd, _midpoint, percentagePt, &s, &t))
                continue;
            // Both parts of the top edge lie on one line and meet the ray at the same t, so only s
            // tells which part is hit. For the whole edges the smallest t is enough.
            if ((i == 0 || i == kCornerCount) && !(0.0f <= s && s <= 1.0f))
                continue;
            // A negative t lies behind the midpoint. The strict comparison leaves an exact tie at
            // a corner with the lower index, so that corner is not added twice.
            if (t >= 0.0f && t < minT)
            {
                minT = t;
                index = i;
            }
        }
        hit = _midpoint + (percentagePt - _midpoint) * minT;
    }

    bool newLayout = false;
    // Midpoint, top point and end point come on top of the passed corners. An unchanged count
    // means the same corners, so only the last vertex has to move.
    const int needed = index + 3;
    if (_vertexDataCount != needed)
        discardVertexData();
    if (_vertexData == nullptr)
    {
        if (!allocateVertexData(needed))
            return;
        newLayout = true;
    }
    updateColor();
    if (newLayout)
    {
        setVertexFromAlphaPoint(0, _midpoint);
        setVertexFromAlphaPoint(1, topMid);
        for (int i = 0; i < index; ++i)
            setVertexFromAlphaPoint(i + 2, boundaryTexCoord(i));
    }
    setVertexFromAlphaPoint(_vertexDataCount - 1, hit);
}

void ProgressTimer::updateBar()
{
    if (_sprite == nullptr)
        return;
    const float alpha = _percentage / 100.0f;
    // Half the filled rectangle's size. A rate of 1 makes an axis grow with the percentage, a rate
    // of 0 keeps it full. With midpoint (0, 0.5), rate (1, 0) and 25%, x runs from -0.125 to 0.125
    // and is shifted to 0 to 0.25, so the bar grows from the left.
    const Vec2 alphaOffset = Vec2(1.0f - _barChangeRate.x + alpha * _barChangeRate.x,
                                  1.0f - _barChangeRate.y + alpha * _barChangeRate.y) *
                             0.5f;
    Vec2 min = _midpoint - alphaOffset;
    Vec2 max = _midpoint + alphaOffset;
    // Keep the rectangle's size while shifting it back into the unit square.
    if (min.x < 0.0f)
    {
        max.x += -min.x;
        min.x = 0.0f;
    }
    if (max.x > 1.0f)
    {
        min.x -= max.x - 1.0f;
        max.x = 1.0f;
    }
    if (min.y < 0.0f)
    {
        max.y += -min.y;
        min.y = 0.0f;
    }
    if (max.y > 1.0f)
    {
        min.y -= max.y - 1.0f;
        max.y = 1.0f;
    }

    // Forward draws the rectangle itself as one strip. Reversed draws what lies to its left and
    // right as two strips: for a full-height rectangle from 0 to 0.25, the first has no width and
    // the second covers 0.25 to 1.
    if (!_reverseDirection)
    {
        if (_vertexData == nullptr && !allocateVertexData(4))
            return;
        setVertexFromAlphaPoint(0, Vec2(min.x, max.y));
        setVertexFromAlphaPoint(1, Vec2(min.x, min.y));
        setVertexFromAlphaPoint(2, Vec2(max.x, max.y));
        setVertexFromAlphaPoint(3, Vec2(max.x, min.y));
    }
    else
    {
        if (_vertexData == nullptr)
        {
            if (!allocateVertexData(8))
                return;
            // The outer ends stay the same for as long as the list lives, so they are written just
            // once; vertices 2 to 5 follow the percentage.
            setVertexFromAlphaPoint(0, Vec2(0.0f, 1.0f));
            setVertexFromAlphaPoint(1, Vec2(0.0f, 0.0f));
            setVertexFromAlphaPoint(6, Vec2(1.0f, 1.0f));
            setVertexFromAlphaPoint(7, Vec2(1.0f, 0.0f));
        }
        setVertexFromAlphaPoint(2, Vec2(min.x, max.y));
        setVertexFromAlphaPoint(3, Vec2(min.x, min.y));
        setVertexFromAlphaPoint(4, Vec2(max.x, max.y));
        setVertexFromAlphaPoint(5, Vec2(max.x, min.y));
    }
    updateColor();
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // Must come before the null checks, since this is where a discarded list is built again.
    if (_shapeStale)
        updateProgress();
    if (renderer == nullptr || _vertexData == nullptr || _sprite == nullptr)
        return;
    _customCommand.init(_globalZOrder);
    // Transform and flags are copied, but the timer is captured as a bare pointer and must still
    // exist when the renderer runs the command.
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

void ProgressTimer::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgram* program = getGLProgram();
    // Tested again because a setter called after draw may have discarded the list while the
    // command was waiting.
    if (program == nullptr || _vertexData == nullptr || _sprite == nullptr)
        return;
    program->use();
    program->setUniformsForBuiltins(transform);

    const BlendFunc& blend = _sprite->getBlendFunc();
    GL::blendFunc(blend.src, blend.dst);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    Texture2D* texture = _sprite->getTexture();
    GL::bindTexture2D(texture != nullptr ? texture->getName() : 0);

    // The vertex list is client memory, so no buffer may stay bound.
    GL::bindVAO(0);
    glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
    constexpr GLsizei stride = sizeof(V2F_C4B_T2F);
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                                &_vertexData[0].vertices);
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                                &_vertexData[0].texCoords);
    // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                &_vertexData[0].colors);

    ssize_t batches = 1;
    if (_type == Type::RADIAL)
    {
        glCalls.drawArrays(GL_TRIANGLE_FAN, 0, _vertexDataCount);
    }
    else if (!_reverseDirection)
    {
        glCalls.drawArrays(GL_TRIANGLE_STRIP, 0, _vertexDataCount);
    }
    else
    {
        // The 8 vertices are two separate strips of 4; a single strip would join them with
        // triangles across the gap.
        glCalls.drawArrays(GL_TRIANGLE_STRIP, 0, _vertexDataCount / 2);
        glCalls.drawArrays(GL_TRIANGLE_STRIP, 4, _vertexDataCount / 2);
        batches = 2;
    }
    Renderer::recordDraw(_vertexDataCount, batches);
}

} // namespace tesmo
