#pragma once

#include "core/Node.h"
#include "core/Prefetch.h"
#include "core/TextureProtocol.h"
#include "core/math/Mat4.h"
#include "core/math/Rect.h"
#include "renderer/QuadCommand.h"
#include "renderer/VertexTypes.h"

#include <sys/types.h>

#include <string>

namespace tesmo
{

class SpriteBatchNode;
class SpriteFrame;
class TextureAtlas;

// One textured quad: a rectangle of a texture (possibly stored turned by 90 degrees), shown
// flipped, tinted and faded as asked. It draws itself with a quad command, or, as a descendant of
// a SpriteBatchNode, writes its quad into the batch node's atlas whenever it changes.
class Sprite : public Node, public TextureProtocol
{
public:
    // The shared white texture's key in the TextureCache.
    static const char* const kWhiteTextureKey;

    // The white texture with an empty rectangle.
    static Sprite* create();
    // Null when the image cannot be loaded.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    // Null for a null texture.
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    // Null for a null frame or an unknown name.
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    // --- Node ---
    std::string getDescription() const override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void ignoreAnchorPointForPosition(bool ignore) override;
    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateTransform() override;
    // Final: a batched sprite may place its quad from Node's own scale and translation.
    const Mat4& getNodeToParentTransform() const final { return Node::getNodeToParentTransform(); }
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    bool init() override;
    void updateColor() override;

    // --- Own ---
    virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
    // Null makes the sprite self-rendering again.
    virtual void setBatchNode(SpriteBatchNode* batchNode);
    // The image's whole size; a file that cannot be loaded leaves the white texture, empty.
    virtual void setTexture(const std::string& filename);
    // Null takes the white texture; a batched sprite keeps drawing with its batch's texture.
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return _texture; }
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { _rect = rect; }
    // Null and unknown names change nothing.
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setSpriteFrame(SpriteFrame* newFrame);
    virtual void setDisplayFrame(SpriteFrame* newFrame) { setSpriteFrame(newFrame); }
    // False for a null frame or one without texture.
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // A new frame of what the sprite shows.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    // An unknown animation, or an index outside its frames, changes nothing.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);
    virtual bool isDirty() const;
    virtual void setDirty(bool dirty);
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    // False for a null texture.
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    // A null texture takes the white one.
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    // The rectangle in points.
    virtual void setTextureCoords(const Rect& rect);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    ssize_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(ssize_t atlasIndex) { _atlasIndex = atlasIndex; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    bool isFlippedX() const { return _flippedX; }
    void setFlippedX(bool flippedX);
    bool isFlippedY() const { return _flippedY; }
    void setFlippedY(bool flippedY);
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }

    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

protected:
    Sprite();
    ~Sprite() override;

    // The shared 2 x 2 white texture, made on first use.
    static Texture2D* whiteTexture();

    // After a transform setter: marks this sprite and its sprite children for a new quad. Only
    // _recursiveDirty is written at once; the rest of the marking is applied by its first reader.
    void markDirtyForBatch();
    // Whether a setter's marking waits to be applied to _quadDirty and the sprite children.
    bool hasPendingMarking() const { return _recursiveDirty && !_markingApplied; }
    // Applies a pending marking: _quadDirty set and every sprite descendant marked.
    void applyMarking();
    // Applies the pending markings of this sprite and of its sprite ancestors, outermost first, so
    // that what reads or changes the dirty flags finds what the setters left.
    void settleMarkings();
    // setDirtyRecursively once the markings above are applied.
    void markRecursively(bool value);
    // The parent when it is a sprite.
    Sprite* spriteParent() const;
    // The texture whose pixels the coordinates address: the batch's while batched.
    Texture2D* textureForCoordinates() const;
    void setSelfRenderVertices();
    // Writes the quad to the batch's atlas, only inside the quads in use.
    void writeQuadToAtlas();
    // A batched sprite's corners, for one straight below its batch without children whose own
    // matrix only scales and translates; false, with nothing placed, for any other matrix.
    bool placeScaledAndMovedQuad();
    // A batched sprite's corners through its matrix to the batch, kept for its sprite children.
    void placeQuadThroughMatrix(const Sprite* parentSprite);
    // In a batch's walk, a sprite without children whose quad and marking are clean has nothing to
    // do: told from the node's first line alone, which the call through the virtual table reads
    // anyway, so the walk reads no other line of a still sprite. Outside the walk a nested sprite
    // may still have to apply a marking of its sprite ancestors, so the full update runs.
    bool hasNothingToUpdateInWalk() const;
    // Warms, for a batch's walk, the lines beyond the first that the update of a moved sprite
    // without children reads (the scale's) and writes (the quad's, and the one that says whether
    // the sprite is hidden).
    void prefetchForQuadUpdate() const
    {
        prefetchBytes(&_scaleX, 1);
        prefetchBytesForWriting(&_texture, 1);
        prefetchBytesForWriting(&_quad, sizeof(_quad) + sizeof(_atlasIndex));
    }
    // Whether a batched sprite may take the node as a child: a sprite with sprite descendants only.
    static bool isSpriteTree(const Node* node);

    // What a frame reads, on as few cache lines as it can: one line for what both a self-rendered
    // sprite's draw and a batched sprite's quad update read, then the command the draw fills, then
    // the quad and what a batched sprite's update writes.
    alignas(64) Texture2D* _texture = nullptr;
    SpriteBatchNode* _batchNode = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _insideBounds = true;
    bool _shouldBeHidden = false;
    bool _rectRotated = false;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    // The marking _recursiveDirty stands for has been applied; false whenever it is.
    bool _markingApplied = false;
    Vec2 _offsetPosition;
    Rect _rect;
    TextureAtlas* _textureAtlas = nullptr;
    QuadCommand _quadCommand;
    V3F_C4B_T2F_Quad _quad;
    ssize_t _atlasIndex = -1;
    Mat4 _transformToBatch;
    Vec2 _unflippedOffsetPositionFromCenter;

    friend class SpriteBatchNode;
};

} // namespace tesmo
