#pragma once

#include "core/Node.h"
#include "core/TextureProtocol.h"
#include "renderer/BatchCommand.h"

#include <sys/types.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace tesmo
{

class Sprite;
class TextureAtlas;

// Draws every sprite below it from one texture atlas with one batch command. The descendants'
// quads lie in the atlas in drawing order (the local z order of the sprite tree); the batch node
// asks its children to update their quads and submits the atlas instead of visiting them.
class SpriteBatchNode : public Node, public TextureProtocol
{
public:
    static constexpr ssize_t kDefaultCapacity = 29;

    // Null when the atlas refuses the capacity. An image that cannot be loaded gives a batch
    // node that draws nothing.
    static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = kDefaultCapacity);
    static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = kDefaultCapacity);

    // Capacity 0 means the default; false when the atlas refuses the capacity.
    bool initWithTexture(Texture2D* texture, ssize_t capacity);
    bool initWithFile(const std::string& fileImage, ssize_t capacity);
    bool init() override;

    // --- Node ---
    std::string getDescription() const override;
    using Node::addChild;
    // Only sprites whose descendants are all sprites are taken.
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // --- TextureProtocol ---
    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    // A null atlas is ignored: the batch node always has one to draw with.
    void setTextureAtlas(TextureAtlas* textureAtlas);
    // Every sprite drawn by this batch, in atlas order; not retained.
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

    // Puts the sprite and its sprite children at the end of the atlas; false, with a log line,
    // when the atlas is full and cannot grow.
    bool appendChild(Sprite* sprite);
    // Takes the sprite and its children out of the atlas; they render themselves again.
    void removeSpriteFromAtlas(Sprite* sprite);
    // Removes the child at that position of the children; nothing for a position outside them.
    void removeChildAtIndex(ssize_t index, bool doCleanup);
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }
    // Grows by a third plus one, up to the atlas's largest capacity; false when it cannot grow.
    bool increaseAtlasCapacity();

    ssize_t rebuildIndexInOrder(Sprite* parent, ssize_t index);
    // -1 for a null sprite.
    ssize_t highestAtlasIndexInChild(Sprite* sprite);
    ssize_t lowestAtlasIndexInChild(Sprite* sprite);
    ssize_t atlasIndexForChild(Sprite* sprite, int z);

    // For subclasses that place quads at known indices: the sprite is batched at the index
    // (at most the quads in use) without joining the scene graph. Refused, with a log line, when
    // the atlas cannot grow to take it.
    void insertQuadFromSprite(Sprite* sprite, ssize_t index);
    // Adds the sprite as a child at the atlas index z, without touching the atlas.
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* child, int z, int tag);
    // Whether a sprite this batch draws may take sprite children, whose quads join the atlas
    // behind it. A batch that keeps its quads at indices of its own (tiles, letters) refuses, with
    // a log line: the new quads would shift the ones it places.
    virtual bool letsSpritesTakeChildren() { return true; }

    SpriteBatchNode(const SpriteBatchNode&) = delete;
    SpriteBatchNode& operator=(const SpriteBatchNode&) = delete;

protected:
    SpriteBatchNode();
    ~SpriteBatchNode() override;

    void updateBlendFunc();
    // Whether the child can join: a sprite tree that fits the atlas, grown as needed.
    bool canTakeChild(Node* child);
    // Batches a sprite just added, unless its enter handler took it away again.
    void batchAddedChild(Node* child);
    void updateAtlasIndex(Sprite* sprite, ssize_t* currentIndex);
    void swap(ssize_t oldIndex, ssize_t newIndex);
    ssize_t rebuildIndexOfChildren(Node* parent, ssize_t index);
    // A sprite batched elsewhere leaves that batch first.
    void takeFromOtherBatch(Sprite* sprite);

    // Every sprite that points at this batch, descendant or not: they all let go of it when it goes.
    void rememberSprite(Sprite* sprite) { _batchedSprites.insert(sprite); }
    void forgetSprite(Sprite* sprite) { _batchedSprites.erase(sprite); }

    TextureAtlas* _textureAtlas = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    // While a batch's draw updates its children's quads: every sprite is then updated after its
    // sprite ancestors, which applied their setters' markings first (see Sprite::markDirtyForBatch).
    // One flag for every batch, so that a sprite's update tests it without reaching its batch: a
    // walk only ever updates its own batch's sprites.
    static inline bool s_updatingQuads = false;
    // The quads the walk under way placed, counted by the sprites as they place them.
    static inline size_t s_quadsPlacedInWalk = 0;
    BatchCommand _batchCommand;
    size_t _quadsPlacedInLastWalk = 0;
    std::vector<Sprite*> _descendants;
    std::unordered_set<Sprite*> _batchedSprites;

    friend class Sprite;
};

} // namespace tesmo
