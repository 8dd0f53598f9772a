/*
 * Draws a ribbon that fades out behind a moving position. The position setters just record where
 * the head is; update ages the points, drops the faded ones and adds a head once it has moved far
 * enough, and draw queues a command whose onDraw sends the arrays as a triangle strip. The arrays
 * run in parallel, oldest point first, and _nuPoints says how much of them is in use: a point owns
 * one state, two outline vertices, two texture coordinates and eight colour bytes. They exist only
 * after initWithFade has succeeded.
 */
#include "renderer/MotionStreak.h"

#include "core/Director.h"
#include "core/Log.h"
#include "core/math/PolylineOutline.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tesmo
{

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& path)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // An empty path or a missing cache gives a null texture, which is no failure: onDraw then
    // binds texture 0.
    Texture2D* texture = cache != nullptr && !path.empty() ? cache->addImage(path) : nullptr;
    return create(fade, minSeg, stroke, color, texture);
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture)
{
    auto* streak = new (std::nothrow) MotionStreak();
    if (streak == nullptr)
        return nullptr;
    if (!streak->initWithFade(fade, minSeg, stroke, color, texture))
    {
        delete streak;
        return nullptr;
    }
    streak->autorelease();
    return streak;
}

MotionStreak::~MotionStreak()
{
    if (_texture != nullptr)
        _texture->release();
    freeArrays();
}

void MotionStreak::freeArrays()
{
    std::free(_pointState);
    std::free(_pointVertexes);
    std::free(_vertices);
    std::free(_colorPointer);
    std::free(_texCoords);
    _pointState = nullptr;
    _pointVertexes = nullptr;
    _vertices = nullptr;
    _colorPointer = nullptr;
    _texCoords = nullptr;
    _maxPoints = 0;
    _nuPoints = 0;
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    return initWithFade(fade, minSeg, stroke, color, cache != nullptr && !path.empty() ? cache->addImage(path) : nullptr);
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(fade > 0.0f) || !std::isfinite(fade))
    {
        log("MotionStreak: the fade time must be positive and finite, not %g", static_cast<double>(fade));
        return false;
    }
    // Worked out as a double and checked before the cast below, since converting a value too large
    // for unsigned int is undefined. A fade of 0.5 s gives 30, and 32 points with the two spare
    // ones.
    const double capacity = std::floor(static_cast<double>(fade) * 60.0);
    if (capacity > kMaxPointCapacity)
    {
        log("MotionStreak: a fade of %g s needs more than %u points", static_cast<double>(fade), kMaxPointCapacity);
        return false;
    }

    // The node itself stays at the origin, because the points already hold the positions that were
    // set; moving the node as well would shift the whole trail. The call is qualified because the
    // override would record a starting position.
    Node::setPosition(Vec2(0.0f, 0.0f));
    setAnchorPoint(Vec2(0.0f, 0.0f));
    ignoreAnchorPointForPosition(true);
    _startingPositionInitialized = false;
    _positionR = Vec2(0.0f, 0.0f);
    _fastMode = true;
    // -1 asks for a fifth of the stroke: a stroke of 10 gives 2. The square, 4, is stored, so that
    // update can compare squared lengths without a root.
    if (minSeg == -1.0f)
        minSeg = stroke / 5.0f;
    _minSeg = minSeg * minSeg;
    _stroke = stroke;
    _fadeDelta = 1.0f / fade;

    freeArrays();
    const unsigned int points = static_cast<unsigned int>(capacity) + 2;
    _pointState = static_cast<float*>(std::calloc(points, sizeof(float)));
    _pointVertexes = static_cast<Vec2*>(std::calloc(points, sizeof(Vec2)));
    _vertices = static_cast<Vec2*>(std::calloc(points * 2u, sizeof(Vec2)));
    _texCoords = static_cast<Tex2F*>(std::calloc(points * 2u, sizeof(Tex2F)));
    _colorPointer = static_cast<GLubyte*>(std::calloc(points * 8u, sizeof(GLubyte)));
    if (_pointState == nullptr || _pointVertexes == nullptr || _vertices == nullptr || _texCoords == nullptr ||
        _colorPointer == nullptr)
    {
        log("MotionStreak: no memory for %u points", points);
        // One failed allocation drops them all. _maxPoints is left at 0, which makes update return
        // before it touches an array.
        freeArrays();
        return false;
    }
    _maxPoints = points;
    _nuPoints = 0;
    _previousNuPoints = 0;

    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    setTexture(texture);
    setColor(color);
    scheduleUpdate();
    return true;
}

void MotionStreak::setTexture(Texture2D* texture)
{
    if (texture == _texture)
        return;
    if (texture != nullptr)
        texture->retain();
    if (_texture != nullptr)
        _texture->release();
    _texture = texture;
}

void MotionStreak::setPosition(const Vec2& position)
{
    _startingPositionInitialized = true;
    _positionR = position;
}

void MotionStreak::setPosition(float x, float y)
{
    setPosition(Vec2(x, y));
}

void MotionStreak::getPosition(float* x, float* y) const
{
    if (x != nullptr)
        *x = _positionR.x;
    if (y != nullptr)
        *y = _positionR.y;
}

void MotionStreak::setPositionX(float x)
{
    _startingPositionInitialized = true;
    _positionR.x = x;
}

void MotionStreak::setPositionY(float y)
{
    _startingPositionInitialized = true;
    _positionR.y = y;
}

void MotionStreak::tintWithColor(const Color3B& colors)
{
    setColor(colors);
    // Each point has two vertices of four bytes; the fourth, alpha, is left alone so that the fade
    // goes on undisturbed.
    for (unsigned int i = 0; i < _nuPoints * 2; ++i)
    {
        _colorPointer[i * 4] = colors.r;
        _colorPointer[i * 4 + 1] = colors.g;
        _colorPointer[i * 4 + 2] = colors.b;
    }
}

void MotionStreak::reset()
{
    // The arrays stay allocated and the recorded position stays set, so the next update starts a
    // new trail there.
    _nuPoints = 0;
}

void MotionStreak::update(float delta)
{
    // Until a setter has run there is no real head, and a point added now would tie the trail to
    // the origin.
    if (!_startingPositionInitialized || _maxPoints == 0)
        return;
    // From here on delta is a share of a point's life: with a fade of 2 s, a frame of 0.1 s takes
    // 0.05 from each state.
    delta *= _fadeDelta;

    unsigned int removed = 0;
    for (unsigned int i = 0; i < _nuPoints; ++i)
    {
        _pointState[i] -= delta;
        if (_pointState[i] <= 0.0f)
        {
            ++removed;
            continue;
        }
        // Survivors move down over the removed points: with the first two gone, point 2 lands in
        // slot 0. As k never exceeds i, no entry is overwritten before it has been read.
        const unsigned int k = i - removed;
        if (removed > 0)
        {
            _pointState[k] = _pointState[i];
            _pointVertexes[k] = _pointVertexes[i];
            _vertices[k * 2] = _vertices[i * 2];
            _vertices[k * 2 + 1] = _vertices[i * 2 + 1];
            // Alpha is rewritten below.
            std::memcpy(&_colorPointer[k * 8], &_colorPointer[i * 8], 3);
            std::memcpy(&_colorPointer[k * 8 + 4], &_colorPointer[i * 8 + 4], 3);
        }
        // The remaining life is the opacity, truncated: 0.5 gives 127. Both vertices of the point
        // get it.
        const auto alpha = static_cast<GLubyte>(_pointState[k] * 255.0f);
        _colorPointer[k * 8 + 3] = alpha;
        _colorPointer[k * 8 + 7] = alpha;
    }
    _nuPoints -= removed;

    // With the arrays full, no head is added until an old point fades, which keeps appendHead
    // within the allocation.
    bool appendNewPoint = _nuPoints < _maxPoints;
    if (appendNewPoint && _nuPoints > 0)
    {
        // _minSeg is already squared. For a minimum of 2 the limits are 4 and 8, that is 2 units
        // from the newest point and about 2.83 from the one before, which also holds back a head
        // that doubles back.
        const bool farFromNewest = (_pointVertexes[_nuPoints - 1] - _positionR).lengthSquared() >= _minSeg;
        const bool farFromSecond =
            _nuPoints == 1 || (_pointVertexes[_nuPoints - 2] - _positionR).lengthSquared() >= _minSeg * 2.0f;
        appendNewPoint = farFromNewest && farFromSecond;
    }
    if (appendNewPoint)
        appendHead();

    // Outside fast mode the whole outline is worked out again each frame; in fast mode appendHead
    // has already done the newest part.
    if (!_fastMode)
        ccVertexLineToPolygon(_pointVertexes, _stroke, _vertices, 0, _nuPoints);

    // The coordinates depend on the count alone, so a frame that drops one point and adds another
    // needs no new ones. Four points get 0, 0.25, 0.5 and 0.75 along the trail.
    if (_nuPoints != 0 && _nuPoints != _previousNuPoints)
    {
        const float texDelta = 1.0f / static_cast<float>(_nuPoints);
        for (unsigned int i = 0; i < _nuPoints; ++i)
        {
            _texCoords[i * 2] = Tex2F(0.0f, texDelta * static_cast<float>(i));
            _texCoords[i * 2 + 1] = Tex2F(1.0f, texDelta * static_cast<float>(i));
        }
        _previousNuPoints = _nuPoints;
    }
}

void MotionStreak::appendHead()
{
    const unsigned int n = _nuPoints;
    _pointVertexes[n] = _positionR;
    _pointState[n] = 1.0f;
    const Color3B& color = getDisplayedColor();
    for (unsigned int side = 0; side < 2; ++side)
    {
        GLubyte* entry = &_colorPointer[n * 8 + side * 4];
        entry[0] = color.r;
        entry[1] = color.g;
        entry[2] = color.b;
        entry[3] = 255;
    }
    if (_fastMode && n > 0)
    {
        // A single point has no direction, so the outline of the first waits for the second: at n
        // = 1 both are computed, later just the new one.
        if (n > 1)
            ccVertexLineToPolygon(_pointVertexes, _stroke, _vertices, n, 1);
        else
            ccVertexLineToPolygon(_pointVertexes, _stroke, _vertices, 0, 2);
    }
    _nuPoints = n + 1;
}

void MotionStreak::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (renderer == nullptr || _nuPoints <= 1)
        return;
    _customCommand.init(_globalZOrder);
    // The transform is captured by value, since the command runs after this call has returned.
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

void MotionStreak::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgram* program = getGLProgram();
    // Checked again because reset may have emptied the trail since the command was queued; a strip
    // needs two points.
    if (program == nullptr || _nuPoints <= 1)
        return;
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    GL::bindTexture2D(_texture != nullptr ? _texture->getName() : 0);

    // The strip is client memory, so no buffer may stay bound.
    GL::bindVAO(0);
    glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, _vertices);
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoords);
    // Normalized, so that a byte of 255 reaches the shader as 1.0.
    glCalls.vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, _colorPointer);
    const auto vertexCount = static_cast<GLsizei>(_nuPoints * 2);
    glCalls.drawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);

    Renderer::recordDraw(vertexCount);
}

} // namespace tesmo
