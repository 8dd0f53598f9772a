#pragma once

#include "core/Node.h"
#include "core/TextureProtocol.h"
#include "renderer/BatchCommand.h"

#include <string>

namespace tesmo
{

class ParticleSystem;
class ParticleSystemQuad;
class TextureAtlas;

// Draws particle systems of one texture with one batch command. Every child is a
// ParticleSystemQuad owning a contiguous range of the atlas, one quad per particle slot; the
// ranges follow the children's order, which stays sorted by local z order. Children write their
// quads during their own update; the batch node never visits them.
class ParticleBatchNode : public Node, public TextureProtocol
{
public:
    static constexpr int kDefaultCapacity = 500;

    // Null, with a log line, when the atlas refuses the capacity. An image that cannot be
    // loaded gives a batch node that draws nothing.
    static ParticleBatchNode* createWithTexture(Texture2D* texture, int capacity = kDefaultCapacity);
    static ParticleBatchNode* create(const std::string& fileImage, int capacity = kDefaultCapacity);

    bool initWithTexture(Texture2D* texture, int capacity);
    bool initWithFile(const std::string& fileImage, int capacity);

    // Places the system's range at the atlas index; only addChild may call it (anything else is
    // refused with a log line).
    void insertChild(ParticleSystem* system, int index);
    // Nothing for a position outside the children.
    void removeChildAtIndex(int index, bool doCleanup);
    // Moves the corners of that atlas quad to the origin; nothing outside the atlas's quads.
    void disableParticle(int particleIndex);

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    // Retained; a null atlas is ignored, so the batch node always has one.
    void setTextureAtlas(TextureAtlas* atlas);

    // --- Node ---
    using Node::addChild;
    // Only ParticleSystemQuad children whose range fits the atlas are taken.
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    // A node that is no child gets only the node part.
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool doCleanup) override;
    void reorderChild(Node* child, int zOrder) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    std::string getDescription() const override;

    // --- TextureProtocol ---
    Texture2D* getTexture() const override;
    // A null texture changes nothing.
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    ParticleBatchNode(const ParticleBatchNode&) = delete;
    ParticleBatchNode& operator=(const ParticleBatchNode&) = delete;

protected:
    ParticleBatchNode();
    ~ParticleBatchNode() override;

    // The child as a quad system that may join: null, with a log line, otherwise.
    ParticleSystemQuad* acceptableChild(Node* child) const;
    int placeChild(ParticleSystem* child, int z, int tag, const std::string& name, bool setTag);
    void addSystem(ParticleSystemQuad* system, int z, int tag, const std::string& name, bool setTag);
    int searchNewPositionInChildrenForZ(int z) const;
    void getCurrentIndex(int* oldIndex, int* newIndex, Node* child, int z) const;
    void updateAllAtlasIndexes();

    TextureAtlas* _textureAtlas = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand _batchCommand;
    // The system addChild is placing, the only one insertChild takes.
    ParticleSystem* _joining = nullptr;
};

} // namespace tesmo
