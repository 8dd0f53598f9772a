/*
 * Each live particle becomes a square of four vertices, written into the system's own arrays or,
 * while _batchNode is set, into the batch's atlas. updateQuadWithParticle writes position and
 * colour into the slot quadFor picks, postStep uploads the system's own quads, and draw queues
 * them. Texture coordinates are written apart from that path, when the texture, its rectangle or
 * the arrays change. _allocatedParticles sizes the arrays and the GL buffers, while
 * _totalParticles may be smaller. New arrays need their indices filled before setupBuffers, which
 * uploads both.
 */
#include "effects/ParticleSystemQuad.h"

#include "core/Configuration.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "core/math/Rect.h"
#include "effects/ParticleBatchNode.h"
#include "effects/ParticleNumbers.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadVertexLayout.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "sprites-text-menus/SpriteFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tesmo
{

namespace
{

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

// Asks for at least one element, so a count of 0 still gives a real pointer and null can only mean
// that memory ran out. The memory comes from calloc and must go back through std::free; no
// constructors run.
template<class T>
T* zeroedArray(int count)
{
    return static_cast<T*>(std::calloc(static_cast<size_t>(count > 0 ? count : 1), sizeof(T)));
}

} // namespace

ParticleSystemQuad* ParticleSystemQuad::create()
{
    auto* system = new ParticleSystemQuad();
    if (!system->init())
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& filename)
{
    auto* system = new ParticleSystemQuad();
    if (!system->initWithFile(filename))
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystemQuad* ParticleSystemQuad::create(ValueMap& dictionary)
{
    auto* system = new ParticleSystemQuad();
    if (!system->initWithDictionary(dictionary, ""))
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystemQuad* ParticleSystemQuad::create(ValueMap& dictionary, const std::string& filename)
{
    auto* system = new ParticleSystemQuad();
    if (!system->initWithListDictionary(dictionary, filename))
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new ParticleSystemQuad();
    if (!system->initWithTotalParticles(numberOfParticles))
    {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystemQuad::ParticleSystemQuad() = default;

ParticleSystemQuad::~ParticleSystemQuad()
{
    // Joining a batch already frees the arrays and buffers in setBatchNode, so only a system
    // standing alone has any to give back.
    if (_batchNode == nullptr)
    {
        freeMemory();
        releaseBuffers();
    }
}

bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles))
        return false;
    if (_batchNode != nullptr)
    {
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
        return true;
    }
    if (!allocMemory())
        return false;
    initIndices();
    // The indices must be in place before setupBuffers uploads them. Old buffers go first because
    // genBuffers overwrites the stored names, and a second init would otherwise leak them.
    releaseBuffers();
    setupBuffers();
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

bool ParticleSystemQuad::allocMemory()
{
    // Freeing first lets a repeated init replace the arrays without leaking the old ones.
    freeMemory();
    // Quads and indices match the particle array: the total may grow back up to it without a new allocation.
    _quads = zeroedArray<V3F_C4B_T2F_Quad>(_allocatedParticles);
    _indices = zeroedArray<GLushort>(_allocatedParticles * static_cast<int>(kIndicesPerQuad));
    if (_quads == nullptr || _indices == nullptr)
    {
        log("ParticleSystemQuad: no memory for %d quads", _allocatedParticles);
        // One of the two allocations may have succeeded. Freeing both keeps the rule that _quads
        // and _indices are either both set or both null.
        freeMemory();
        return false;
    }
    return true;
}

void ParticleSystemQuad::freeMemory()
{
    std::free(_quads);
    std::free(_indices);
    // Null marks the arrays as absent: quadFor, postStep, draw and initTexCoordsWithRect test
    // _quads before using it, and a second freeMemory does nothing.
    _quads = nullptr;
    _indices = nullptr;
}

void ParticleSystemQuad::initIndices()
{
    // A negative count cast straight to size_t would become a huge number, so it is raised to 0
    // first.
    fillQuadIndices(_indices, static_cast<size_t>(std::max(_allocatedParticles, 0)));
}

void ParticleSystemQuad::setupBuffers()
{
    // Both buffers are sized by the allocated count, not the current total, so postStep can upload
    // a total that has grown back without creating new storage.
    const auto quadBytes =
        static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(_allocatedParticles));
    const auto indexBytes =
        static_cast<GLsizeiptr>(sizeof(GLushort) * kIndicesPerQuad * static_cast<size_t>(_allocatedParticles));
    const bool usesVAO = Configuration::getInstance()->supportsShareableVAO();
    glCalls.genBuffers(2, _buffersVBO);
    if (usesVAO)
    {
        glCalls.genVertexArrays(1, &_VAOname);
        GL::bindVAO(_VAOname);
    }
    glCalls.bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glCalls.bufferData(GL_ARRAY_BUFFER, quadBytes, _quads, GL_DYNAMIC_DRAW);
    if (usesVAO)
    {
        // Attribute pointers record whichever buffer is bound to GL_ARRAY_BUFFER at the time of
        // the call, so this must follow the bind of _buffersVBO[0].
        enableQuadVertexAttribArrays();
        setQuadVertexAttribPointers();
    }
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glCalls.bufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, _indices, GL_STATIC_DRAW);
    // The element buffer binding is part of the vertex array's state. The vertex array is unbound
    // first, because binding element buffer 0 while it was still bound would strip it of its
    // indices.
    if (usesVAO)
        GL::bindVAO(0);
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::releaseBuffers()
{
    GL::deleteQuadBuffers(_buffersVBO, _VAOname);
}

// ---- Textures ----

void ParticleSystemQuad::initTexCoordsWithRect(const Rect& pointRect)
{
    // The rectangle arrives in points and is scaled to pixels to match the texture's pixel size.
    // At scale 2, a 32-point-wide rectangle at x 0 covers 64 pixels; on a texture 128 pixels wide,
    // left is 0 and right is 64 / 128 = 0.5.
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                    pointRect.size.height * scale);
    float width = pointRect.size.width;
    float height = pointRect.size.height;
    if (_texture != nullptr)
    {
        width = static_cast<float>(_texture->getPixelsWide());
        height = static_cast<float>(_texture->getPixelsHigh());
    }
    const float left = rect.origin.x / width;
    const float right = left + rect.size.width / width;
    const float top = rect.origin.y / height;
    const float bottom = top + rect.size.height / height;

    V3F_C4B_T2F_Quad* quads = _quads;
    ssize_t start = 0;
    ssize_t count = _allocatedParticles;
    if (_batchNode != nullptr)
    {
        count = _totalParticles;
        TextureAtlas* atlas = _batchNode->getTextureAtlas();
        quads = atlas->getQuads();
        // Keeps the writes inside the atlas. With capacity 100, atlas index 90 and 30 particles,
        // start is 90 and count drops to 10; a start equal to the capacity leaves a count of 0.
        start = std::clamp<ssize_t>(_atlasIndex, 0, atlas->getCapacity());
        count = std::min<ssize_t>(count, atlas->getCapacity() - start);
    }
    if (quads == nullptr)
        return;
    for (ssize_t i = start; i < start + count; ++i)
    {
        V3F_C4B_T2F_Quad& quad = quads[i];
        // The lower corners take the larger v, since bottom is top plus the height: the first row
        // of the image lands on the upper edge of the square.
        quad.bl.texCoords = Tex2F(left, bottom);
        quad.br.texCoords = Tex2F(right, bottom);
        quad.tl.texCoords = Tex2F(left, top);
        quad.tr.texCoords = Tex2F(right, top);
    }
}

void ParticleSystemQuad::updateTexCoords()
{
    if (_texture == nullptr)
        return;
    const Size size = _texture->getContentSize();
    initTexCoordsWithRect(Rect(0.0f, 0.0f, size.width, size.height));
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect)
{
    if (texture == nullptr)
        return;
    // Textures are compared by GL name, so another object for the same GL texture is not set
    // again. The call names the base class on purpose: the override of setTexture calls this
    // method and would recurse without end.
    if (_texture == nullptr || _texture->getName() != texture->getName())
        ParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void ParticleSystemQuad::setTexture(Texture2D* texture)
{
    if (texture == nullptr)
        return;
    const Size size = texture->getContentSize();
    setTextureWithRect(texture, Rect(0.0f, 0.0f, size.width, size.height));
}

void ParticleSystemQuad::setDisplayFrame(SpriteFrame* spriteFrame)
{
    if (spriteFrame == nullptr || spriteFrame->getTexture() == nullptr)
        return;
    // A frame on the current texture leaves the texture coordinates alone; a different texture
    // resets them to the whole image through setTexture.
    if (_texture == nullptr || spriteFrame->getTexture()->getName() != _texture->getName())
        setTexture(spriteFrame->getTexture());
}

// ---- Quads ----

V3F_C4B_T2F_Quad* ParticleSystemQuad::quadFor(const sParticle& particle)
{
    // Standing alone, the slot comes from _particleIdx and the particle argument is not read, so
    // _particleIdx must already point at the particle being written.
    if (_batchNode == nullptr)
        return _particleIdx < _allocatedParticles && _quads != nullptr ? &_quads[_particleIdx] : nullptr;
    TextureAtlas* atlas = _batchNode->getTextureAtlas();
    // A script may have moved the system's atlas index anywhere.
    const long long index = static_cast<long long>(_atlasIndex) + particle.atlasIndex;
    // The sum is made in long long, so two large ints cannot wrap round into the valid range. With
    // atlas index 98, particle index 5 and capacity 100, slot 103 is refused.
    if (index < 0 || index >= atlas->getCapacity())
        return nullptr;
    return &atlas->getQuads()[index];
}

void ParticleSystemQuad::updateQuadWithParticle(sParticle* particle, const Vec2& newPosition)
{
    V3F_C4B_T2F_Quad* quad = quadFor(*particle);
    if (quad == nullptr)
        return;
    using particlenumbers::colorByte;
    const Color4F& c = particle->color;
    Color4B color;
    // With _opacityModifyRGB the colour is premultiplied by alpha: red 1 at alpha 0.5 passes 127.5
    // to colorByte instead of 255. Alpha itself is the same in both branches.
    if (_opacityModifyRGB)
        color = Color4B(colorByte(c.r * c.a * 255.0f), colorByte(c.g * c.a * 255.0f),
                        colorByte(c.b * c.a * 255.0f), colorByte(c.a * 255.0f));
    else
        color = Color4B(colorByte(c.r * 255.0f), colorByte(c.g * 255.0f), colorByte(c.b * 255.0f),
                        colorByte(c.a * 255.0f));
    quad->bl.colors = quad->br.colors = quad->tl.colors = quad->tr.colors = color;

    const float half = particle->size / 2.0f;
    const float x = newPosition.x;
    const float y = newPosition.y;
    if (particle->rotation != 0.0f)
    {
        // Positive rotation is clockwise, while the formula below turns counterclockwise, hence
        // the minus sign. For rotation 90 and size 2 at the origin, cr is 0 and sr is -1, so the
        // top left corner (-1, 1) moves to (1, 1).
        const float radians = -particle->rotation * kDegreesToRadians;
        const float cr = std::cos(radians);
        const float sr = std::sin(radians);
        auto corner = [&](float u, float v, Vec3& vertex) {
            vertex.x = x + u * cr - v * sr;
            vertex.y = y + u * sr + v * cr;
        };
        corner(-half, -half, quad->bl.vertices);
        corner(half, -half, quad->br.vertices);
        corner(half, half, quad->tr.vertices);
        corner(-half, half, quad->tl.vertices);
        return;
    }
    // An unrotated square needs no sine or cosine. As in the rotated case, z is not written and
    // keeps its earlier value.
    quad->bl.vertices.x = x - half;
    quad->bl.vertices.y = y - half;
    quad->br.vertices.x = x + half;
    quad->br.vertices.y = y - half;
    quad->tl.vertices.x = x - half;
    quad->tl.vertices.y = y + half;
    quad->tr.vertices.x = x + half;
    quad->tr.vertices.y = y + half;
}

void ParticleSystemQuad::postStep()
{
    if (_batchNode != nullptr || _quads == nullptr || _totalParticles == 0 || _buffersVBO[0] == 0)
        return;
    glCalls.bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // Replaces the contents without reallocating the buffer. The first _totalParticles quads are
    // sent, live or not.
    glCalls.bufferSubData(GL_ARRAY_BUFFER, 0,
                          static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(_totalParticles)),
                          _quads);
    glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/)
{
    // Without a texture there is nothing the command could sample.
    if (_particleIdx == 0 || _batchNode != nullptr || _texture == nullptr || _quads == nullptr)
        return;
    // _particleIdx serves here as the number of quads to draw, so slots from that index on, which
    // may hold old particles, are left out.
    _quadCommand.init(_globalZOrder, _texture->getName(), getGLProgramState(), _blendFunc, _quads, _particleIdx,
                      transform);
    renderer->addCommand(&_quadCommand);
}

// ---- Capacity and batching ----

void ParticleSystemQuad::setTotalParticles(int totalParticles)
{
    if (_batchNode != nullptr)
    {
        log("ParticleSystemQuad::setTotalParticles: a batched system keeps its %d particles", _totalParticles);
        return;
    }
    const int count = clampParticleCount(totalParticles, "ParticleSystemQuad::setTotalParticles");
    if (count > _allocatedParticles)
    {
        auto* particles = zeroedArray<sParticle>(count);
        auto* quads = zeroedArray<V3F_C4B_T2F_Quad>(count);
        auto* indices = zeroedArray<GLushort>(count * static_cast<int>(kIndicesPerQuad));
        // All three arrays are obtained before any old one is freed. If one fails, the new ones
        // are dropped and the system carries on with its old arrays, count and particles.
        if (particles == nullptr || quads == nullptr || indices == nullptr)
        {
            log("ParticleSystemQuad::setTotalParticles: no memory for %d particles", count);
            std::free(particles);
            std::free(quads);
            std::free(indices);
            return;
        }
        std::free(_particles);
        freeMemory();
        _particles = particles;
        _quads = quads;
        _indices = indices;
        _allocatedParticles = count;
        _totalParticles = count;
        // The new particle array is blank, so no particle survives the growth.
        _particleCount = 0;
        initIndices();
        // The old GL buffers are too small for the new count and must be recreated. The fresh
        // quads also have zero texture coordinates, which updateTexCoords fills in; they reach the
        // GL buffer with the next postStep.
        releaseBuffers();
        setupBuffers();
        updateTexCoords();
    }
    else
    {
        // The arrays are kept when the count fits: with 500 allocated, going to 200 and then to
        // 400 allocates nothing here.
        ParticleSystem::setTotalParticles(count);
    }
    resetSystem();
}

void ParticleSystemQuad::setBatchNode(ParticleBatchNode* batchNode)
{
    if (_batchNode == batchNode)
        return;
    // Remembered because the base call replaces _batchNode, and the old batch's texture is still
    // needed when the system leaves it.
    ParticleBatchNode* oldBatch = _batchNode;
    ParticleSystem::setBatchNode(batchNode);
    if (batchNode != nullptr && oldBatch == nullptr)
    {
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        const ssize_t start = _atlasIndex;
        // The quads are copied only if the whole range fits: start 90 with 30 particles needs 120
        // slots and is skipped at capacity 100. The copy must come before freeMemory. A move from
        // one batch to another enters neither branch, as there are no own quads to copy.
        if (_quads != nullptr && start >= 0 && start + _totalParticles <= atlas->getCapacity())
            std::memcpy(atlas->getQuads() + start, _quads, sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(_totalParticles));
        freeMemory();
        releaseBuffers();
    }
    else if (batchNode == nullptr)
    {
        // Leaving a batch rebuilds what joining it freed. _batchNode is already null by now, so
        // setTexture writes its coordinates into the new quads, and setupBuffers comes last to
        // upload them.
        allocMemory();
        initIndices();
        Texture2D* batchTexture = oldBatch->getTexture();
        if (batchTexture != nullptr)
            setTexture(batchTexture);
        else
            updateTexCoords();
        setupBuffers();
    }
}

std::string ParticleSystemQuad::getDescription() const
{
    return StringUtils::format("<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag, _totalParticles);
}

} // namespace tesmo
