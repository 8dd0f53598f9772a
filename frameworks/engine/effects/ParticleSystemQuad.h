#pragma once

#include "effects/ParticleSystem.h"
#include "renderer/QuadCommand.h"
#include "renderer/VertexTypes.h"

#include <GLES2/gl2.h>

#include <string>

namespace tesmo
{

class SpriteFrame;
class Rect;

// Draws every live particle as one textured, coloured, possibly rotated square. Standing alone
// it keeps its own quads and submits them with one quad command; in a ParticleBatchNode it
// writes into the batch's atlas instead and owns no quads.
class ParticleSystemQuad : public ParticleSystem
{
public:
    static ParticleSystemQuad* create();
    // Null for a list that is missing, unreadable or empty; the log names each such list once.
    static ParticleSystemQuad* create(const std::string& filename);
    static ParticleSystemQuad* create(ValueMap& dictionary);
    // As create(filename) for the list filename names, already read into dictionary.
    static ParticleSystemQuad* create(ValueMap& dictionary, const std::string& filename);
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

    bool initWithTotalParticles(int numberOfParticles) override;

    void initTexCoordsWithRect(const Rect& rect);
    void updateTexCoords();
    // A null texture changes nothing.
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    // The frame's texture; its rectangle is not applied. A null frame changes nothing.
    void setDisplayFrame(SpriteFrame* spriteFrame);

    // --- ParticleSystem ---
    void setTexture(Texture2D* texture) override;
    void updateQuadWithParticle(sParticle* particle, const Vec2& newPosition) override;
    void postStep() override;
    void setBatchNode(ParticleBatchNode* batchNode) override;
    // Grows the arrays when needed; kills the live particles and restarts emission. A batched
    // system keeps its count.
    void setTotalParticles(int totalParticles) override;

    // --- Node ---
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    std::string getDescription() const override;

    const V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    const GLushort* getIndices() const { return _indices; }

    ParticleSystemQuad(const ParticleSystemQuad&) = delete;
    ParticleSystemQuad& operator=(const ParticleSystemQuad&) = delete;

protected:
    ParticleSystemQuad();
    ~ParticleSystemQuad() override;

    bool allocMemory();
    void freeMemory();
    void initIndices();
    void setupBuffers();
    void releaseBuffers();
    // The quad a particle writes: its own, or its place in the batch's atlas; null outside it.
    V3F_C4B_T2F_Quad* quadFor(const sParticle& particle);

    V3F_C4B_T2F_Quad* _quads = nullptr;
    GLushort* _indices = nullptr;
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0};
    QuadCommand _quadCommand;
};

} // namespace tesmo
