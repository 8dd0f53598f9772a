#pragma once

#include "core/Colors.h"
#include "core/Node.h"
#include "core/math/Rect.h"

#include <string>
#include <vector>

namespace tesmo
{
class Sprite;
class SpriteBatchNode;
class SpriteFrame;
} // namespace tesmo

namespace tesmo::extension
{

// A nine-slice sprite: one image region cut by four cap insets into a 3 x 3 grid of sprites, so
// that the node can take any size while its corners keep theirs, its edges stretch along one axis
// and its centre along both. The slices are laid out at the next visit after a change.
class Scale9Sprite : public Node
{
public:
    // Each gives null when its initialiser fails.
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const std::string& file, const Rect& rect);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    // Public for scripts' new(): the object is usable, and empty, without any initialiser.
    Scale9Sprite();
    ~Scale9Sprite() override;

    // --- Node ---
    bool init() override;
    void setContentSize(const Size& contentSize) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setColor(const Color3B& color) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // --- Own ---
    // A zero rect slices the whole image; zero cap insets take the centre third. An image that
    // cannot be loaded leaves the node empty (logged), and the initialiser still succeeds.
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithFile(const std::string& file);
    // False for a null frame.
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    // False for a name the sprite-frame cache does not know.
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    // True whatever the slicing gave: a missing image source leaves an empty node.
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);
    // The slicing: rebuilds the nine sprites from the batch node's texture. False, with the node
    // left empty, when there is no batch node or it has no texture.
    // Refuses, with a log line, an image source that holds this sprite.
    virtual bool updateWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    // Appends its image source and slices, held beside its children, for the walk of holds.
    void appendHeldBesideChildren(std::vector<const Ref*>& held) const;
    // Null changes nothing.
    virtual void setSpriteFrame(SpriteFrame* spriteFrame);
    // A new sprite over the same image source with other cap insets; autoreleased.
    Scale9Sprite* resizableSpriteWithCapInsets(const Rect& capInsets);

    virtual Size getOriginalSize() const { return _originalSize; }
    virtual Size getPreferredSize() const { return _preferredSize; }
    virtual void setPreferredSize(Size preferredSize);
    // The insets as the caller gave them (zero: the default centre third).
    virtual Rect getCapInsets() const { return _capInsets; }
    // Keeps the content size; the preferred size goes back to the original size.
    virtual void setCapInsets(Rect capInsets);
    virtual float getInsetLeft() const { return _insetLeft; }
    virtual void setInsetLeft(float insetLeft);
    virtual float getInsetTop() const { return _insetTop; }
    virtual void setInsetTop(float insetTop);
    virtual float getInsetRight() const { return _insetRight; }
    virtual void setInsetRight(float insetRight);
    virtual float getInsetBottom() const { return _insetBottom; }
    virtual void setInsetBottom(float insetBottom);

    SpriteBatchNode* getBatchNode() const { return _batchNode; }
    // The rect that is sliced, in points, and whether it is stored turned in its texture.
    const Rect& getSpriteRect() const { return _spriteRect; }
    bool isSpriteFrameRotated() const { return _spriteFrameRotated; }

    // The slice sprites, null while the node is empty.
    Sprite* getTopLeft() const { return _topLeft; }
    Sprite* getTop() const { return _top; }
    Sprite* getTopRight() const { return _topRight; }
    Sprite* getLeft() const { return _left; }
    Sprite* getCentre() const { return _centre; }
    Sprite* getRight() const { return _right; }
    Sprite* getBottomLeft() const { return _bottomLeft; }
    Sprite* getBottom() const { return _bottom; }
    Sprite* getBottomRight() const { return _bottomRight; }

    Scale9Sprite(const Scale9Sprite&) = delete;
    Scale9Sprite& operator=(const Scale9Sprite&) = delete;

protected:
    // Without an image nothing cascades; the image's slices take the inherited values.
    bool cascadesPlainlyInto(Node* child) const override;
    void updateCapInset();
    void updatePositions();

private:
    void releaseSlices();
    void createSlices(const Rect& rect, bool rotated);
    Sprite* sliceSprite(const Rect& region, const Rect& rect, bool rotated) const;

    bool _spritesGenerated = false;
    Rect _spriteRect;
    bool _spriteFrameRotated = false;
    Rect _capInsetsInternal;
    bool _positionsAreDirty = false;
    SpriteBatchNode* _batchNode = nullptr;
    Sprite* _topLeft = nullptr;
    Sprite* _top = nullptr;
    Sprite* _topRight = nullptr;
    Sprite* _left = nullptr;
    Sprite* _centre = nullptr;
    Sprite* _right = nullptr;
    Sprite* _bottomLeft = nullptr;
    Sprite* _bottom = nullptr;
    Sprite* _bottomRight = nullptr;
    bool _opacityModifyRGB = false;
    Size _originalSize;
    Size _preferredSize;
    Rect _capInsets;
    float _insetLeft = 0.0f;
    float _insetTop = 0.0f;
    float _insetRight = 0.0f;
    float _insetBottom = 0.0f;
};

} // namespace tesmo::extension
