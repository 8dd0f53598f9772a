/*
 * Cuts one rectangle of a texture into nine sprites and arranges them so that the node can be
 * resized without distorting its corners. The create functions and initialisers lead to
 * updateWithBatchNode, which drops the old slices, takes over the image source and has
 * createSlices build new ones. A size change only marks the layout as stale; visit runs
 * updatePositions before the children are drawn. Slices are children of the node and are also
 * retained through its fields, so both links have to be kept in step. New insets or a new frame
 * replace all the slices, so slice pointers fetched earlier must not be kept across such a call.
 */
#include "extensions/Scale9Sprite.h"

#include "actions/StrongHolds.h"
#include "core/Log.h"
#include "core/math/AffineTransform.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteBatchNode.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "sprites-text-menus/SpriteFrameLookup.h"

#include <vector>

namespace tesmo::extension
{

namespace
{

// The batch node only keeps the image source; nine slices never need more quads.
constexpr ssize_t kSliceCapacity = 9;

// On failure the reference from new is released and null is returned. On success that reference
// goes to the autorelease pool, so a caller that keeps the sprite must retain it or add it to a
// parent.
template<typename Init>
Scale9Sprite* createInitialised(Init init)
{
    auto* sprite = new Scale9Sprite();
    if (!init(sprite))
    {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

// A centre of zero width or height is not stretched at all rather than by infinity.
float stretch(float sizable, float centre)
{
    return centre == 0.0f ? 0.0f : sizable / centre;
}

// The callback can be handed holders of other kinds, so the cast picks out the sprites and leaves
// the list untouched for the rest.
void appendHeldByScale9Sprite(const Ref* holder, std::vector<const Ref*>& held)
{
    if (const auto* sprite = dynamic_cast<const Scale9Sprite*>(holder))
        sprite->appendHeldBesideChildren(held);
}

// The constant exists for the registration its initialiser performs during static initialisation;
// its value is not read here.
[[maybe_unused]] const bool kSlicesHeldNamed = StrongHolds::addHolderKind(&appendHeldByScale9Sprite);

} // namespace

Scale9Sprite* Scale9Sprite::create()
{
    return createInitialised([](Scale9Sprite* s) { return s->init(); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    return createInitialised([&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect)
{
    return createInitialised([&](Scale9Sprite* s) { return s->initWithFile(file, rect); });
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file)
{
    return createInitialised([&](Scale9Sprite* s) { return s->initWithFile(capInsets, file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file)
{
    return createInitialised([&](Scale9Sprite* s) { return s->initWithFile(file); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    return createInitialised([&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame)
{
    return createInitialised([&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets)
{
    return createInitialised(
        [&](Scale9Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& spriteFrameName)
{
    Scale9Sprite* sprite =
        createInitialised([&](Scale9Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName); });
    // Null also stands for a frame name that was not found, so this line is logged for a misspelt
    // name as well.
    if (sprite == nullptr)
        log("Could not allocate Scale9Sprite()");
    return sprite;
}

Scale9Sprite::Scale9Sprite()
{
    // It may hold its slices and image source outside its children for as long as it lives: a
    // script may take them off, or pass an image source another node shows.
    StrongHolds::noteHeldOutsideChildren(nullptr, this);
}

Scale9Sprite::~Scale9Sprite()
{
    // Pairs with the note made in the constructor. The releases after it cover only the references
    // this class took itself, for the slices and the image source.
    StrongHolds::noteHeldOutsideChildren(this, nullptr);
    releaseSlices();
    if (_batchNode != nullptr)
        _batchNode->release();
}

// The null image source skips the slicing, so only the node settings are applied and the result is
// an empty sprite.
bool Scale9Sprite::init()
{
    return initWithBatchNode(nullptr, Rect::ZERO, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    SpriteBatchNode* batchNode = SpriteBatchNode::create(file, kSliceCapacity);
    // A failed load is only logged here. The call below still runs, and updateWithBatchNode drops
    // an image source without a texture.
    if (batchNode == nullptr || batchNode->getTexture() == nullptr)
        log("Scale9Sprite: cannot load the image %s; the sprite stays empty", file.c_str());
    return initWithBatchNode(batchNode, rect, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect)
{
    return initWithFile(file, rect, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file)
{
    return initWithFile(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file)
{
    return initWithFile(file, Rect::ZERO);
}

// The frame supplies both the rectangle in its sheet and the turned flag. The cap insets are
// therefore measured from the frame's own corner, not from that of the sheet.
bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    if (spriteFrame == nullptr)
        return false;
    SpriteBatchNode* batchNode = SpriteBatchNode::createWithTexture(spriteFrame->getTexture(), kSliceCapacity);
    return initWithBatchNode(batchNode, spriteFrame->getRect(), spriteFrame->isRotated(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame)
{
    return initWithSpriteFrame(spriteFrame, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets)
{
    SpriteFrame* frame = SpriteFrameLookup::find(spriteFrameName);
    if (frame == nullptr)
        return false;
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    return initWithSpriteFrameName(spriteFrameName, Rect::ZERO);
}

// With a null batch node updateWithBatchNode is not reached, so slices from an earlier
// initialisation stay as they are.
bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets)
{
    if (batchNode != nullptr)
        updateWithBatchNode(batchNode, rect, rotated, capInsets);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _positionsAreDirty = true;
    return true;
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets)
{
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

// Works through the addresses of the fields so that each can be cleared after its release. It can
// run on an empty node or twice in a row without releasing anything a second time.
void Scale9Sprite::releaseSlices()
{
    for (Sprite** slice : {&_topLeft, &_top, &_topRight, &_left, &_centre, &_right, &_bottomLeft, &_bottom,
                           &_bottomRight})
    {
        if (*slice != nullptr)
            (*slice)->release();
        *slice = nullptr;
    }
}

// A refused image source returns before anything is changed, so the former slices stay in place.
// The later false returns come after the removal and leave the node empty.
bool Scale9Sprite::updateWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                       const Rect& capInsets)
{
    if (batchNode != nullptr && StrongHolds::holds(batchNode, this))
    {
        log("Scale9Sprite: an image source that holds the sprite is refused");
        return false;
    }
    // Read before the rebuild, so that they can be given to the new slices at the end.
    const uint8_t opacity = getOpacity();
    const Color3B color = getColor();

    // Kept alive through the removal: it may be our own child, or this very batch node.
    if (batchNode != nullptr)
        batchNode->retain();
    // This takes off every child, including nodes a caller has added to the sprite, not just the
    // slices.
    removeAllChildrenWithCleanup(true);
    releaseSlices();
    // With the image source already held, as when only the insets change, the existing reference
    // is kept and none is added.
    if (batchNode != _batchNode)
    {
        if (_batchNode != nullptr)
            _batchNode->release();
        _batchNode = batchNode;
        if (_batchNode != nullptr)
        {
            _batchNode->retain();
            _batchNode->markLinked();
        }
    }
    if (batchNode != nullptr)
        batchNode->release();
    // An image that was not loaded leaves nothing to slice, as no batch node would.
    if (_batchNode != nullptr && _batchNode->getTexture() == nullptr)
    {
        _batchNode->release();
        _batchNode = nullptr;
    }
    if (_batchNode == nullptr)
        return false;

    _batchNode->removeAllChildrenWithCleanup(true);
    // The caller's insets are kept as given for getCapInsets; _capInsetsInternal holds the ones
    // actually used, which differ when zero was passed.
    _capInsets = capInsets;
    _spriteFrameRotated = rotated;

    // A copy is taken because setCapInsets passes _spriteRect itself by reference, and that field
    // is assigned below.
    Rect sliced = rect;
    if (sliced == Rect::ZERO)
    {
        const Size textureSize = _batchNode->getTextureAtlas()->getTexture()->getContentSize();
        sliced = Rect(0.0f, 0.0f, textureSize.width, textureSize.height);
    }
    _spriteRect = sliced;
    _originalSize = sliced.size;
    _preferredSize = _originalSize;
    _capInsetsInternal = capInsets;
    // For a 90 x 60 rect, zero insets become (30, 20, 30, 20), which gives nine slices of 30 x 20.
    if (_capInsetsInternal == Rect::ZERO)
    {
        const float thirdWidth = sliced.size.width / 3.0f;
        const float thirdHeight = sliced.size.height / 3.0f;
        _capInsetsInternal = Rect(thirdWidth, thirdHeight, thirdWidth, thirdHeight);
    }
    // Needs _batchNode and _capInsetsInternal to be set already: the texture comes from the one
    // and the cuts from the other.
    createSlices(sliced, rotated);

    // Every rebuild returns the node to the natural size of the image and marks the layout as
    // stale. Callers that want another size must set it again afterwards.
    setContentSize(sliced.size);
    // A copy made by resizableSpriteWithCapInsets shares the image source, which stays the
    // original's child: a node has one parent.
    if (_batchNode->getParent() == nullptr)
        addChild(_batchNode);

    // The first build has no earlier look to restore. From the second one on, the saved opacity
    // and colour are applied again, once the new slices have been added.
    if (_spritesGenerated)
    {
        setOpacity(opacity);
        setColor(color);
    }
    _spritesGenerated = true;
    return true;
}

// Takes a region measured from the corner of rect and finds it in the texture. Unrotated, region
// (30, 20, 30, 20) of a rect at (100, 50) becomes (130, 70, 30, 20).
Sprite* Scale9Sprite::sliceSprite(const Rect& region, const Rect& rect, bool rotated) const
{
    Texture2D* texture = _batchNode->getTexture();
    if (!rotated)
    {
        const AffineTransform t = AffineTransformTranslate(AffineTransform::IDENTITY, rect.origin.x, rect.origin.y);
        return Sprite::createWithTexture(texture, RectApplyAffineTransform(region, t), false);
    }
    // The region is carried into the turned sheet; its size stays the unturned one.
    AffineTransform t =
        AffineTransformTranslate(AffineTransform::IDENTITY, rect.size.height + rect.origin.x, rect.origin.y);
    // A quarter turn, combined with the shift by the rect's height, maps a point (x, y) of the
    // region to (origin.x + height - y, origin.y + x). For rect (100, 50, 90, 60) and region (30,
    // 20, 30, 20) the carried origin is (120, 80).
    t = AffineTransformRotate(t, 1.57079633f);
    const Rect carried = RectApplyAffineTransform(region, t);
    return Sprite::createWithTexture(texture, Rect(carried.origin, region.size), true);
}

// Regions are measured from the top left with y growing downwards, as in the image, whereas
// updatePositions places the slices from the bottom left.
void Scale9Sprite::createSlices(const Rect& rect, bool rotated)
{
    const float w = rect.size.width;
    const float h = rect.size.height;
    const float left = _capInsetsInternal.origin.x;
    const float top = _capInsetsInternal.origin.y;
    const float centreW = _capInsetsInternal.size.width;
    const float centreH = _capInsetsInternal.size.height;
    // The far insets are what the near inset and the centre leave over. With a 90 x 60 rect and
    // insets (30, 20, 40, 10), right is 90 - 70 = 20 and bottom is 60 - 30 = 30.
    const float right = w - (left + centreW);
    const float bottom = h - (top + centreH);
    const float midX = left + centreW;
    const float lowY = top + centreH;

    struct Slice
    {
        // Points at the member field, so that the loop below can store each new sprite where
        // updatePositions and releaseSlices look for it.
        Sprite** sprite;
        Rect region;
        int z;
    };
    // In the order they are added as children.
    const Slice slices[] = {
        {&_centre, Rect(left, top, centreW, centreH), 0},
        {&_top, Rect(left, 0.0f, centreW, top), 1},
        {&_bottom, Rect(left, lowY, centreW, bottom), 1},
        {&_left, Rect(0.0f, top, left, centreH), 1},
        {&_right, Rect(midX, top, right, centreH), 1},
        {&_topLeft, Rect(0.0f, 0.0f, left, top), 2},
        {&_topRight, Rect(midX, 0.0f, right, top), 2},
        {&_bottomLeft, Rect(0.0f, lowY, left, bottom), 2},
        {&_bottomRight, Rect(midX, lowY, right, bottom), 2},
    };
    for (const Slice& slice : slices)
    {
        Sprite* sprite = sliceSprite(slice.region, rect, rotated);
        // A slice that could not be made leaves its field null, and updatePositions then places
        // none of the slices.
        if (sprite == nullptr)
            continue;
        // This reference belongs to the field and is dropped by releaseSlices. It keeps the
        // pointer valid even after the slice has been removed from the children.
        sprite->retain();
        sprite->markLinked();
        *slice.sprite = sprite;
        addChild(sprite, slice.z);
    }
}

// Fields that are null are appended as well, so whoever walks the list has to expect null entries.
void Scale9Sprite::appendHeldBesideChildren(std::vector<const Ref*>& held) const
{
    held.insert(held.end(), {_batchNode, _topLeft, _top, _topRight, _left, _centre, _right, _bottomLeft,
                             _bottom, _bottomRight});
}

// With corner columns of 30 and 20, rows of 20 above and 30 below, and a 40 x 10 centre, a size of
// 190 x 110 leaves 140 x 60 for the centre. The scales are then 3.5 and 6, the right column starts
// at x = 170 and the top row at y = 90.
void Scale9Sprite::updatePositions()
{
    if (_topLeft == nullptr || _topRight == nullptr || _bottomRight == nullptr || _bottomLeft == nullptr ||
        _centre == nullptr || _top == nullptr || _bottom == nullptr || _left == nullptr || _right == nullptr)
        return;
    const Size size = getContentSize();
    const float sizableWidth = size.width - _topLeft->getContentSize().width - _topRight->getContentSize().width;
    const float sizableHeight =
        size.height - _topLeft->getContentSize().height - _bottomRight->getContentSize().height;
    const float horizontalScale = stretch(sizableWidth, _centre->getContentSize().width);
    const float verticalScale = stretch(sizableHeight, _centre->getContentSize().height);
    _centre->setScaleX(horizontalScale);
    _centre->setScaleY(verticalScale);

    // Taken from the scaled centre rather than from the sizable length: with a centre of zero
    // width this is 0, and the right column then directly follows the left one.
    const float rescaledWidth = _centre->getContentSize().width * horizontalScale;
    const float rescaledHeight = _centre->getContentSize().height * verticalScale;
    const float leftWidth = _bottomLeft->getContentSize().width;
    const float bottomHeight = _bottomLeft->getContentSize().height;

    // With the anchor at the lower left, each position below is a slice's corner, and scaling
    // stretches it to the right and upwards from there.
    for (Sprite* slice : {_bottomLeft, _bottomRight, _topLeft, _topRight, _left, _right, _top, _bottom, _centre})
        slice->setAnchorPoint(Vec2::ZERO);

    const float rightX = leftWidth + rescaledWidth;
    const float topY = bottomHeight + rescaledHeight;
    _bottomLeft->setPosition(0.0f, 0.0f);
    _bottomRight->setPosition(rightX, 0.0f);
    _topLeft->setPosition(0.0f, topY);
    _topRight->setPosition(rightX, topY);
    _left->setPosition(0.0f, bottomHeight);
    _left->setScaleY(verticalScale);
    _right->setPosition(rightX, bottomHeight);
    _right->setScaleY(verticalScale);
    _bottom->setPosition(leftWidth, 0.0f);
    _bottom->setScaleX(horizontalScale);
    _top->setPosition(leftWidth, topY);
    _top->setScaleX(horizontalScale);
    _centre->setPosition(leftWidth, bottomHeight);
}

// Only marks the layout, so several size changes before the next visit cost a single pass over the
// slices.
void Scale9Sprite::setContentSize(const Size& contentSize)
{
    Node::setContentSize(contentSize);
    _positionsAreDirty = true;
}

void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Has to come before Node::visit, which draws the children at the positions and scales set
    // here.
    if (_positionsAreDirty)
    {
        updatePositions();
        _positionsAreDirty = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame)
{
    if (spriteFrame == nullptr)
        return;
    SpriteBatchNode* batchNode = SpriteBatchNode::createWithTexture(spriteFrame->getTexture(), kSliceCapacity);
    updateWithBatchNode(batchNode, spriteFrame->getRect(), spriteFrame->isRotated(), Rect::ZERO);
    // Cleared directly rather than through the setters, each of which would slice the image again.
    // Unlike setCapInsets, this method leaves the node at the new frame's size.
    _insetLeft = 0.0f;
    _insetTop = 0.0f;
    _insetRight = 0.0f;
    _insetBottom = 0.0f;
}

// The copy starts at the size of the sliced rect, not at this node's current size, and does not
// take over its colour or opacity. From an empty sprite it gives an empty copy, not null.
Scale9Sprite* Scale9Sprite::resizableSpriteWithCapInsets(const Rect& capInsets)
{
    auto* sprite = new Scale9Sprite();
    if (!sprite->initWithBatchNode(_batchNode, _spriteRect, _spriteFrameRotated, capInsets))
    {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

void Scale9Sprite::setPreferredSize(Size preferredSize)
{
    setContentSize(preferredSize);
    _preferredSize = preferredSize;
}

void Scale9Sprite::setCapInsets(Rect capInsets)
{
    // Read before the rebuild, which sets the content size to that of the sliced rect.
    const Size contentSize = getContentSize();
    updateWithBatchNode(_batchNode, _spriteRect, _spriteFrameRotated, capInsets);
    setContentSize(contentSize);
}

// Turns the four border widths into the rect of the centre. On a 90 x 60 image, left 30, top 20,
// right 20 and bottom 30 give (30, 20, 40, 10).
void Scale9Sprite::updateCapInset()
{
    Rect insets;
    if (_insetLeft != 0.0f || _insetTop != 0.0f || _insetRight != 0.0f || _insetBottom != 0.0f)
    {
        insets = Rect(_insetLeft, _insetTop, _spriteRect.size.width - _insetLeft - _insetRight,
                      _spriteRect.size.height - _insetTop - _insetBottom);
    }
    setCapInsets(insets);
}

// Each of the four inset setters slices the image anew, using the current values of the other
// three. Insets given through setCapInsets are not copied into these fields, so calling one of the
// setters later replaces them.
void Scale9Sprite::setInsetLeft(float insetLeft)
{
    _insetLeft = insetLeft;
    updateCapInset();
}

void Scale9Sprite::setInsetTop(float insetTop)
{
    _insetTop = insetTop;
    updateCapInset();
}

void Scale9Sprite::setInsetRight(float insetRight)
{
    _insetRight = insetRight;
    updateCapInset();
}

void Scale9Sprite::setInsetBottom(float insetBottom)
{
    _insetBottom = insetBottom;
    updateCapInset();
}

// While the node has no image source the value is dropped, not remembered for a later image. The
// colour setter behaves in the same way.
void Scale9Sprite::setOpacity(uint8_t opacity)
{
    if (_batchNode == nullptr)
        return;
    Node::setOpacity(opacity);
    for (Node* child : _batchNode->getChildren())
        child->setOpacity(opacity);
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity)
{
    if (_batchNode == nullptr)
        return;
    Node::updateDisplayedOpacity(parentOpacity);
    for (Node* child : _batchNode->getChildren())
        child->updateDisplayedOpacity(parentOpacity);
}

void Scale9Sprite::setColor(const Color3B& color)
{
    if (_batchNode == nullptr)
        return;
    Node::setColor(color);
    for (Node* child : _batchNode->getChildren())
        child->setColor(color);
}

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor)
{
    if (_batchNode == nullptr)
        return;
    Node::updateDisplayedColor(parentColor);
    for (Node* child : _batchNode->getChildren())
        child->updateDisplayedColor(parentColor);
}

bool Scale9Sprite::cascadesPlainlyInto(Node* child) const
{
    // The image source may itself be a child of this node, so it is told apart from the slices by
    // its pointer.
    return _batchNode != nullptr && child != _batchNode;
}

void Scale9Sprite::setOpacityModifyRGB(bool value)
{
    // Ignored on an empty node, so isOpacityModifyRGB keeps its former answer.
    if (_batchNode == nullptr)
        return;
    _opacityModifyRGB = value;
    for (Node* child : _batchNode->getChildren())
        child->setOpacityModifyRGB(value);
}

} // namespace tesmo::extension
